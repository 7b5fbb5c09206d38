/*
 * Parses a callgrind output file line by line, keeping the current object, function and callee as
 * state, and adds costs to the object that ran them or to the pair of objects a call crossed. The
 * sum is checked against the total the file declares before the profile is returned. In and
 * OnBehalfOf then query the profile by the end of an object's path.
 */
#include "bench/report/CallgrindProfile.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// Cost lines start with a position, absolute or relative to the last one: a digit, +, - or *.
bool IsCostLine(std::string_view line) {
  return !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '+' ||
                           line[0] == '-' || line[0] == '*');
}

// "(12) /path/name" defines id 12; "(12)" refers to it again.
std::string NameOf(std::string_view field, std::map<std::string, std::string>& names) {
  std::size_t close = field.find(')');
  // A field without a leading "(id)" is a plain name and is returned as it is.
  if (field.empty() || field[0] != '(' || close == std::string_view::npos) {
    return std::string(field);
  }
  std::string id(field.substr(1, close - 1));
  if (close + 1 < field.size()) {
    names[id] = std::string(field.substr(close + 2));
  }
  return names[id];
}

// Skips the position and returns the cost: "+3 7" gives 7, and a line without a second number
// gives 0.
std::uint64_t SecondField(std::string_view line) {
  std::istringstream fields{std::string(line)};
  std::string position;
  std::uint64_t cost = 0;
  fields >> position >> cost;
  return cost;
}

// Every object has its own copy of the two-instruction thunk that reads the
// program counter, but callgrind files them all under the first object it saw
// one in.
bool IsPcThunk(std::string_view function) {
  return StartsWith(function, "__x86.get_pc_thunk.");
}

bool EndsWith(std::string_view path, std::string_view fileName) {
  return path.size() >= fileName.size() && path.substr(path.size() - fileName.size()) == fileName;
}

}  // namespace

std::uint64_t CallgrindProfile::In(std::string_view fileName) const {
  std::uint64_t sum = 0;
  for (const auto& [object, instructions] : instructionsByObject) {
    if (EndsWith(object, fileName)) {
      sum += instructions;
    }
  }
  return sum;
}

std::uint64_t CallgrindProfile::OnBehalfOf(std::string_view fileName,
                                           std::string_view serving) const {
  std::uint64_t sum = In(fileName);
  for (const auto& [objects, instructions] : callsBetween) {
    const auto& [caller, callee] = objects;
    // Calls into serving are left out with all that ran beneath them, since these costs are
    // inclusive. With 100 of its own, 30 in a maths library and 500 in serving, the object gets
    // 130.
    if (EndsWith(caller, fileName) && !EndsWith(callee, fileName) && !EndsWith(callee, serving)) {
      sum += instructions;
    }
  }
  return sum;
}

CallgrindProfile ReadCallgrindProfile(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) {
    throw std::runtime_error("cannot read " + path.string());
  }
  CallgrindProfile profile;
  std::map<std::string, std::string> objectNames;
  std::map<std::string, std::string> functionNames;
  std::string object;
  std::string calleeObject;
  bool inThunk = false;
  bool calleeIsThunk = false;
  std::uint64_t declaredTotal = 0;
  bool nextIsCallCost = false;
  for (std::string line; std::getline(file, line);) {
    std::string_view view(line);
    if (StartsWith(view, "ob=")) {
      object = NameOf(view.substr(3), objectNames);
      // Until a cob= line says otherwise, a call stays in the same object.
      calleeObject = object;
    } else if (StartsWith(view, "cob=")) {
      calleeObject = NameOf(view.substr(4), objectNames);
    } else if (StartsWith(view, "fn=")) {
      inThunk = IsPcThunk(NameOf(view.substr(3), functionNames));
    } else if (StartsWith(view, "cfn=")) {
      calleeIsThunk = IsPcThunk(NameOf(view.substr(4), functionNames));
    } else if (StartsWith(view, "calls=")) {
      nextIsCallCost = true;
    } else if (StartsWith(view, "totals:") || StartsWith(view, "summary:")) {
      declaredTotal = std::stoull(line.substr(line.find(':') + 1));
    } else if (IsCostLine(view)) {
      // The line after calls= is the callee's inclusive cost, counted where the
      // callee ran, except for the thunk, which runs in the caller's object.
      std::uint64_t cost = SecondField(view);
      // The thunk's own cost line is dropped and the cost of a call to it goes to the caller, so
      // it is counted once: 10 of its own plus a thunk call of 2 give the caller 12.
      if (nextIsCallCost ? calleeIsThunk : !inThunk) {
        profile.instructionsByObject[object] += cost;
        profile.total += cost;
      } else if (nextIsCallCost && calleeObject != object) {
        profile.callsBetween[{object, calleeObject}] += cost;
      }
      if (nextIsCallCost) {
        calleeObject = object;  // a cob= holds for one call only
      }
      nextIsCallCost = false;
    }
  }
  // A mismatch means some cost was missed or counted twice.
  if (profile.total != declaredTotal) {
    throw std::runtime_error(path.string() + ": self costs add up to " +
                             std::to_string(profile.total) + ", the profile says " +
                             std::to_string(declaredTotal));
  }
  return profile;
}
