#include "sim/view/ReplayProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Checkpoints are at least this many frames apart, and a run has at most this
// many: a worker runs a few hundred frames at most.
constexpr std::uint64_t minCheckpointSpacing = 100;
constexpr std::uint64_t maxCheckpoints = 64;

// The descriptors of the replays' own channels that this process holds, which
// every process forked from it closes first: a channel ends only when no
// process holds its end any more.
std::vector<int> channels;

void CloseChannels() {
  for (int channel : channels) {
    close(channel);
  }
  channels.clear();
}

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

[[noreturn]] void EndWith(const std::string& error) {
  const std::string line = "halvenor-sim: " + error + "\n";
  WriteAll(STDERR_FILENO, line);
  std::_Exit(2);
}

// With O_ASYNC the kernel sends SIGIO when the viewer closes its end, and
// SIGIO's default action ends the worker, wherever the plug-in holds it.
void EndWhenAbandoned(int answer, bool end) {
  const int flags = fcntl(answer, F_GETFL);
  fcntl(answer, F_SETOWN, getpid());
  fcntl(answer, F_SETFL, end ? flags | O_ASYNC : flags & ~O_ASYNC);
}

bool Abandoned(int answer) {
  pollfd watched{answer, POLLRDHUP, 0};
  return poll(&watched, 1, 0) > 0 && watched.revents != 0;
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
  CloseChannels();
  // A fault's report goes to the viewer with the answer.
  dup2(request.socket, STDERR_FILENO);
  EndWhenAbandoned(request.socket, true);
  // Given up before SIGIO was asked for.
  if (Abandoned(request.socket)) {
    std::_Exit(0);
  }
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
    EndWith(error.what());
  }
}

// Forks the worker of one request; the request's socket is the worker's alone.
void StartWorker(SimulatedFrames& frames, const FrameSocket& request,
                 const std::filesystem::path& scratch) {
  const pid_t worker = fork();
  if (worker == 0) {
    Work(frames, request, scratch);
  }
  if (worker < 0) {
    WriteAll(request.socket,
             std::string("halvenor-sim: cannot fork a replay: ") + std::strerror(errno) + "\n");
  }
  close(request.socket);
}

// A checkpoint: the state of a frame, kept in a process of its own that forks
// a worker for each request it is passed, until the replay process goes.
[[noreturn]] void KeepCheckpoint(SimulatedFrames& frames, int channel,
                                 const std::filesystem::path& scratch) {
  channels.push_back(channel);
  while (std::optional<FrameSocket> request = ReceiveFrameSocket(channel)) {
    StartWorker(frames, *request, scratch);
  }
  std::_Exit(0);
}

// Runs the frames ahead of the replay process, leaving a checkpoint every
// `spacing` frames, whose channel it passes to the replay process on `ahead`.
[[noreturn]] void RunAhead(SimulatedFrames& frames, int ahead, std::uint64_t spacing,
                           std::uint64_t runFrames, const std::filesystem::path& scratch) {
  try {
    for (std::uint64_t at = spacing; at < runFrames; at += spacing) {
      while (frames.NextFrame() < at) {
        frames.Run();
      }
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        EndWith(std::string("cannot make a checkpoint's socket: ") + std::strerror(errno));
      }
      const pid_t checkpoint = fork();
      if (checkpoint == 0) {
        close(pair[0]);
        CloseChannels();
        KeepCheckpoint(frames, pair[1], scratch);
      }
      close(pair[1]);
      if (checkpoint < 0) {
        EndWith(std::string("cannot fork a checkpoint: ") + std::strerror(errno));
      }
      // The replay process has gone when this fails.
      const bool passed = SendFrameSocket(ahead, {at, pair[0]});
      close(pair[0]);
      if (!passed) {
        std::_Exit(0);
      }
    }
  } catch (const std::exception& error) {
    EndWith(error.what());
  }
  std::_Exit(0);
}

// The replay process's own state, the checkpoints made so far and the requests
// that wait for the checkpoint being made.
class Replays {
 public:
  Replays(SimulatedFrames& frames, const ReplaySettings& settings)
      : frames_(frames),
        settings_(settings),
        spacing_(std::max(minCheckpointSpacing,
                          (settings.frames + maxCheckpoints - 1) / maxCheckpoints)) {
    channels.push_back(replayRequestsDescriptor);
    if (spacing_ < settings.frames) {
      StartRunningAhead();
    }
  }

