#include "sim/run/OutputFolder.h"

#include <cctype>
#include <stdexcept>
#include <system_error>

#include "sim/run/EarlierOutput.h"
#include "sim/run/RunGuard.h"
#include "sim/trace/QuotedName.h"

namespace sim {

namespace {

namespace fs = std::filesystem;
using namespace output_platform;

// Runs into the same DIR that wait on each other give up after this many turns.
constexpr int maxPlacingTurns = 1000;

const char* const runTag = ".run";
const char* const asideTag = ".old";

// The longest a name in a folder may be, in bytes, on the filesystems runs
// write to; a private folder's name, .NAME.run-PID-XXXXXX, takes at most
// privateNameExtra more than NAME (a process id of ten digits).
constexpr std::size_t maxNameBytes = 255;
constexpr std::size_t privateNameExtra = 23;

std::string LeftoverPrefix(const fs::path& outDir, const char* tag) {
  return "." + outDir.filename().string() + tag;
}

// The pid in PREFIX-PID-XXXXXX, when name is such a folder's.
std::optional<long> LeftoverPid(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size() + 1, prefix + "-") != 0) {
    return std::nullopt;
  }
  std::size_t digits = prefix.size() + 1;
  std::size_t dash = name.find('-', digits);
  constexpr std::size_t uniqueLength = 6;
  if (dash == digits || dash == std::string::npos || dash > digits + 9 ||
      name.size() != dash + 1 + uniqueLength) {
    return std::nullopt;
  }
  for (std::size_t i = digits; i < dash; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
      return std::nullopt;
    }
  }
  return std::stol(name.substr(digits, dash - digits));
}

// DIR as a path whose last part names it: no trailing slash, no "." or "..".
fs::path Resolved(const fs::path& outDir) {
  fs::path path = fs::absolute(outDir).lexically_normal();
  if (path.filename().empty()) {
    path = path.parent_path();
  }
  std::error_code error;
  if (fs::is_symlink(path, error)) {
    path = fs::canonical(path, error);
  }
  return path;
}

void RemoveQuietly(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace

OutputFolder::OutputFolder(const fs::path& outDir)
    : shown_(QuotedName(outDir.string())), outDir_(Resolved(outDir)) {
  if (const std::size_t bytes = outDir_.filename().string().size();
      bytes + privateNameExtra > maxNameBytes) {
    throw std::runtime_error("the output folder " + shown_ + " has too long a name (" +
                             std::to_string(bytes) +
                             " bytes) for the private folder a run "
                             "builds its output in beside it: give a name of " +
                             std::to_string(maxNameBytes - privateNameExtra) + " bytes at most");
  }
  std::error_code error;
  fs::create_directories(outDir_.parent_path(), error);
  if (error) {
    throw std::runtime_error("cannot create the output folder " + shown_ + ": " + error.message());
  }
  fs::file_status status = fs::status(outDir_, error);
  if (fs::exists(status) && !fs::is_directory(status)) {
    throw std::runtime_error("cannot create the output folder " + shown_ + ": not a folder");
  }
  std::optional<std::string> stranger;
  if (fs::exists(status) && (stranger = StrangerInOutput(outDir_))) {
    throw std::runtime_error("the output folder " + shown_ + " holds " + *stranger +
                             ", which no run writes: give a new or empty folder, or an earlier "
                             "run's");
  }
  if (fs::exists(status) && IsMountPoint(outDir_)) {
    throw std::runtime_error("the output folder " + shown_ +
                             " is a mount point, which a run cannot replace: give a folder in it");
  }
  ClearLeftovers();
  building_ = CreateUniqueFolder(outDir_.parent_path(), LeftoverPrefix(outDir_, runTag));
  own_ = ClaimOwn(building_);
  guard::NoteBuilding(building_);
}

OutputFolder::~OutputFolder() {
  if (!committed_) {
    guard::NoteBuilding({});
    RemoveQuietly(building_);
  }
}

void OutputFolder::Commit(Durability durability) {
  durability_ = durability;
  Flush(building_, durability);
  guard::WhileFaultsWait([this] { PutInPlace(); });
  committed_ = true;
}

void OutputFolder::ClearLeftovers() const {
  const fs::path parent = outDir_.parent_path();
  const std::string runPrefix = LeftoverPrefix(outDir_, runTag);
  const std::string asidePrefix = LeftoverPrefix(outDir_, asideTag);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
    const std::string name = entry.path().filename().string();
    std::optional<long> runPid = LeftoverPid(name, runPrefix);
    std::optional<long> asidePid = LeftoverPid(name, asidePrefix);
    if (!runPid && !asidePid) {
      continue;
    }
    std::optional<Claim> claim = ClaimAbandoned(entry.path(), runPid ? *runPid : *asidePid);
    if (!claim) {
      continue;
    }
    // An earlier output moved aside by a run killed before it put its own in place.
    if (asidePid && !fs::exists(outDir_, error) && RenameIfFree(entry.path(), outDir_)) {
      continue;
    }
    RemoveQuietly(entry.path());
  }
}

void OutputFolder::FlushEntries(const fs::path& folder) const {
  if (durability_ == Durability::Flushed) {
    output_platform::FlushEntries(folder);
  }
}

// Runs into the same DIR take turns: each holds the folder at DIR while it
// replaces it, and its own folder, now at DIR, until it is done.
void OutputFolder::PutInPlace() const {
  const fs::path parent = outDir_.parent_path();
  for (int turn = 0; turn < maxPlacingTurns; ++turn) {
    if (RenameIfFree(building_, outDir_)) {
      FlushEntries(parent);
      return;
    }
    std::optional<Claim> earlier = ClaimExisting(outDir_);
    if (!earlier) {
      continue;
    }
    if (std::optional<std::string> stranger = StrangerInOutput(outDir_)) {
      throw std::runtime_error("the output folder " + shown_ + " now holds " + *stranger +
                               ", which no run writes: it is left as it is");
    }
    if (output_platform::Exchange(building_, outDir_)) {
      FlushEntries(parent);
      RemoveQuietly(building_);  // the earlier output, now under the private name
      return;
    }
    // Where folders cannot be swapped, DIR is missing for a moment; a run killed
    // then leaves the earlier output aside, and the next run puts it back.
    fs::path aside = CreateUniqueFolder(parent, LeftoverPrefix(outDir_, asideTag));
    fs::remove(aside);
    if (!RenameIfFree(outDir_, aside)) {
      continue;
    }
    if (!RenameIfFree(building_, outDir_)) {
      RenameIfFree(aside, outDir_);
      continue;
    }
    FlushEntries(parent);
    RemoveQuietly(aside);
    return;
  }
  throw std::runtime_error("cannot put the output in place of " + shown_ +
                           ": other runs keep replacing it");
}

}  // namespace sim
