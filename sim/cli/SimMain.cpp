// halvenor-sim: runs the plug-in in the substitute host through a scenario and
// writes what happened as a trace and pictures; compares traces and shows runs
// in a browser.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "sim/cli/ExitStatus.h"
#include "sim/cli/ProgressBar.h"
#include "sim/cli/TraceCommands.h"
#include "sim/loader/PluginLoader.h"
#include "sim/run/RunGuard.h"
#include "sim/run/RunReport.h"
#include "sim/run/ScenarioRun.h"
#include "sim/trace/TraceHeader.h"
#include "sim/world/ScenarioFile.h"
#include "sim/world/UnreachedEvents.h"

namespace {

// Upper limit for both --frames and --picture-every.
constexpr std::uint64_t maxFrames = 100'000'000;

constexpr const char* runExitStatuses =
    "Exit status: 0 the run is complete; 2 a bad option, scenario, plug-in path or output "
    "folder, or an output that cannot be written; 3 a crash (a signal such as SIGSEGV) in the "
    "plug-in or the host; 4 an exception that nothing caught, in the plug-in or the host; 5 the "
    "plug-in did not give the host its thread back within --frame-timeout; 128+N interrupted by "
    "signal N (SIGHUP, SIGINT, SIGTERM). Each failure writes one line on standard error; DIR is "
    "left as it was unless the run is complete.";

// "diff " when the command line got as far as naming the diff command; empty before.
std::string ChosenCommand(const CLI::App& app) {
  // Given an empty filter, CLI11 returns every declared subcommand, so parsed() has to pick out
  // the one that was named.
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->parsed()) {
      return command->get_name() + " ";
    }
  }
  return "";
}

// Digits only, few enough to fit: CLI11 would take -1 for the largest unsigned
// number.
const CLI::Validator frameNumber(
    [](std::string& text) {
      // Any number of 19 digits fits in 64 unsigned bits, whose largest value,
      // 18446744073709551615, has 20.
      bool digits = !text.empty() && text.size() <= 19 &&
                    text.find_first_not_of("0123456789") == std::string::npos;
      return digits ? std::string() : "not a frame number: " + text;
    },
    "", "FRAME");

}  // namespace

