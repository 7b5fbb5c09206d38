#include "tests/robustness/ScenarioFuzzRun.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "sim/run/ScenarioRun.h"
#include "sim/world/ScenarioFile.h"

namespace halvenor_robust {

namespace {

// Enough frames for the keys and changes of the first few frames to show in
// the pictures, few enough that every run is drawn in well under a second.
constexpr std::uint64_t maxFrames = 3;
// A file name, a place, a key excerpt and the reason fit in this.
constexpr std::size_t maxMessageBytes = 400;
constexpr std::string_view fileName = "fuzz.toml";

void CheckRefusal(const std::string& message, std::vector<std::string>& failures) {
  const std::string start = message.substr(0, 120);
  if (!message.starts_with(std::string(fileName) + ":")) {
    failures.push_back("the refusal names no file: " + start);
  }
  if (message.find('\n') != std::string::npos || message.find('\r') != std::string::npos) {
    failures.push_back("the refusal is more than one line: " + start);
  }
  if (message.size() > maxMessageBytes) {
    failures.push_back("the refusal is " + std::to_string(message.size()) + " bytes: " + start);
  }
}

}  // namespace

std::vector<std::string> RunScenarioInput(const std::uint8_t* data, std::size_t size,
                                          const std::filesystem::path& outDir) {
  std::vector<std::string> failures;
  sim::Scenario scenario;
  try {
    scenario =
        sim::ParseScenario(std::string_view(reinterpret_cast<const char*>(data), size), fileName);
  } catch (const sim::ScenarioError& error) {
    CheckRefusal(error.what(), failures);
    return failures;
  }
  sim::RunSettings settings{
      HALVENOR_PLUGIN_PATH,        outDir, std::min(scenario.frames, maxFrames), false, true,
      sim::PictureSet::EveryKth(0)};
  sim::RunScenario(scenario, settings, [](std::uint64_t) {});
  for (const char* picture : {"sheet.png", "timeline.png"}) {
    std::error_code error;
    if (std::filesystem::file_size(outDir / picture, error) == 0 || error) {
      failures.push_back(std::string("the run left no ") + picture);
    }
  }
  return failures;
}

}  // namespace halvenor_robust
