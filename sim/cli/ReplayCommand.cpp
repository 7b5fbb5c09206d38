/*
 * Replays a recorded trace against the plug-in and turns the result into printed lines and an exit
 * status. AddReplayCommand binds the options to a ReplayArguments, which RunReplay later reads to
 * build the settings, run ReplayRecording under a progress bar and report. Trouble leaves early
 * through ReportTrouble, while a divergence is an ordinary result, printed on standard output.
 */
#include "sim/cli/ReplayCommand.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

#include "sim/cli/DivergenceText.h"
#include "sim/cli/ExitStatus.h"
#include "sim/cli/ProgressBar.h"
#include "sim/loader/PluginLoader.h"
#include "sim/replay/ReplayRun.h"
#include "sim/run/RunGuard.h"

namespace sim {

namespace {

constexpr const char* replayExitStatuses =
    "Exit status: 0 every request of the plug-in matched the recording to its end (its last "
    "whole frame, when it is cut short); 1 a request differs, named in diff's words; 2 a "
    "recording that cannot be replayed (one line: file, line, reason), a bad option, plug-in or "
    "output folder; 3, 4, 5 and 128+N as for run. DIR is written whole or not at all, on 0 and 1 "
    "alike: its trace ends with the differing request.";

// In the order of a divergence's sides: a is the recording, b the replay.
const TraceNames replayNames{"recording", "replay"};

void PrintDivergence(const Divergence& divergence) {
  std::printf("%s\n", DescribeDivergence(divergence, replayNames).c_str());
  for (const DivergentEvent* side : {&divergence.a, &divergence.b}) {
    // A side that ended has no event to show, so a trace that merely stops short prints only the
    // other side's line.
    if (!side->ended && !side->text.empty()) {
      std::printf("  %s: %s\n", side == &divergence.a ? "recording" : "replay", side->text.c_str());
    }
  }
}

}  // namespace

CLI::App* AddReplayCommand(CLI::App& app, ReplayArguments& arguments) {
  CLI::App* replay = app.add_subcommand(
      "replay",
      "Run the plug-in answered from RECORDING (any whole trace: a run's, the Windows runner's "
      "or one made in the game by halvenor-record.dll) and stop at its first request that the "
      "recording does not have: 0 all matched, 1 differs, 2 trouble");
  replay->add_option("RECORDING", arguments.recording, "the recorded trace (plain or .zst)")
      ->type_name("TRACE")
      ->required();
  // Set before the option is added, because capture_default_str copies the value held at that
  // moment into the help text; the frame timeout below follows the same order.
  arguments.plugin = BuiltPluginPath().string();
  replay
      ->add_option("--plugin", arguments.plugin,
                   "plug-in shared object to replay (a path: a bare name is a file in the current "
                   "folder)")
      ->type_name("PATH")
      ->capture_default_str();
  replay
      ->add_option("--out", arguments.outDir,
                   "write the replay's trace into DIR as a run writes its output: created if "
                   "missing, replaced whole once the replay is over")
      ->type_name("DIR");
  replay->add_flag("--compress", arguments.compress,
                   "write DIR/trace.jsonl.zst, zstd-compressed, in place of DIR/trace.jsonl");
  replay
      ->add_option("--pictures", arguments.pictures,
                   "also write DIR/frames/NNNNN.png for these frames (as for run: 448-452,660,"
                   "0-2400/30), with DIR/sheet.png and DIR/timeline.png, drawn from the world's "
                   "state the recording holds; a recording made in the game holds none")
      ->type_name("SET");
  arguments.frameTimeout = guard::defaultFrameTimeoutSeconds;
  replay
      ->add_option("--frame-timeout", arguments.frameTimeout,
                   "end the replay (status 5) when the plug-in keeps the host's thread longer "
                   "than this in one frame, at load or at unload; 0 for no limit")
      ->type_name("SECONDS")
      ->capture_default_str()
      ->check(CLI::Range(0.0, guard::maxFrameTimeoutSeconds));
  replay->footer(replayExitStatuses);
  return replay;
}

int RunReplay(const ReplayArguments& arguments) {
  // Installed before ReplayRecording, so the time limit is set by the time the plug-in is run.
  guard::Install(arguments.frameTimeout);
  ReplaySettings settings{arguments.recording, arguments.plugin, arguments.outDir,
                          arguments.compress};
  // Parsed apart from the replay, so that a bad set is reported with the option's name and the
  // text given, before the recording is used.
  if (!arguments.pictures.empty()) {
    try {
      settings.pictures = PictureSet::Parse(arguments.pictures);
    } catch (const std::invalid_argument& error) {
      return ReportTrouble("--pictures " + arguments.pictures + ": " + error.what());
    }
  }
  ReplayResult result;
  try {
    // Lives inside the try block so that it is destroyed, and its line wiped, before anything else
    // is printed; on an exception, unwinding does this before the handler runs.
    std::optional<ProgressBar> bar;
    result = ReplayRecording(settings, [&bar](std::uint64_t done, std::uint64_t recorded) {
      // The recording's length is first known in this callback, so the bar is made on the first
      // call, and its quiet second counts from there.
      if (!bar) {
        bar.emplace(recorded);
      }
      bar->Update(done);
    });
  } catch (const std::exception& error) {
    return ReportTrouble(error.what());
  }
  // A cut recording is only noted on standard error; it does not change the exit status. Frames
  // count from 0, so after 120 frames the last whole one is 119.
  if (result.cut) {
    std::fprintf(stderr, "halvenor-sim: %s:%llu: %s: replayed to its last whole frame, %llu\n",
                 arguments.recording.c_str(), static_cast<unsigned long long>(result.cut->line),
                 result.cut->reason.c_str(), static_cast<unsigned long long>(result.frames - 1));
  }
  if (result.divergence) {
    PrintDivergence(*result.divergence);
  } else {
    std::printf("replayed %llu frames of %s: every request matched\n",
                static_cast<unsigned long long>(result.frames), arguments.recording.c_str());
  }
  if (!result.trace.empty()) {
    std::printf("trace: %s\n", result.trace.string().c_str());
  }
  if (result.framePictures != 0) {
    std::printf("frames: %llu pictures in %s\n",
                static_cast<unsigned long long>(result.framePictures),
                (settings.outDir / "frames").string().c_str());
  }
  // The divergence alone decides: a recording cut short whose requests all matched still gives
  // exitSame.
  return result.divergence ? exitDiffers : exitSame;
}

}  // namespace sim
