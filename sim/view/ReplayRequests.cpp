/*
 * Packs and unpacks what passes between the viewer and the replay processes: a frame number with a
 * descriptor in control data, and a picture behind a line giving its size. Sending leaves the
 * caller's descriptor open, since the receiver gets a duplicate, so each side closes its own.
 */
#include "sim/view/ReplayRequests.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/trace/WholeNumber.h"

namespace sim::view {

namespace {

constexpr std::string_view pictureHeader = "picture ";

// A message of a frame number with room for one descriptor in its control data.
struct FrameMessage {
  FrameMessage() {
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
  }
  // The header points at this object's own members; a copy's would point into the original.
  FrameMessage(const FrameMessage&) = delete;
  FrameMessage& operator=(const FrameMessage&) = delete;

  std::uint64_t frame = 0;
  iovec data{&frame, sizeof frame};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header{};
};

}  // namespace

bool SendFrameSocket(int channel, const FrameSocket& message) {
  FrameMessage sent;
  sent.frame = message.frame;
  cmsghdr* passed = CMSG_FIRSTHDR(&sent.header);
  passed->cmsg_level = SOL_SOCKET;
  passed->cmsg_type = SCM_RIGHTS;
  passed->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(passed), &message.socket, sizeof(int));
  for (;;) {
    // Without MSG_NOSIGNAL a closed other end could raise SIGPIPE instead of returning an error.
    const ssize_t bytes = sendmsg(channel, &sent.header, MSG_NOSIGNAL);
    if (bytes == static_cast<ssize_t>(sizeof sent.frame)) {
      return true;
    }
    if (bytes >= 0 || errno != EINTR) {
      return false;
    }
  }
}

std::optional<FrameSocket> ReceiveFrameSocket(int channel) {
  FrameMessage received;
  ssize_t bytes = 0;
  while ((bytes = recvmsg(channel, &received.header, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  const cmsghdr* passed = bytes > 0 ? CMSG_FIRSTHDR(&received.header) : nullptr;
  if (passed == nullptr || passed->cmsg_type != SCM_RIGHTS ||
      passed->cmsg_len != CMSG_LEN(sizeof(int))) {
    return std::nullopt;
  }
  FrameSocket message{received.frame, -1};
  std::memcpy(&message.socket, CMSG_DATA(passed), sizeof(int));
  // The kernel has already opened the descriptor in this process, so a message of the wrong size
  // must close it or leak it.
  if (bytes != static_cast<ssize_t>(sizeof received.frame)) {
    close(message.socket);
    return std::nullopt;
  }
  return message;
}

std::optional<std::string> PictureInAnswer(const std::string& answer) {
  // The header at the start of the answer or of a line, its size the rest's.
  for (std::size_t at = 0; at < answer.size();) {
    if (answer.compare(at, pictureHeader.size(), pictureHeader) == 0) {
      const std::size_t end = answer.find('\n', at);
      const std::size_t start = at + pictureHeader.size();
      if (end != std::string::npos) {
        std::optional<std::uint64_t> size =
            WholeNumber<std::uint64_t>(std::string_view(answer).substr(start, end - start));
        // An exact size tells the header from error text that happens to start alike, and refuses
        // a cut answer. In "warn\npicture 3\nabc" the header's line ends at 14 of 18 bytes,
        // leaving 3; with "c" lost, 2 remain and nothing is returned.
        if (size && *size == answer.size() - end - 1) {
          return answer.substr(end + 1);
        }
      }
    }
    const std::size_t next = answer.find('\n', at);
    if (next == std::string::npos) {
      break;
    }
    at = next + 1;
  }
  return std::nullopt;
}

std::string PictureAnswer(const std::string& png) {
  return std::string(pictureHeader) + std::to_string(png.size()) + "\n" + png;
}

}  // namespace sim::view