// Declares the run command here and the others through AddTraceCommands, parses once, then hands
// over to the chosen trace command or goes on to run the scenario itself. The local variables are
// what the options write into, so they must live until the parse is done.
int main(int argc, char** argv) {
  CLI::App app{
      "Runs the Halvenor plug-in in the substitute host through scenarios, compares their "
      "traces and shows runs in a browser.",
      "halvenor-sim"};
  app.set_version_flag("--version", std::string(sim::SimulatorVersion()),
                       "print the simulator's version and exit");
  app.require_subcommand(1);
  CLI::App* run = app.add_subcommand(
      "run", "Run SCENARIO; write DIR/trace.jsonl and pictures; print a summary");
  std::string scenarioPath;
  sim::RunSettings settings;
  std::string outDir;
  // Given its value before the option is added below, so that capture_default_str can show it in
  // the help.
  std::string plugin = sim::BuiltPluginPath().string();
  bool noTrace = false;
  bool noPictures = false;
  bool noSync = false;
  double frameTimeout = sim::guard::defaultFrameTimeoutSeconds;
  run->add_option("SCENARIO", scenarioPath, "scenario file (TOML, see docs/scenarios.md)")
      ->type_name("FILE")
      ->required();
  run->add_option("--out", outDir,
                  "output folder: created if missing, its earlier run's output replaced whole "
                  "once this run's is complete")
      ->required()
      ->type_name("DIR");
  // The range starts at 1, so a typed 0 is refused and 0 in settings.frames is left to mean that
  // the scenario's own count applies.
  run->add_option("--frames", settings.frames, "frames to run instead of the scenario's run.frames")
      ->type_name("N")
      ->check(CLI::Range(std::uint64_t{1}, maxFrames));
  std::uint64_t pictureEvery = 30;
  CLI::Option* every =
      run->add_option("--picture-every", pictureEvery,
                      "write DIR/frames/NNNNN.png for every frame whose number is a multiple of K; "
                      "0 writes only the sheet and the timeline")
          ->type_name("K")
          ->capture_default_str()
          ->check(CLI::Range(std::uint64_t{0}, maxFrames));
  std::string pictureSet;
  CLI::Option* picturesOption =
      run->add_option("--pictures", pictureSet,
                      "write DIR/frames/NNNNN.png for these frames: a list of frames, ranges and "
                      "strided ranges, such as 448-452,660,0-2400/30")
          ->type_name("SET")
          ->excludes(every);
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  CLI::Option* fromOption = run->add_option(
      "--from", from,
      "write the trace, pictures, sheet and timeline from frame F on (the run still starts at 0)");
  fromOption->type_name("F")->check(frameNumber);
  CLI::Option* toOption = run->add_option(
      "--to", to, "write them up to frame G, included (the run still goes on to its end)");
  toOption->type_name("G")->check(frameNumber);
  run->add_flag("--no-trace", noTrace, "write no trace.jsonl");
  run->add_flag("--compress", settings.compress,
                "write the trace as DIR/trace.jsonl.zst, zstd-compressed, in place of "
                "DIR/trace.jsonl");
  run->add_flag("--no-pictures", noPictures, "write no frames, sheet.png or timeline.png");
  run->add_flag("--keep-scenario", settings.keepScenario,
                "keep a copy of SCENARIO as DIR/scenario.toml beside the run's output");
  run->add_flag("--no-sync", noSync,
                "put the output in place without flushing it to disk first: for output read "
                "once and thrown away; a crash of the machine may lose it");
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
      ->check(CLI::Range(0.0, sim::guard::maxFrameTimeoutSeconds));
  run->footer(runExitStatuses);
  // Has to come before the parse, which would not know the other subcommands otherwise. The result
  // is held here because RunChosenTraceCommand needs it afterwards.
  std::shared_ptr<sim::TraceCommands> traceCommands = sim::AddTraceCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help and --version as parse errors with exit code 0; app.exit prints their
    // text. Real mistakes get one line instead, pointing to the help of the command named, such as
    // halvenor-sim run --help.
    if (error.get_exit_code() == 0) {
      return app.exit(error);
    }
    return sim::ReportTrouble(std::string(error.what()) + " (see halvenor-sim " +
                              ChosenCommand(app) + "--help)");
  }
  // An empty result means that no trace command was chosen, so everything below belongs to run.
  if (std::optional<int> status = sim::RunChosenTraceCommand(*traceCommands)) {
    return *status;
  }
  try {
    // count() tells whether the option was given at all, so an empty --pictures text still goes to
    // Parse and does not quietly become the default of every 30th frame.
    settings.pictureFrames = picturesOption->count() > 0 ? sim::PictureSet::Parse(pictureSet)
                                                         : sim::PictureSet::EveryKth(pictureEvery);
  } catch (const std::invalid_argument& error) {
    return sim::ReportTrouble("--pictures " + pictureSet + ": " + error.what());
  }
  // Waits for the parse, which supplies the timeout, and comes before any scenario or plug-in
  // work. The replay command does not get this far; RunReplay installs the guard with its own
  // timeout.
  sim::guard::Install(frameTimeout);
  settings.outDir = outDir;
  settings.plugin = plugin;
  settings.trace = !noTrace;
  settings.pictures = !noPictures;
  settings.durability = noSync ? sim::Durability::Unflushed : sim::Durability::Flushed;
  settings.scenarioFile = scenarioPath;
  try {
    sim::Scenario scenario = sim::LoadScenario(scenarioPath);
    // Settled first, because the warning, the window and the progress bar below all use the final
    // count.
    if (settings.frames == 0) {
      settings.frames = scenario.frames;
    }
    // Only a warning: the run goes on and its exit status is unaffected.
    if (std::optional<std::string> unreached = sim::UnreachedEvents(scenario, settings.frames)) {
      std::fprintf(stderr, "halvenor-sim: warning: %s: %s\n", scenarioPath.c_str(),
                   unreached->c_str());
    }
    // Tested by count() and not by value, since frame 0 is a valid bound. The end left out is
    // filled in: with 600 frames, --from 100 alone gives 100 to 599, and --to 50 alone gives 0 to
    // 50.
    if (fromOption->count() > 0 || toOption->count() > 0) {
      settings.window = sim::FrameWindow{from, toOption->count() > 0 ? to : settings.frames - 1};
    }
    sim::RunSummary summary;
    {
      // The block ends the bar's life, and so wipes its line, before the report is printed; if
      // RunScenario throws, unwinding wipes it before the error line.
      sim::ProgressBar bar(settings.frames);
      summary =
          sim::RunScenario(scenario, settings, [&bar](std::uint64_t done) { bar.Update(done); });
    }
    sim::PrintRunReport(stdout, scenarioPath, settings, summary);
    return 0;
  } catch (const std::exception& error) {
    return sim::ReportTrouble(error.what());
  }
}
