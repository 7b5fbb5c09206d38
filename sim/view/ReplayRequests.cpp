#include "sim/view/ReplayRequests.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/trace/WholeNumber.h"

namespace sim::view {

namespace {

constexpr std::string_view pictureHeader = "picture ";

// Room for one descriptor in a message's control data.
union OneDescriptor {
  char bytes[CMSG_SPACE(sizeof(int))];
  cmsghdr align;
};

}  // namespace

bool SendFrameSocket(int channel, const FrameSocket& message) {
  std::uint64_t frame = message.frame;
  iovec data{&frame, sizeof frame};
  OneDescriptor control{};
  msghdr header{};
  header.msg_iov = &data;
  header.msg_iovlen = 1;
  header.msg_control = control.bytes;
  header.msg_controllen = sizeof control.bytes;
  cmsghdr* passed = CMSG_FIRSTHDR(&header);
  passed->cmsg_level = SOL_SOCKET;
  passed->cmsg_type = SCM_RIGHTS;
  passed->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(passed), &message.socket, sizeof(int));
  for (;;) {
    const ssize_t sent = sendmsg(channel, &header, MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(sizeof frame)) {
      return true;
    }
    if (sent >= 0 || errno != EINTR) {
      return false;
    }
  }
}

std::optional<FrameSocket> ReceiveFrameSocket(int channel) {
  std::uint64_t frame = 0;
  iovec data{&frame, sizeof frame};
  OneDescriptor control{};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control.bytes;
  message.msg_controllen = sizeof control.bytes;
  ssize_t got = 0;
  while ((got = recvmsg(channel, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  const cmsghdr* passed = got > 0 ? CMSG_FIRSTHDR(&message) : nullptr;
  if (passed == nullptr || passed->cmsg_type != SCM_RIGHTS ||
      passed->cmsg_len != CMSG_LEN(sizeof(int))) {
    return std::nullopt;
  }
  FrameSocket received{frame, -1};
  std::memcpy(&received.socket, CMSG_DATA(passed), sizeof(int));
  if (got != static_cast<ssize_t>(sizeof frame)) {
    close(received.socket);
    return std::nullopt;
  }
  return received;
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
