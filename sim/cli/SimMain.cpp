// halvenor-sim: runs the plug-in in the substitute host through a scenario and
// writes what happened as a trace and pictures; shows runs in a browser.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "sim/cli/ProgressBar.h"
#include "sim/cli/ViewCommand.h"
#include "sim/loader/PluginLoader.h"
#include "sim/run/RunReport.h"
#include "sim/run/ScenarioRun.h"
#include "sim/trace/TraceHeader.h"
#include "sim/world/ScenarioFile.h"

namespace {

constexpr std::uint64_t maxFrames = 100'000'000;
constexpr int usageOrRunError = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "halvenor-sim: %s\n", message.c_str());
  return usageOrRunError;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Runs the Halvenor plug-in in the substitute host through a scenario; shows runs in a "
      "browser.",
      "halvenor-sim"};
  app.set_version_flag("--version", std::string(sim::SimulatorVersion()),
                       "print the simulator's version and exit");
  app.require_subcommand(1);
  CLI::App* run = app.add_subcommand(
      "run", "Run SCENARIO; write DIR/trace.jsonl and pictures; print a summary");
  std::string scenarioPath;
  sim::RunSettings settings;
  std::string outDir;
  std::string plugin = sim::BuiltPluginPath().string();
  bool noTrace = false;
  bool noPictures = false;
  run->add_option("SCENARIO", scenarioPath, "scenario file (TOML, see docs/scenarios.md)")
      ->type_name("FILE")
      ->required();
  run->add_option("--out", outDir, "output folder, created if missing")
      ->required()
      ->type_name("DIR");
  run->add_option("--frames", settings.frames, "frames to run instead of the scenario's run.frames")
      ->type_name("N")
      ->check(CLI::Range(std::uint64_t{1}, maxFrames));
  run->add_option("--picture-every", settings.pictureEvery,
                  "write DIR/frames/NNNNN.png for every frame whose number is a multiple of K; 0 "
                  "writes only the sheet and the timeline")
      ->type_name("K")
      ->capture_default_str()
      ->check(CLI::Range(std::uint64_t{0}, maxFrames));
  run->add_flag("--no-trace", noTrace, "write no trace.jsonl");
  run->add_flag("--compress", settings.compress,
                "write the trace as DIR/trace.jsonl.zst, zstd-compressed, in place of "
                "DIR/trace.jsonl");
  run->add_flag("--no-pictures", noPictures, "write no frames, sheet.png or timeline.png");
  run->add_option("--plugin", plugin, "plug-in shared object to run")
      ->type_name("PATH")
      ->capture_default_str();
  sim::ViewCommand view(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {
      return app.exit(error);
    }
    const std::string help = view.Chosen() ? "view" : "run";
    return Fail(std::string(error.what()) + " (see halvenor-sim " + help + " --help)");
  }
  if (view.Chosen()) {
    return view.Run();
  }
  settings.outDir = outDir;
  settings.plugin = plugin;
  settings.trace = !noTrace;
  settings.pictures = !noPictures;
  settings.scenarioFile = scenarioPath;
  try {
    sim::Scenario scenario = sim::LoadScenario(scenarioPath);
    if (settings.frames == 0) {
      settings.frames = scenario.frames;
    }
    sim::RunSummary summary;
    {
      sim::ProgressBar bar(settings.frames);
      summary =
          sim::RunScenario(scenario, settings, [&bar](std::uint64_t done) { bar.Update(done); });
    }
    sim::PrintRunReport(stdout, scenarioPath, settings, summary);
    return 0;
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}
