/*
 * Copies a run's scenario and plug-in into its replay folder with a record of their size and hash,
 * and later hands them back only if they still match it. KeepReplayKit makes both copies first and
 * then writes their records and the frame count to the settings file. ReadReplayKit goes the other
 * way: it checks the settings, then each copy against its record, and returns paths to the copies
 * and not to the original files. Both sides build their paths from the same name constants, which
 * also serve as the keys of the records.
 */
#include "sim/run/ReplayKit.h"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "sim/run/RegularFile.h"
#include "sim/run/Sha256.h"

namespace sim {

namespace {

constexpr std::string_view scenarioName = "scenario.toml";
constexpr std::string_view pluginName = "plugin.so";
constexpr std::string_view settingsName = "run.json";
constexpr std::array<std::string_view, 3> kitFileNames = {scenarioName, pluginName, settingsName};

// Far above any real kit's files, low enough to read each whole.
constexpr std::uint64_t maxSettingsBytes = 64 * 1024;
// Applies when a copy is kept as well as when it is read, so a file too large to replay already
// fails the run that would keep it.
constexpr std::uint64_t maxKeptBytes = 256 * 1024 * 1024;

std::filesystem::path KitDir(const std::filesystem::path& runDir) {
  return runDir / "replay";
}

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
  throw std::runtime_error(file.string() + ": " + reason);
}

// Into the run's private folder, which is put in place only when whole; the
// record is of the copy as it was written.
nlohmann::json KeepCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    Fail(to, "cannot keep a copy of " + from.string() + ": " + error.message());
  }
  const std::string bytes = ReadRegularFile(to, maxKeptBytes);
  return {{"bytes", bytes.size()}, {"sha256", Sha256Hex(bytes)}};
}

void WriteSettings(const std::filesystem::path& file, const nlohmann::json& settings) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << settings.dump() << '\n';
  // Closing writes out what is still buffered, so the test comes after it; a full disk may show
  // only here.
  out.close();
  if (!out) {
    Fail(file, "cannot write the run's settings");
  }
}

nlohmann::json ReadSettings(const std::filesystem::path& file) {
  std::error_code error;
  // symlink_status does not follow links, so a link to nothing counts as present and is left to
  // ReadRegularFile to refuse; only a name that is not there gets this message.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
    Fail(file,
         "cannot read the run's settings (a run made before runs kept them cannot be "
         "replayed)");
  }
  // With exceptions turned off, text that is not JSON gives a discarded value. That is no object,
  // so the check below refuses it with the same message as JSON of the wrong shape.
  nlohmann::json settings =
      nlohmann::json::parse(ReadRegularFile(file, maxSettingsBytes), nullptr, false);
  // The order matters: each test makes the next one valid. A count such as -5, 1.5 or "20" is not
  // an unsigned number and is refused before get converts it.
  if (!settings.is_object() || !settings.contains("frames") ||
      !settings["frames"].is_number_unsigned() || settings["frames"].get<std::uint64_t>() == 0) {
    Fail(file, "not a run's settings: expected {\"frames\": N, ...} with N at least 1");
  }
  return settings;
}

// The record of a kept file in the settings: {"bytes": N, "sha256": "..."}.
const nlohmann::json& KeptRecord(const std::filesystem::path& settingsFile,
                                 const nlohmann::json& settings, std::string_view kept) {
  // Stands in for an absent "files" entry: it is null and so fails the is_object test below. Being
  // static and const, it lets files bind by reference in both cases, so the record returned lies
  // inside settings and is valid only as long as settings is.
  static const nlohmann::json none;
  const std::string name(kept);
  const nlohmann::json& files = settings.contains("files") ? settings["files"] : none;
  // On a const object, operator[] must not be given a key that is absent, so contains is asked
  // before each lookup.
  if (!files.is_object() || !files.contains(name) || !files[name].is_object() ||
      !files[name].contains("bytes") || !files[name]["bytes"].is_number_unsigned() ||
      !files[name].contains("sha256") || !files[name]["sha256"].is_string()) {
    Fail(settingsFile, std::string("holds no size and SHA-256 of ") + name +
                           " (a run made before runs recorded them): run it again to view it");
  }
  return files[name];
}

// The kept file, as the run kept it; refused when it is missing, no regular
// file, or has changed since.
void CheckKept(const std::filesystem::path& file, const nlohmann::json& record) {
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
    Fail(file, "missing: the run keeps no copy to replay");
  }
  const std::string bytes = ReadRegularFile(file, maxKeptBytes);
  const std::string sha256 = Sha256Hex(bytes);
  // KeptRecord has already checked that both fields are there and of these types, so neither
  // conversion can throw for a wrong type.
  const auto keptBytes = record["bytes"].get<std::uint64_t>();
  const auto keptSha256 = record["sha256"].get<std::string>();
  if (bytes.size() != keptBytes || sha256 != keptSha256) {
    // Sixteen digits are enough to tell the hashes apart in a message. substr takes what there is
    // when the recorded string is shorter, since its length is not checked on reading.
    Fail(file, "changed since the run kept it: " + std::to_string(bytes.size()) +
                   " bytes with SHA-256 " + sha256.substr(0, 16) + "..., the run kept " +
                   std::to_string(keptBytes) + " bytes with SHA-256 " + keptSha256.substr(0, 16) +
                   "...");
  }
}

}  // namespace

void KeepReplayKit(const std::filesystem::path& outDir, const ReplayKit& run) {
  const std::filesystem::path dir = KitDir(outDir);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    Fail(dir, "cannot create the folder: " + error.message());
  }
  nlohmann::json files;
  files[scenarioName] = KeepCopy(run.scenario, dir / scenarioName);
  files[pluginName] = KeepCopy(run.plugin, dir / pluginName);
  // Written last, because it needs the records of both finished copies. It holds {"frames": N,
  // "files": {...}}, with one record under each copy's file name.
  WriteSettings(dir / settingsName, {{"frames", run.frames}, {"files", files}});
}

ReplayKit ReadReplayKit(const std::filesystem::path& runDir) {
  const std::filesystem::path dir = KitDir(runDir);
  const std::filesystem::path settingsFile = dir / settingsName;
  // Kept in a local variable for the whole function, as the records passed to CheckKept are
  // references into it.
  const nlohmann::json settings = ReadSettings(settingsFile);
  ReplayKit run{dir / scenarioName, dir / pluginName, settings["frames"].get<std::uint64_t>()};
  CheckKept(run.scenario, KeptRecord(settingsFile, settings, scenarioName));
  CheckKept(run.plugin, KeptRecord(settingsFile, settings, pluginName));
  return run;
}

bool HasReplayKit(const std::filesystem::path& runDir) {
  return std::filesystem::exists(KitDir(runDir));
}

// The span refers to a constant array that lasts as long as the program, so callers may keep it.
std::span<const std::string_view> ReplayKitFileNames() {
  return kitFileNames;
}

}  // namespace sim
