// halvenor-sim: runs the plug-in in the substitute host through a scenario and
// writes what happened as a trace and pictures.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "sim/cli/ProgressBar.h"
#include "sim/loader/PluginLoader.h"
#include "sim/run/RunGuard.h"
#include "sim/run/RunReport.h"
#include "sim/run/ScenarioRun.h"
#include "sim/world/ScenarioFile.h"

namespace {

constexpr std::uint64_t maxFrames = 100'000'000;
constexpr int usageOrRunError = 2;
constexpr double maxFrameTimeout = 86'400.0;

constexpr const char* exitStatuses =
    "Exit status: 0 the run is complete; 2 a bad option, scenario, plug-in path or output "
    "folder, or an output that cannot be written; 3 a crash (a signal such as SIGSEGV) in the "
    "plug-in or the host; 4 an exception that nothing caught, in the plug-in or the host; 5 the "
    "plug-in did not give the host its thread back within --frame-timeout; 128+N interrupted by "
    "signal N (SIGHUP, SIGINT, SIGTERM). Each failure writes one line on standard error; DIR is "
    "left as it was unless the run is complete.";

int Fail(const std::string& message) {
  std::fprintf(stderr, "halvenor-sim: %s\n", message.c_str());
  return usageOrRunError;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs the Halvenor plug-in in the substitute host through a scenario.",
               "halvenor-sim"};
  app.require_subcommand(1);
  CLI::App* run = app.add_subcommand(
      "run", "Run SCENARIO; write DIR/trace.jsonl and pictures; print a summary");
  std::string scenarioPath;
  sim::RunSettings settings;
  std::string outDir;
  std::string plugin = sim::BuiltPluginPath().string();
  bool noTrace = false;
  bool noPictures = false;
  double frameTimeout = 10.0;
  run->add_option("SCENARIO", scenarioPath, "scenario file (TOML, see docs/scenarios.md)")
      ->type_name("FILE")
      ->required();
  run->add_option("--out", outDir,
                  "output folder: created if missing, its earlier run's output replaced whole "
                  "once this run's is complete")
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
  run->add_flag("--no-pictures", noPictures, "write no frames, sheet.png or timeline.png");
  run->add_option("--plugin", plugin,
                  "plug-in shared object to run (a path: a bare name is a file in the current "
                  "folder)")
      ->type_name("PATH")
      ->capture_default_str();
  run->add_option("--frame-timeout", frameTimeout,
                  "end the run (status 5) when the plug-in keeps the host's thread longer than "
                  "this in one frame, at load or at unload; 0 for no limit")
      ->type_name("SECONDS")
      ->capture_default_str()
      ->check(CLI::Range(0.0, maxFrameTimeout));
  run->footer(exitStatuses);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {
      return app.exit(error);
    }
    return Fail(std::string(error.what()) + " (see halvenor-sim run --help)");
  }
  sim::guard::Install(frameTimeout);
  settings.outDir = outDir;
  settings.plugin = plugin;
  settings.trace = !noTrace;
  settings.pictures = !noPictures;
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
