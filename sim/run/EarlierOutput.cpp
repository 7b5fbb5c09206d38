#include "sim/run/EarlierOutput.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

#include "sim/run/ReplayKit.h"
#include "sim/trace/QuotedName.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// The trace, plain or compressed, under the names the writer used before it
// wrote into a private folder too, and the index the viewer keeps beside it
// (sim/view/IndexFile.h); the sheet, the timeline, and the scenario a played
// session keeps (run --keep-scenario).
constexpr std::array<std::string_view, 9> runFileNames = {
    "trace.jsonl",       "trace.jsonl.zst",       "trace.jsonl.part", "trace.jsonl.zst.part",
    "trace.jsonl.index", "trace.jsonl.zst.index", "sheet.png",        "timeline.png",
    "scenario.toml"};
constexpr std::string_view picturesName = "frames";
constexpr std::string_view replayName = "replay";

// NNNNN.png: a frame's number padded to five digits at least.
bool IsPictureName(std::string_view name) {
  constexpr std::string_view ending = ".png";
  if (!name.ends_with(ending)) {
    return false;
  }
  name.remove_suffix(ending.size());
  return name.size() >= 5 &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(c) != 0; });
}

bool IsKitFileName(std::string_view name) {
  const auto names = ReplayKitFileNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::symlink:
      return "a symbolic link";
    case fs::file_type::regular:
      return "a file";
    default:
      return "a special file";
  }
}

// The entry's own kind, a link not followed; none when it has gone meanwhile.
fs::file_type TypeOf(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type();
}

std::string Named(const std::string& name, fs::file_type type, fs::file_type expected) {
  return type == expected ? QuotedName(name) : QuotedName(name) + " (" + KindOf(type) + ")";
}

// The first entry of folder that is no regular file of a name `fits` takes.
template <typename Fits>
std::optional<std::string> StrangerAmongFiles(const fs::path& folder, const std::string& shown,
                                              Fits fits) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const fs::file_type type = TypeOf(entry);
    if (!fits(name) || type != fs::file_type::regular) {
      return Named(shown + "/" + name, type, fs::file_type::regular);
    }
  }
  if (error) {
    return QuotedName(shown) + ", which cannot be listed (" + error.message() + ")";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> StrangerInOutput(const fs::path& dir) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    const fs::file_type type = TypeOf(entry);
    const bool folderName = name == picturesName || name == replayName;
    if (folderName && type == fs::file_type::directory) {
      if (auto stranger = StrangerAmongFiles(
              entry.path(), name, name == picturesName ? IsPictureName : IsKitFileName)) {
        return stranger;
      }
      continue;
    }
    const bool fileName =
        std::find(runFileNames.begin(), runFileNames.end(), name) != runFileNames.end();
    if (fileName && type == fs::file_type::regular) {
      continue;
    }
    if (!folderName && !fileName) {
      return QuotedName(name);
    }
    return Named(name, type, folderName ? fs::file_type::directory : fs::file_type::regular);
  }
  if (error) {
    return "what cannot be listed (" + error.message() + ")";
  }
  return std::nullopt;
}

}  // namespace sim
