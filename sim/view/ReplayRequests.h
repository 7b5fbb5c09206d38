// The messages between the viewer and a run's replay process: a frame number
// with a socket passed along (SCM_RIGHTS), one message on a SOCK_SEQPACKET
// socket. The viewer asks for a frame's picture with the socket to answer on;
// the answer is what the worker wrote on its standard error, then, when it drew
// the picture, "picture N\n" and the N bytes of its PNG file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim::view {

struct FrameSocket {
  std::uint64_t frame = 0;
  int socket = -1;  // the receiver's to close
};

// False, with errno, when the other end is gone or the message cannot be sent.
bool SendFrameSocket(int channel, const FrameSocket& message);
// Nothing once the other end has gone (or sent something else).
std::optional<FrameSocket> ReceiveFrameSocket(int channel);

// The picture in an answer, or nothing when the answer holds none whole.
std::optional<std::string> PictureInAnswer(const std::string& answer);
std::string PictureAnswer(const std::string& png);

}  // namespace sim::view
