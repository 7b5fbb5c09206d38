#include "sim/view/ReplayProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "sim/render/FramePicture.h"
#include "sim/render/PngFile.h"
#include "sim/run/RegularFile.h"
#include "sim/run/RunGuard.h"
#include "sim/run/SimulatedFrames.h"
#include "sim/view/ReplayRequests.h"
#include "sim/world/ScenarioFile.h"

namespace sim::view {

namespace {

// Far above any PNG file of a 1280x720 picture.
constexpr std::uint64_t maxPictureBytes = 64 * 1024 * 1024;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// With O_ASYNC the kernel sends SIGIO when the viewer closes its end, and
// SIGIO's default action ends the worker, wherever the plug-in holds it.
void EndWhenAbandoned(int answer, bool end) {
  const int flags = fcntl(answer, F_GETFL);
  fcntl(answer, F_SETOWN, getpid());
  fcntl(answer, F_SETFL, end ? flags | O_ASYNC : flags & ~O_ASYNC);
}

std::string DrawPicture(const FrameSnapshot& snapshot, const std::filesystem::path& scratch) {
  const std::filesystem::path file = scratch / ("frame-" + std::to_string(getpid()) + ".png");
  render::WritePng(file, render::RenderFrame(snapshot));
  std::string png = ReadRegularFile(file, maxPictureBytes);
  std::filesystem::remove(file);
  return png;
}

// Runs on from the state forked to the frame asked for and answers with its picture.
[[noreturn]] void Work(SimulatedFrames& frames, const FrameSocket& request,
                       const std::filesystem::path& scratch) {
  close(replayRequestsDescriptor);
  // A fault's report goes to the viewer with the answer.
  dup2(request.socket, STDERR_FILENO);
  EndWhenAbandoned(request.socket, true);
  try {
    if (request.frame < frames.NextFrame()) {
      throw std::runtime_error("frame " + std::to_string(request.frame) +
                               " comes before the replay's state, frame " +
                               std::to_string(frames.NextFrame()));
    }
    FrameSnapshot snapshot = frames.Run();
    while (snapshot.frame < request.frame) {
      snapshot = frames.Run();
    }
    // From here a closed answer fails the write, not the worker.
    EndWhenAbandoned(request.socket, false);
    WriteAll(request.socket, PictureAnswer(DrawPicture(snapshot, scratch)));
    std::_Exit(0);
  } catch (const std::exception& error) {
    WriteAll(request.socket, std::string("halvenor-sim: ") + error.what() + "\n");
    std::_Exit(2);
  }
}

[[noreturn]] void Serve(SimulatedFrames& frames, const std::filesystem::path& scratch) {
  // Workers are reaped by the kernel.
  signal(SIGCHLD, SIG_IGN);
  while (std::optional<FrameSocket> request = ReceiveFrameSocket(replayRequestsDescriptor)) {
    const pid_t worker = fork();
    if (worker == 0) {
      Work(frames, *request, scratch);
    }
    if (worker < 0) {
      WriteAll(request->socket,
               std::string("halvenor-sim: cannot fork a replay: ") + std::strerror(errno) + "\n");
    }
    close(request->socket);
  }
  std::_Exit(0);
}

}  // namespace

int ServeReplays(const ReplaySettings& settings) {
  // Crash reports; no watchdog: a worker stuck in the plug-in ends when its
  // answer is given up.
  guard::Install(0.0);
  try {
    const Scenario scenario = LoadScenario(settings.scenario);
    // The last native call, for a fault's report.
    SimulatedFrames frames(scenario, settings.plugin, [](const Event& event) {
      if (const auto* call = std::get_if<NativeEvent>(&event)) {
        guard::NoteNative(call->info, call->hash);
      }
    });
    Serve(frames, settings.scratch);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "halvenor-sim: %s\n", error.what());
    return 2;
  }
}

}  // namespace sim::view
