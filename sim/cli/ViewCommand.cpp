#include "sim/cli/ViewCommand.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "sim/cli/DivergenceText.h"
#include "sim/cli/ExitStatus.h"
#include "sim/view/RunComparison.h"
#include "sim/view/ViewServer.h"

namespace sim {

namespace {

// SIGINT and SIGTERM, blocked in every thread but the one that waits for them.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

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

// Where the runs part, as halvenor-sim diff finds and words it, A the run on the left.
std::optional<view::RunDivergence> DivergenceOf(const view::ViewedRun& a,
                                                const view::ViewedRun& b) {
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

}  // namespace

CLI::App* AddViewCommand(CLI::App& app, ViewArguments& arguments) {
  CLI::App* view = app.add_subcommand(
      "view",
      "Serve a web page on RUN (and RUN_B beside it): timeline, any frame's picture and events; "
      "Ctrl-C stops");
  view->add_option("RUN", arguments.run, "run folder, as `run --out` wrote it")
      ->type_name("DIR")
      ->required();
  view->add_option("RUN_B", arguments.otherRun, "second run folder, shown beside the first")
      ->type_name("DIR");
  view->add_option("--port", arguments.port, "port to listen on; 0 picks a free one")
      ->type_name("N")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  view->add_option("--host", arguments.host,
                   "address to listen on; anything but loopback shows the runs to the network")
      ->type_name("ADDRESS")
      ->capture_default_str();
  return view;
}

int RunView(const ViewArguments& arguments) {
  std::vector<view::ViewedRun> runs;
  std::optional<view::RunDivergence> divergence;
  try {
    runs.push_back(view::OpenRun(arguments.run));
    if (!arguments.otherRun.empty()) {
      runs.push_back(view::OpenRun(arguments.otherRun));
      divergence = DivergenceOf(runs[0], runs[1]);
    }
  } catch (const std::exception& error) {
    return ReportTrouble(error.what());
  }
  // Before any thread starts, so that every thread inherits the mask.
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  view::ViewServer server(std::move(runs), std::move(divergence),
                          std::filesystem::read_symlink("/proc/self/exe"));
  int port = 0;
  try {
    port = server.Bind(arguments.host, arguments.port);
  } catch (const std::exception& error) {
    return ReportTrouble(std::string(error.what()) +
                         (arguments.port != 0 ? " (--port 0 picks a free one)" : ""));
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
