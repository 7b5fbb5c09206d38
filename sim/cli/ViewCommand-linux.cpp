/*
 * Registers the view subcommand and serves its page until a stop signal arrives or the server ends
 * by itself. Run opens and compares the runs first, then blocks the signals, binds the port,
 * prints the address and serves on the calling thread while a second thread waits for a signal.
 */
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "sim/cli/ViewCommand.h"
#include "sim/view/RunComparison.h"
#include "sim/view/ViewServer.h"

namespace sim {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "halvenor-sim: %s\n", message.c_str());
  return 2;
}

// SIGINT and SIGTERM, blocked in every thread but the one that waits for them.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

ViewCommand::ViewCommand(CLI::App& app)
    : command_(app.add_subcommand(
          "view",
          "Serve a web page on RUN (and RUN_B beside it): timeline, any frame's picture and "
          "events; Ctrl-C stops")) {
  command_->add_option("RUN", run_, "run folder, as `run --out` wrote it")
      ->type_name("DIR")
      ->required();
  command_->add_option("RUN_B", otherRun_, "second run folder, shown beside the first")
      ->type_name("DIR");
  command_->add_option("--port", port_, "port to listen on; 0 picks a free one")
      ->type_name("N")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  command_
      ->add_option("--host", host_,
                   "address to listen on; anything but loopback shows the runs to the network")
      ->type_name("ADDRESS")
      ->capture_default_str();
}

int ViewCommand::Run() const {
  std::vector<view::ViewedRun> runs;
  std::optional<view::FirstDivergence> divergence;
  try {
    runs.push_back(view::OpenRun(run_));
    if (!otherRun_.empty()) {
      runs.push_back(view::OpenRun(otherRun_));
      // Compared before the server is built, since the runs are moved into it.
      divergence = view::FindFirstDivergence(runs[0].trace, runs[1].trace);
    }
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  const sigset_t signals = StopSignals();
  // A new thread inherits its creator's mask, so blocking before stopper starts leaves both
  // signals pending for sigwait instead of letting their default action end the process.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const std::filesystem::path simulator = std::filesystem::read_symlink("/proc/self/exe");
  view::ViewServer server(std::move(runs), std::move(divergence), simulator);
  int port = 0;
  try {
    port = server.Bind(host_, port_);
  } catch (const std::exception& error) {
    // The hint is left out when port 0 was asked for, as it would only repeat the choice that
    // failed.
    return Fail(std::string(error.what()) + (port_ != 0 ? " (--port 0 picks a free one)" : ""));
  }
  const std::string viewed = otherRun_.empty() ? run_ : run_ + " and " + otherRun_;
  // Prints the port Bind returned, which with --port 0 is not port_.
  std::printf("viewing %s at http://%s:%d/ (Ctrl-C stops)\n", viewed.c_str(), host_.c_str(), port);
  // Piped output is buffered in full, so without the flush the address could stay unseen while the
  // server runs.
  std::fflush(stdout);
  std::thread stopper([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  });
  server.Serve();
  // Serve can end on its own: wake the waiting thread with one of its signals.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // The thread uses server by reference, and destroying a joinable std::thread terminates the
  // program, so it is joined before either goes away.
  stopper.join();
  return 0;
}

}  // namespace sim
