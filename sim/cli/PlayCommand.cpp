/*
 * Plays a scenario live behind a web page, then keeps the session as a run folder. RunPlay loads
 * the world and shares one LiveSession between three threads: the caller's runs the play loop, a
 * second serves the page and a third waits for a stop signal. Once Play returns or throws, both
 * helper threads are joined, so KeepSession reads the session with neither of them running. The
 * kept folder comes from running the played scenario afresh in a child process.
 */
#include "sim/cli/PlayCommand.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <thread>

#include "sim/cli/ExitStatus.h"
#include "sim/cli/ListenOptions.h"
#include "sim/loader/PluginLoader.h"
#include "sim/play/LiveSession.h"
#include "sim/play/PlayServer.h"
#include "sim/run/ChildProcess.h"
#include "sim/run/ScratchFolder.h"
#include "sim/world/ScenarioFile.h"

namespace sim {

namespace {

// Without a scenario: a character ahead to aim at, two wanted stars, a camera
// turning slowly, and no end but the player's.
Scenario DefaultWorld() {
  Scenario world;
  world.player.wanted = 2;
  world.characters.push_back({{0.0f, 12.0f, 1.0f}, {}, 200});
  world.camera.heading = -20.0f;
  world.camera.headingRate = 2.0f;
  return world;
}

// Writes DIR as `halvenor-sim run` writes it, by running the played scenario
// in a process of its own (one plug-in a process): all of it or, on failure,
// nothing, the earlier DIR left as it was.
void KeepSession(const LiveSession& session, const PlayArguments& arguments) {
  ScratchFolder scratch("halvenor-play");
  const std::filesystem::path scenario = scratch.path() / "scenario.toml";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child opens it.
  std::ofstream(scenario) << ScenarioText(session.Played(), session.Comments());
  const std::filesystem::path errors = scratch.path() / "run.stderr";
  ChildCommand command{
      std::filesystem::read_symlink("/proc/self/exe"),
      {"halvenor-sim", "run", scenario.string(), "--out", arguments.out, "--keep-scenario"},
      "/dev/null",
      errors};
  // With no plug-in named the option is left out, and the child falls back on the built one, as
  // RunPlay does.
  if (!arguments.plugin.empty()) {
    command.arguments.insert(command.arguments.end(), {"--plugin", arguments.plugin});
  }
  const int status = AwaitChild(StartChild(command));
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a child
  // killed by a signal counts as a failure too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ifstream reason(errors);
    std::string line;
    std::getline(reason, line);
    throw std::runtime_error("cannot keep the session in " + arguments.out + ": " +
                             (line.empty() ? DescribeEnding(status) : line));
  }
}

}  // namespace

// CLI11 writes the parsed values straight into arguments, which must therefore outlive the parse.
CLI::App* AddPlayCommand(CLI::App& app, PlayArguments& arguments) {
  CLI::App* play = app.add_subcommand(
      "play",
      "Play the plug-in live in a web page (F3, F4, TAB, the right mouse button), paced to real "
      "time; Stop or Ctrl-C keeps the session as a run folder and a scenario that plays it again");
  play->add_option("SCENARIO", arguments.scenario,
                   "the world to start from (default: a character ahead, two wanted stars)")
      ->type_name("FILE");
  play->add_option("--out", arguments.out,
                   "where the session is kept: a run folder with DIR/scenario.toml, written whole "
                   "once the session ends")
      ->type_name("DIR")
      ->capture_default_str();
  AddListenOptions(*play, arguments.host, arguments.port, "lets the network play");
  play->add_option("--plugin", arguments.plugin,
                   "plug-in shared object to play (default: the built one)")
      ->type_name("PATH");
  return play;
}

int RunPlay(const PlayArguments& arguments) {
  Scenario start;
  try {
    start = arguments.scenario.empty() ? DefaultWorld() : LoadScenario(arguments.scenario);
  } catch (const std::exception& error) {
    return ReportTrouble(error.what());
  }
  // Before any thread starts: every thread but the one that waits for them blocks them.
  const sigset_t signals = BlockStopSignals({SIGINT, SIGTERM, SIGHUP});
  LiveSession session(std::move(start), arguments.plugin.empty()
                                            ? BuiltPluginPath()
                                            : std::filesystem::path(arguments.plugin));
  PlayServer server(session);
  int port = 0;
  try {
    // Bound here and not in the serving thread, so that a port that cannot be had is reported
    // while there is no thread to join.
    port = server.Bind(arguments.host, arguments.port);
  } catch (const std::exception& error) {
    return ReportTrouble(CannotListen(error, arguments.port));
  }
  std::printf("playing at http://%s:%d/ (Stop on the page or Ctrl-C keeps the session in %s)\n",
              arguments.host.c_str(), port, arguments.out.c_str());
  // Into a pipe stdout is fully buffered, and the address would stay unseen while the session
  // lasts.
  std::fflush(stdout);
  std::thread serving([&server] { server.Serve(); });
  std::thread stopper([&session, signals] {
    int signal = 0;
    // sigwait takes the blocked signal in an ordinary thread, so Stop is free of the limits on
    // what a signal handler may call.
    sigwait(&signals, &signal);
    session.Stop();
  });
  // A failure is held here and not returned at once: destroying a std::thread that is still
  // joinable ends the program.
  int status = 0;
  try {
    session.Play();
  } catch (const std::exception& error) {
    status = ReportTrouble(error.what());
  }
  server.Stop();
  serving.join();
  // When the play ended without a signal, the stopper still sits in sigwait, and this SIGTERM,
  // sent to that thread alone, releases it. After a Ctrl-C it has already left sigwait, but its
  // handle stays valid until the join.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  if (status != 0) {
    return status;
  }
  try {
    KeepSession(session, arguments);
  } catch (const std::exception& error) {
    return ReportTrouble(error.what());
  }
  std::printf("kept %llu frames in %s: halvenor-sim run %s/scenario.toml plays them again\n",
              static_cast<unsigned long long>(session.Played().frames), arguments.out.c_str(),
              arguments.out.c_str());
  return 0;
}

}  // namespace sim
