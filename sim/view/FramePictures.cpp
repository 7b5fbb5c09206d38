/*
 * Starts one long-lived child process and asks it for pictures over a socket that keeps message
 * bounds. Each picture not in the cache waits for its turn in the shared queue, then gets a socket
 * pair of its own: one end goes to the child with the frame number, and the other is read until it
 * closes. Picture may run on several threads, so the cache has a mutex, which is not held during a
 * replay. EndReplays may come from elsewhere while a replay is being read.
 */
#include "sim/view/FramePictures.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "sim/run/ChildProcess.h"
#include "sim/view/ReplayProcess.h"
#include "sim/view/ReplayRequests.h"

namespace sim::view {

namespace {

// Far above any answer with a 1280x720 picture.
constexpr std::size_t maxAnswerBytes = 64 * 1024 * 1024;

// Owns one descriptor and closes it once; Close may be called early, and the destructor then does
// nothing. It cannot be copied, since two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_;
};

// Reads errno, so it has to be called before anything else can overwrite it.
[[noreturn]] void FailSystem(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Trailing newlines are skipped first: "a\nb\n" gives end 2 and start 1, and so "b".
std::string LastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) {
    return "";
  }
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// All the worker writes, until it closes the answer; given up (PictureRefused)
// when the client goes or the viewer stops first.
std::string ReadAnswer(int answer, int client, int stopped) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    // The client comes last so that a count of 2 leaves it out when there is none. There is no
    // timeout: the wait ends by an answer, a stop or the client's going.
    pollfd watched[] = {{answer, POLLIN, 0}, {stopped, POLLIN, 0}, {client, POLLRDHUP, 0}};
    if (poll(watched, client >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      FailSystem("cannot wait for the replay");
    }
    // Checked before the answer is read, so a stop or a lost client wins even when bytes are
    // ready.
    if (watched[1].revents != 0) {
      throw PictureRefused(503, "the viewer is stopping");
    }
    if (client >= 0 && watched[2].revents != 0) {
      throw PictureRefused(503, "the client has gone");
    }
    const ssize_t got = read(answer, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // End of file ends the answer. Whether the bytes make a picture or an error text is for Replay
    // to tell.
    if (got <= 0) {
      return bytes;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > maxAnswerBytes) {
      throw std::runtime_error("the replay's answer is larger than any picture");
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

FramePictures::FramePictures(const std::filesystem::path& simulator, const ReplayKit& kit,
                             std::filesystem::path scratch, ReplayQueue& queue)
    : scratch_(std::move(scratch)), queue_(queue) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    FailSystem("cannot make a socket for the replays");
  }
  requests_ = pair[0];
  // Closed when the constructor returns, so that the viewer does not itself hold the replay
  // process's end open.
  const Descriptor theirs(pair[1]);
  // No signal blocked that the viewer blocks to wait for Ctrl-C; in a group of
  // its own with its workers, which EndReplays ends in one call.
  sigset_t none;
  sigemptyset(&none);
  ChildCommand command{
      simulator,
      {simulator.string(), "replay-server", kit.scenario.string(), kit.plugin.string(), "--scratch",
       scratch_.string(), "--frames", std::to_string(kit.frames)},
      scratch_ / "replays.log",
      {},
      true,
      none};
  command.descriptor3 = theirs.get();
  try {
    replays_ = StartChild(command);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, and requests_ is a plain
    // int, so it is closed by hand.
    close(requests_);
    throw;
  }
}

FramePictures::~FramePictures() {
  // The kill has to come before the wait, which would otherwise last until the process ended by
  // itself.
  EndReplays();
  AwaitChild(replays_);
  close(requests_);
}

void FramePictures::EndReplays() {
  // The negative number signals the whole process group. Once only: after AwaitChild has reaped
  // the process, its number could belong to another one.
  std::call_once(ended_, [this] { kill(-replays_, SIGKILL); });
}

std::string FramePictures::Picture(std::uint64_t frame, int client) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = pictures_.find(frame); found != pictures_.end()) {
      // Moves the frame to the front without copying; splice keeps the iterator stored in
      // pictures_ valid.
      recent_.splice(recent_.begin(), recent_, found->second.second);
      return found->second.first;
    }
  }
  std::string png;
  {
    // The turn lasts for this block, so it covers the replay but not the cache update below.
    const ReplayQueue::Turn turn = queue_.Wait(client);
    png = Replay(frame, client);
  }
  std::lock_guard lock(mutex_);
  // Another thread may have drawn the same frame meanwhile; adding it again would put it in
  // recent_ twice.
  if (pictures_.count(frame) == 0) {
    if (pictures_.size() == kept) {
      // The map entry goes first, because its key is read from the list element that pop_back
      // destroys.
      pictures_.erase(recent_.back());
      recent_.pop_back();
    }
    recent_.push_front(frame);
    pictures_.emplace(frame, std::make_pair(png, recent_.begin()));
  }
  return png;
}

std::string FramePictures::Replay(std::uint64_t frame, int client) const {
  const std::string failed = "replaying frame " + std::to_string(frame) + " failed: ";
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    FailSystem(failed + "cannot make a socket for the answer");
  }
  const Descriptor mine(pair[0]);
  Descriptor theirs(pair[1]);
  if (!SendFrameSocket(requests_, {frame, theirs.get()})) {
    throw std::runtime_error(failed + "the replay process has ended: " + LastLogLine());
  }
  // Only the worker holds the other end now: its closing ends the answer.
  theirs.Close();
  const std::string answer = ReadAnswer(mine.get(), client, queue_.StopDescriptor());
  if (std::optional<std::string> png = PictureInAnswer(answer)) {
    return *png;
  }
  // An answer that is no picture is taken as the worker's text, whose last line is the error. An
  // empty one means it ended without a word, so the log is asked instead.
  const std::string said = LastLine(answer);
  throw std::runtime_error(failed +
                           (said.empty() ? "the replay process ended: " + LastLogLine() : said));
}

std::string FramePictures::LastLogLine() const {
  std::ifstream in(scratch_ / "replays.log");
  std::string line;
  // Also the result when the log cannot be opened or holds only empty lines.
  std::string last = "it said nothing";
  while (std::getline(in, line)) {
    if (!line.empty()) {
      last = line;
    }
  }
  return last;
}

}  // namespace sim::view
