// The replay's answer: a picture is found only whole, after whatever the worker
// wrote on its standard error before it; a request passes its socket along.
#include "sim/view/ReplayRequests.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

TEST(ReplayAnswer, HoldsAPictureOnlyWhole) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture 3\nIHDR\n\0data";
  const std::string answer = sim::view::PictureAnswer(png);
  struct Case {
    const char* name;
    std::string answer;
    std::optional<std::string> picture;
  };
  const Case cases[] = {
      {"the picture alone", answer, png},
      {"after lines on standard error", "warning: one\nwarning: two\n" + answer, png},
      {"cut short", answer.substr(0, answer.size() - 1), std::nullopt},
      {"with bytes after it", answer + "halvenor-sim: crashed\n", std::nullopt},
      {"an error alone", "halvenor-sim: cannot load plug-in\n", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::view::PictureInAnswer(c.answer), c.picture) << c.name;
  }
}

TEST(FrameSocket, PassesTheFrameAndTheAnswersSocket) {
  int requests[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, requests), 0);
  int answer[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, answer), 0);
  ASSERT_TRUE(sim::view::SendFrameSocket(requests[0], {23999, answer[1]}));
  close(answer[1]);
  std::optional<sim::view::FrameSocket> got = sim::view::ReceiveFrameSocket(requests[1]);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->frame, 23999u);
  ASSERT_EQ(write(got->socket, "x", 1), 1) << "the passed socket reaches its other end";
  close(got->socket);
  char byte = 0;
  EXPECT_EQ(read(answer[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  close(requests[0]);
  EXPECT_FALSE(sim::view::ReceiveFrameSocket(requests[1])) << "the viewer has gone";
  close(requests[1]);
  close(answer[0]);
}

}  // namespace
