#include "sim/view/RunComparison.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sim/trace/TraceReader.h"

namespace sim::view {

namespace {

using Json = nlohmann::json;

struct EventReader {
  explicit EventReader(const std::filesystem::path& trace) : file(trace), reader(trace) {}

  // The next event after the header, or nothing at the end of the trace.
  std::optional<Json> Next() {
    while (std::optional<TraceReadLine> line = reader.Next()) {
      Json event = Json::parse(line->text, nullptr, false);
      if (event.is_discarded() || !event.is_object() || !event.contains("event")) {
        throw std::runtime_error(file.string() + ":" + std::to_string(line->number) +
                                 ": not a trace event");
      }
      if (event["event"] != "header") {
        return event;
      }
    }
    return std::nullopt;
  }

  std::filesystem::path file;
  TraceReader reader;
};

// The path of the first field where a and b differ; empty when they are equal.
std::string FirstDifference(const Json& a, const Json& b, const std::string& path) {
  if (a.is_object() && b.is_object()) {
    for (const auto& [key, value] : a.items()) {
      const std::string inner = path.empty() ? key : path + "." + key;
      if (!b.contains(key)) {
        return inner;
      }
      if (std::string found = FirstDifference(value, b[key], inner); !found.empty()) {
        return found;
      }
    }
    for (const auto& [key, value] : b.items()) {
      if (!a.contains(key)) {
        return path.empty() ? key : path + "." + key;
      }
    }
    return {};
  }
  if (a.is_array() && b.is_array()) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      const std::string inner = path + "[" + std::to_string(i) + "]";
      if (std::string found = FirstDifference(a[i], b[i], inner); !found.empty()) {
        return found;
      }
    }
    return a.size() == b.size() ? std::string()
                                : path + "[" + std::to_string(std::min(a.size(), b.size())) + "]";
  }
  return a == b ? std::string() : (path.empty() ? std::string("(event)") : path);
}

// What the world answers: results, values written through out-arguments, frame state.
std::string SideOf(const Json& event, const std::string& field) {
  const bool answer = event.value("event", "") == "frame" || field.starts_with("result") ||
                      field.ends_with(".out") || field == "error";
  return answer ? "answer" : "request";
}

std::string Words(const Json& event, const std::string& field, const Json& a, const Json& b) {
  std::string what = event.value("event", "");
  if (what == "native" && event["name"].is_string()) {
    what = event["name"].get<std::string>();
  }
  return what + " " + field + ": " + a.dump() + " against " + b.dump();
}

Json At(const Json& event, const std::string& field) {
  try {
    std::string pointer;
    for (char c : field) {
      pointer += c == '.' || c == '[' ? '/' : c;
    }
    std::erase(pointer, ']');
    return event.at(Json::json_pointer("/" + pointer));
  } catch (const Json::exception&) {
    return nullptr;
  }
}

}  // namespace

std::optional<FirstDivergence> FindFirstDivergence(const std::filesystem::path& traceA,
                                                   const std::filesystem::path& traceB) {
  EventReader a(traceA);
  EventReader b(traceB);
  std::uint64_t frame = 0;
  std::uint64_t eventInFrame = 0;
  for (;;) {
    std::optional<Json> left = a.Next();
    std::optional<Json> right = b.Next();
    if (!left && !right) {
      return std::nullopt;
    }
    const Json& either = left ? *left : *right;
    const std::uint64_t at = either.value("frame", std::uint64_t{0});
    eventInFrame = at == frame ? eventInFrame : 0;
    frame = at;
    if (!left || !right) {
      const std::string ended = !left ? "the first run" : "the second run";
      return FirstDivergence{frame, eventInFrame, "", "request",
                             ended + " ends at frame " + std::to_string(frame)};
    }
    if (std::string field = FirstDifference(*left, *right, ""); !field.empty()) {
      return FirstDivergence{frame, eventInFrame, field, SideOf(*left, field),
                             Words(*left, field, At(*left, field), At(*right, field))};
    }
    ++eventInFrame;
  }
}

}  // namespace sim::view
