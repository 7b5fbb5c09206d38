#include "sim/run/ReplayKit.h"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

namespace sim {

namespace {

constexpr std::string_view scenarioName = "scenario.toml";
constexpr std::string_view pluginName = "plugin.so";
constexpr std::string_view settingsName = "run.json";
constexpr std::array<std::string_view, 3> kitFileNames = {scenarioName, pluginName, settingsName};

std::filesystem::path KitDir(const std::filesystem::path& runDir) {
  return runDir / "replay";
}

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
  throw std::runtime_error(file.string() + ": " + reason);
}

// Into the run's private folder, which is put in place only when whole.
void CopyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    Fail(to, "cannot keep a copy of " + from.string() + ": " + error.message());
  }
}

void WriteSettings(const std::filesystem::path& file, std::uint64_t frames) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << nlohmann::json{{"frames", frames}}.dump() << '\n';
  out.close();
  if (!out) {
    Fail(file, "cannot write the run's settings");
  }
}

std::uint64_t ReadFrames(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Fail(file,
         "cannot read the run's settings (a run made before runs kept them cannot be "
         "replayed)");
  }
  nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
  if (!settings.is_object() || !settings.contains("frames") ||
      !settings["frames"].is_number_unsigned() || settings["frames"].get<std::uint64_t>() == 0) {
    Fail(file, "not a run's settings: expected {\"frames\": N} with N at least 1");
  }
  return settings["frames"].get<std::uint64_t>();
}

}  // namespace

void KeepReplayKit(const std::filesystem::path& outDir, const ReplayKit& run) {
  const std::filesystem::path dir = KitDir(outDir);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    Fail(dir, "cannot create the folder: " + error.message());
  }
  CopyInto(run.scenario, dir / scenarioName);
  CopyInto(run.plugin, dir / pluginName);
  WriteSettings(dir / settingsName, run.frames);
}

ReplayKit ReadReplayKit(const std::filesystem::path& runDir) {
  const std::filesystem::path dir = KitDir(runDir);
  ReplayKit run{dir / scenarioName, dir / pluginName, ReadFrames(dir / settingsName)};
  for (const std::filesystem::path& file : {run.scenario, run.plugin}) {
    if (!std::filesystem::is_regular_file(file)) {
      Fail(file, "missing: the run keeps no copy to replay");
    }
  }
  return run;
}

bool HasReplayKit(const std::filesystem::path& runDir) {
  return std::filesystem::exists(KitDir(runDir));
}

std::span<const std::string_view> ReplayKitFileNames() {
  return kitFileNames;
}

}  // namespace sim
