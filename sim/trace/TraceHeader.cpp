#include "sim/trace/TraceHeader.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace sim {

namespace {

constexpr std::string_view formatName = "halvenor-trace";

// The shortest decimal that reads back as the same double, as JSON writes numbers.
std::string ShortestDouble(double value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

// "MAJOR.MINOR", each a plain decimal: digits alone, no sign.
bool ParseVersion(std::string_view text, int& major, int& minor) {
  std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    return false;
  }
  auto whole = [](std::string_view part, int& number) {
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
    return !part.empty() && part.front() != '-' && error == std::errc() &&
           end == part.data() + part.size();
  };
  return whole(text.substr(0, dot), major) && whole(text.substr(dot + 1), minor);
}

template <typename T>
T Field(const nlohmann::json& line, const char* name) {
  auto field = line.find(name);
  if (field == line.end()) {
    throw TraceHeaderError(std::string("the header has no \"") + name + "\"");
  }
  try {
    return field->get<T>();
  } catch (const nlohmann::json::exception&) {
    throw TraceHeaderError(std::string("the header's \"") + name + "\" is of the wrong type");
  }
}

}  // namespace

std::string_view SimulatorVersion() {
  return HALVENOR_VERSION;
}

TraceHeader CurrentTraceHeader(std::uint64_t frames, double frameMs,
                               std::optional<FrameWindow> window) {
  return TraceHeader{traceFormatMajor, 0,     std::string(SimulatorVersion()), "", frames,
                     frameMs,          window};
}

std::string TraceHeaderLine(const TraceHeader& header) {
  std::string line = R"({"event":"header","format":")" + std::string(formatName) +
                     R"(","version":")" + std::to_string(header.formatMajor) + "." +
                     std::to_string(header.formatMinor) + "\",";
  if (header.Recording()) {
    return line + "\"recorder\":" + nlohmann::json(header.recorder).dump() + "}";
  }
  line += "\"simulator\":" + nlohmann::json(header.simulator).dump() +
          ",\"frames\":" + std::to_string(header.frames.value_or(0)) +
          ",\"frame_ms\":" + ShortestDouble(header.frameMs.value_or(0.0));
  if (header.window) {
    line += ",\"window\":{\"from\":" + std::to_string(header.window->from) +
            ",\"to\":" + std::to_string(header.window->to) + "}";
  }
  return line + "}";
}

TraceHeader ParseTraceHeader(std::string_view text) {
  nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
  if (!line.is_object() || line.value("event", "") != "header") {
    throw TraceHeaderError("no trace header: the first line is not a header event");
  }
  if (Field<std::string>(line, "format") != formatName) {
    throw TraceHeaderError("not a " + std::string(formatName) + " trace");
  }
  TraceHeader header;
  std::string version = Field<std::string>(line, "version");
  if (!ParseVersion(version, header.formatMajor, header.formatMinor)) {
    throw TraceHeaderError("the header's version \"" + version + "\" is not MAJOR.MINOR");
  }
  if (header.formatMajor > traceFormatMajor) {
    throw TraceHeaderError("trace format " + version + " is newer than this halvenor-sim reads (" +
                           std::to_string(traceFormatMajor) + ".x)");
  }
  if (line.contains("recorder")) {
    header.recorder = Field<std::string>(line, "recorder");
    if (header.recorder.empty()) {
      throw TraceHeaderError("the header's \"recorder\" is empty");
    }
    return header;
  }
  header.simulator = Field<std::string>(line, "simulator");
  header.frames = Field<std::uint64_t>(line, "frames");
  header.frameMs = Field<double>(line, "frame_ms");
  if (line.contains("window")) {
    const nlohmann::json& window = line["window"];
    header.window =
        FrameWindow{Field<std::uint64_t>(window, "from"), Field<std::uint64_t>(window, "to")};
  }
  return header;
}

}  // namespace sim
