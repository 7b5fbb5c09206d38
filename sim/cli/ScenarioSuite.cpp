/*
 * Turns the paths and the K/N text of a command line into the list of scenarios to run.
 * CollectScenarios gathers files and folders into one suite sorted by unique name; ParseShard
 * checks the shard that SliceOf then cuts from it. The sorting is what lets separate processes
 * given the same files agree on the slices. Bad input throws std::runtime_error with a one-line
 * reason.
 */
#include "sim/cli/ScenarioSuite.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "sim/trace/WholeNumber.h"

namespace sim {

namespace {

[[noreturn]] void Unreadable(const std::filesystem::path& path, const std::error_code& error) {
  throw std::runtime_error(path.string() + ": " + error.message());
}

bool IsScenarioFile(const std::filesystem::directory_entry& entry) {
  // The name is tested first, so other entries are never looked up and cannot cause trouble. A
  // folder named like a scenario fails the regular-file test below.
  if (entry.path().extension() != ".toml") {
    return false;
  }
  std::error_code error;
  const bool regular = entry.is_regular_file(error);
  // A link to nothing is no scenario; one that loops or cannot be followed is trouble.
  if (error && error != std::errc::no_such_file_or_directory) {
    Unreadable(entry.path(), error);
  }
  return regular;
}

void Add(const std::filesystem::path& path, std::vector<SuiteScenario>& suite) {
  suite.push_back({path.stem().string(), path});
}

std::size_t ParseCount(std::string_view text, const std::string& whole) {
  std::optional<std::size_t> count = WholeNumber<std::size_t>(text);
  if (!count) {
    throw std::runtime_error("--shard " + whole + ": expected K/N, two whole numbers");
  }
  return *count;
}

// With the non-throwing calls: a folder that cannot be listed or a link that
// leads nowhere is named in one line.
void AddFolder(const std::filesystem::path& folder, std::vector<SuiteScenario>& suite) {
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  // Lists this folder only, without going into subfolders. A failed increment sets error, which
  // ends the loop and is reported after it.
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (IsScenarioFile(*entry)) {
      Add(entry->path(), suite);
    }
  }
  if (error) {
    Unreadable(folder, error);
  }
}

}  // namespace

std::vector<SuiteScenario> CollectScenarios(const std::vector<std::string>& paths) {
  std::vector<SuiteScenario> suite;
  for (const std::string& text : paths) {
    std::filesystem::path path(text);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
      AddFolder(path, suite);
    } else if (std::filesystem::is_regular_file(status)) {
      // A file named outright is taken whatever its extension; only folders are filtered for
      // .toml.
      Add(path, suite);
    } else if (error && error != std::errc::no_such_file_or_directory) {
      Unreadable(path, error);
    } else {
      // Also reached by something that exists but is neither a file nor a folder, such as a pipe.
      throw std::runtime_error(text + ": no such scenario file or folder");
    }
  }
  // Only folders can leave the suite empty, as a named file is added or has thrown. The message
  // needs at least one path in paths.
  if (suite.empty()) {
    throw std::runtime_error("no scenario (.toml) in " + paths.front());
  }
  // Folder listings come in no set order; sorting fixes it and puts equal names side by side for
  // the check below. A file given both by itself and through its folder is refused there as well.
  std::sort(suite.begin(), suite.end(),
            [](const SuiteScenario& a, const SuiteScenario& b) { return a.name < b.name; });
  for (std::size_t i = 1; i < suite.size(); ++i) {
    if (suite[i].name == suite[i - 1].name) {
      throw std::runtime_error("two scenarios named " + suite[i].name + ": " +
                               suite[i - 1].path.string() + " and " + suite[i].path.string());
    }
  }
  return suite;
}

Shard ParseShard(const std::string& text) {
  std::size_t slash = text.find('/');
  if (slash == std::string::npos) {
    throw std::runtime_error("--shard " + text + ": expected K/N, two whole numbers");
  }
  std::string_view view(text);
  Shard shard{ParseCount(view.substr(0, slash), text), ParseCount(view.substr(slash + 1), text)};
  // This also refuses N = 0, since no K of 1 or more is within it, so SliceOf never divides by
  // zero for a parsed shard.
  if (shard.index < 1 || shard.index > shard.count) {
    throw std::runtime_error("--shard " + text + ": K must be from 1 to N");
  }
  return shard;
}

std::vector<SuiteScenario> SliceOf(const std::vector<SuiteScenario>& suite, Shard shard) {
  // Each slice ends where the next begins, so no scenario is lost or run twice. Ten scenarios in
  // three shards give 0-3, 3-6 and 6-10, ends excluded; with more shards than scenarios some
  // slices are empty.
  std::size_t begin = (shard.index - 1) * suite.size() / shard.count;
  std::size_t end = shard.index * suite.size() / shard.count;
  return {suite.begin() + static_cast<std::ptrdiff_t>(begin),
          suite.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace sim