  [[noreturn]] void Serve() {
    for (;;) {
      std::vector<pollfd> watched = {{replayRequestsDescriptor, POLLIN, 0}, {ahead_, POLLIN, 0}};
      for (const FrameSocket& waiting : waiting_) {
        watched.push_back({waiting.socket, POLLRDHUP, 0});
      }
      if (poll(watched.data(), watched.size(), -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        EndWith(std::string("cannot wait for requests: ") + std::strerror(errno));
      }
      DropAbandoned(watched);
      if (watched[1].revents != 0) {
        TakeCheckpoint();
      }
      if (watched[0].revents != 0) {
        std::optional<FrameSocket> request = ReceiveFrameSocket(replayRequestsDescriptor);
        if (!request) {
          // The viewer has gone.
          std::_Exit(0);
        }
        Pass(*request);
      }
    }
  }

 private:
  void StartRunningAhead() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
      EndWith(std::string("cannot make the checkpoints' socket: ") + std::strerror(errno));
    }
    const pid_t ahead = fork();
    if (ahead == 0) {
      close(pair[0]);
      CloseChannels();
      channels.push_back(pair[1]);
      RunAhead(frames_, pair[1], spacing_, settings_.frames, settings_.scratch);
    }
    close(pair[1]);
    if (ahead < 0) {
      close(pair[0]);
      return;
    }
    ahead_ = pair[0];
    channels.push_back(ahead_);
  }

  void TakeCheckpoint() {
    std::optional<FrameSocket> made = ReceiveFrameSocket(ahead_);
    if (made) {
      checkpoints_[made->frame] = made->socket;
      channels.push_back(made->socket);
    }
    // The last checkpoint made, or the run ahead ended early.
    if (!made || made->frame + spacing_ >= settings_.frames) {
      channels.erase(std::find(channels.begin(), channels.end(), ahead_));
      close(ahead_);
      ahead_ = -1;
    }
    std::vector<FrameSocket> waiting;
    waiting.swap(waiting_);
    for (const FrameSocket& request : waiting) {
      Pass(request);
    }
  }

  // Clients that gave up while their request waited for a checkpoint.
  void DropAbandoned(const std::vector<pollfd>& watched) {
    std::vector<FrameSocket> kept;
    for (std::size_t at = 0; at < waiting_.size(); ++at) {
      if (watched[2 + at].revents != 0) {
        close(waiting_[at].socket);
      } else {
        kept.push_back(waiting_[at]);
      }
    }
    waiting_.swap(kept);
  }

  // To the latest checkpoint at or before the frame; a request past every
  // checkpoint made waits for the next one, which the run ahead reaches before
  // any worker started now would.
  void Pass(const FrameSocket& request) {
    const std::uint64_t next =
        checkpoints_.empty() ? spacing_ : checkpoints_.rbegin()->first + spacing_;
    if (ahead_ >= 0 && request.frame >= next) {
      waiting_.push_back(request);
      return;
    }
    for (auto found = checkpoints_.upper_bound(request.frame); found != checkpoints_.begin();) {
      --found;
      if (SendFrameSocket(found->second, request)) {
        close(request.socket);
        return;
      }
      // A checkpoint that has ended (its process killed): the one before serves.
      channels.erase(std::find(channels.begin(), channels.end(), found->second));
      close(found->second);
      found = checkpoints_.erase(found);
    }
    StartWorker(frames_, request, settings_.scratch);
  }

  SimulatedFrames& frames_;
  const ReplaySettings& settings_;
  const std::uint64_t spacing_;
  int ahead_ = -1;
  std::map<std::uint64_t, int> checkpoints_;
  std::vector<FrameSocket> waiting_;
};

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
    // Workers and checkpoints are reaped by the kernel.
    signal(SIGCHLD, SIG_IGN);
    Replays(frames, settings).Serve();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "halvenor-sim: %s\n", error.what());
    return 2;
  }
}

}  // namespace sim::view
