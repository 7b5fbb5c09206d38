#include "sim/cli/ViewCommand.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "sim/cli/DivergenceText.h"
#include "sim/cli/ExitStatus.h"
#include "sim/cli/ListenOptions.h"
#include "sim/view/RunComparison.h"
#include "sim/view/ViewServer.h"

namespace sim {

namespace {

// Serves until a stop signal, or until the server ends on its own.
void ServeUntilStopped(view::ViewServer& server, const sigset_t& signals) {
  std::thread stopper([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  });
  server.Serve();
  // Wake the waiting thread with one of its signals, in case no one sent one.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
}

// Past this many stretches of frames where the runs differ, the page says there are more.
constexpr std::size_t mostRanges = 10000;

// Where the runs part, as halvenor-sim diff finds and words it, A the run on
// the left. Runs that start at different frames (a window beside a whole run)
// part where their first common frame differs: comparing them line by line
// would set frame 0 of one beside frame 448 of the other.
std::optional<view::RunDivergence> FirstDivergence(const view::ViewedRun& a,
                                                   const view::ViewedRun& b,
                                                   const DivergentRanges& ranges) {
  if (a.index.FirstFrame() != b.index.FirstFrame()) {
    if (ranges.ranges.empty()) {
      return std::nullopt;
    }
    const FrameRange& range = ranges.ranges.front();
    return view::RunDivergence{
        {range.from, 0, 0, "", "frames",
         "frames " + std::to_string(range.from) + " to " + std::to_string(range.to) +
             ", the first frames both hold that differ"},
        std::nullopt};
  }
  const TraceDiff diff = DiffTraces(a.trace, b.trace, {});
  if (!diff.first) {
    return std::nullopt;
  }
  const TraceNames names;
  view::RunDivergence divergence{view::PlaceOf(*diff.first, DescribeDivergence(*diff.first, names)),
                                 std::nullopt};
  if (diff.request) {
    divergence.request = view::PlaceOf(*diff.request, DescribeFollowingRequest(diff, names));
  }
  return divergence;
}

view::RunComparison Compare(const view::ViewedRun& a, const view::ViewedRun& b) {
  view::RunComparison comparison;
  comparison.ranges = FindDivergentRanges(a.trace, b.trace, {}, mostRanges);
  comparison.first = FirstDivergence(a, b, comparison.ranges);
  return comparison;
}

}  // namespace

CLI::App* AddViewCommand(CLI::App& app, ViewArguments& arguments) {
  CLI::App* view = app.add_subcommand(
      "view",
      "Serve a web page on RUN (and RUN_B beside it): timeline, any frame's picture and events; "
      "Ctrl-C stops");
  view->add_option("RUN", arguments.run,
                   "run folder, as `run --out` wrote it, or a trace file alone (no pictures)")
      ->type_name("DIR")
      ->required();
  view->add_option("RUN_B", arguments.otherRun,
                   "second run folder or trace, shown beside the first")
      ->type_name("DIR");
  AddListenOptions(*view, arguments.host, arguments.port, "shows the runs to the network");
  return view;
}

int RunView(const ViewArguments& arguments) {
  std::vector<view::ViewedRun> runs;
  std::optional<view::RunComparison> comparison;
  try {
    runs.push_back(view::OpenRun(arguments.run));
    if (!arguments.otherRun.empty()) {
      runs.push_back(view::OpenRun(arguments.otherRun));
      comparison = Compare(runs[0], runs[1]);
    }
  } catch (const std::exception& error) {
    return ReportTrouble(error.what());
  }
  // Before any thread starts: every thread but the one that waits for them blocks them.
  const sigset_t signals = BlockStopSignals({SIGINT, SIGTERM});
  view::ViewServer server(std::move(runs), std::move(comparison),
                          std::filesystem::read_symlink("/proc/self/exe"));
  int port = 0;
  try {
    port = server.Bind(arguments.host, arguments.port);
  } catch (const std::exception& error) {
    return ReportTrouble(CannotListen(error, arguments.port));
  }
  const std::string viewed =
      arguments.otherRun.empty() ? arguments.run : arguments.run + " and " + arguments.otherRun;
  std::printf("viewing %s at http://%s:%d/ (Ctrl-C stops)\n", viewed.c_str(),
              arguments.host.c_str(), port);
  std::fflush(stdout);
  ServeUntilStopped(server, signals);
  return 0;
}

}  // namespace sim
