// The live session's server over the built plug-in: one player, the others
// watch; the player's keys, controls and changes reach the session and what
// is no key, control or value a scenario takes is refused; the viewer's rules
// hold (own routes only, the Host checked).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "sim/play/LiveSession.h"
#include "sim/play/PlayServer.h"
#include "tests/support/RawRequest.h"

namespace {

using ::testing::HasSubstr;

class PlayServer : public ::testing::Test {
 protected:
  // The server works on the session by reference, so session_ has to stay declared ahead of
  // server_: members are built in the order of their declaration.
  PlayServer() : session_(Start(), HALVENOR_PLUGIN_PATH), server_(session_) {
    // Port 0 lets the system pick a free port, which Bind returns. Binding before the threads
    // start means port_ is set before a test sends its first request.
    port_ = server_.Bind("127.0.0.1", 0);
    serving_ = std::thread([this] { server_.Serve(); });
    playing_ = std::thread([this] { session_.Play(); });
  }

  // Both loops have to end and be joined here, because destroying a thread that is still joinable
  // terminates the process.
  ~PlayServer() override {
    session_.Stop();
    playing_.join();
    server_.Stop();
    serving_.join();
  }

  static sim::Scenario Start() {
    sim::Scenario start;
    start.frameMs = 5.0f;
    return start;
  }

  // The Host names the bound address and port, as the server checks it. An empty token leaves the
  // X-Player header out, which is how a watching page asks.
  halvenor_test::RawAnswer Send(const std::string& method, const std::string& target,
                                const std::string& token = "") {
    return halvenor_test::SendRaw(port_, method, target, "127.0.0.1:" + std::to_string(port_),
                                  token.empty() ? "" : "X-Player: " + token + "\r\n");
  }

  // An answer without a token gives an empty string, so a refused join can be told from a granted
  // one; an answer that is not JSON throws and fails the test.
  std::string Join() {
    const nlohmann::json joined = nlohmann::json::parse(Send("POST", "/api/play/join").body);
    return joined.value("token", "");
  }

  sim::LiveSession session_;
  sim::PlayServer server_;
  int port_ = 0;
  std::thread serving_;
  std::thread playing_;
};

TEST_F(PlayServer, TheFirstPageToJoinPlaysAndTheNextWatches) {
  const std::string token = Join();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(Join(), "");
  const nlohmann::json watcher = nlohmann::json::parse(Send("GET", "/api/play/state").body);
  EXPECT_FALSE(watcher["player"]);
  const nlohmann::json player = nlohmann::json::parse(Send("GET", "/api/play/state", token).body);
  EXPECT_TRUE(player["player"]);

  const halvenor_test::RawAnswer refused = Send("POST", "/api/play/key?key=F4&down=1");
  EXPECT_EQ(refused.status, 403);
  EXPECT_THAT(refused.body, HasSubstr("watches"));
  // A wrong token is refused just as a missing one is.
  EXPECT_EQ(Send("POST", "/api/play/key?key=F4&down=1", "not-the-token").status, 403);
  EXPECT_EQ(Send("POST", "/api/play/control?action=stop").status, 403);
  EXPECT_FALSE(session_.State().stopped);
}

// The session is read right after each answer, so a control has to have taken effect by the time
// the server replies.
TEST_F(PlayServer, ThePlayersControlsReachTheSession) {
  const std::string token = Join();
  EXPECT_EQ(Send("POST", "/api/play/control?action=pause", token).status, 200);
  EXPECT_TRUE(session_.State().paused);
  EXPECT_EQ(Send("POST", "/api/play/control?action=clock&clock=2.5", token).status, 200);
  EXPECT_EQ(session_.State().clock, 2.5);
  EXPECT_EQ(Send("POST", "/api/play/control?action=stop", token).status, 200);
  EXPECT_TRUE(session_.State().stopped);
}

TEST_F(PlayServer, RefusesWhatNoScenarioCouldSay) {
  // With the player's token the requests get past the 403 for watchers, so a 400 is about the
  // value itself.
  const std::string token = Join();
  const struct {
    const char* target;
    const char* reason;
  } cases[] = {
      {"/api/play/key?key=F5&down=1", "key must be F3, F4, TAB or RIGHT_MOUSE"},
      {"/api/play/key?key=F4&down=yes", "down 0 or 1"},
      {"/api/play/key?key=F4", "down 0 or 1"},
      {"/api/play/control?action=rewind", "action must be"},
      {"/api/play/control?action=clock&clock=9", "0.1 to 8"},
      {"/api/play/control?action=clock&clock=0.05", "0.1 to 8"},
      {"/api/play/control?action=clock&clock=nan", "0.1 to 8"},
      {"/api/play/change?health=12abc", "health: not a value a scenario takes: 12abc"},
      {"/api/play/change?wanted=-1", "wanted: not a value"},
      {"/api/play/change?camera_pitch=91", "camera_pitch: not a value"},
      {"/api/play/change?in_car=yes", "in_car: not a value"},
      {"/api/play/change?health=99999999999", "health: not a value"},
      {"/api/play/change", "a change names at least one of"},
  };
  // The clock cases lie on both sides of the range, and nan needs its own: it compares false with
  // both limits, so a test for "below or above" alone would let it through.
  for (const auto& c : cases) {
    const halvenor_test::RawAnswer answer = Send("POST", c.target, token);
    EXPECT_EQ(answer.status, 400) << c.target;
    EXPECT_THAT(answer.body, HasSubstr(c.reason)) << c.target;
  }
  // Sent without a token: pictures are open to watchers, and a frame that is no number is still
  // refused.
  EXPECT_EQ(Send("GET", "/api/play/picture.png?after=soon").status, 400);
  // None of the refused clock values was kept.
  EXPECT_EQ(session_.State().clock, 1.0);
}

TEST_F(PlayServer, KeepsToTheViewersRules) {
  EXPECT_EQ(Send("GET", "/").status, 200);
  EXPECT_EQ(Send("GET", "/play.js").status, 200);
  for (const char* target : {"/../etc/passwd", "/%2e%2e/etc/passwd", "/api/play/nothing",
                             "/viewer.js", "//etc/passwd"}) {
    EXPECT_EQ(Send("GET", target).status, 404) << target;
  }
  // Send always names the right Host, so this goes through SendRaw; a route that exists still
  // answers 404 under a foreign name.
  const halvenor_test::RawAnswer elsewhere =
      halvenor_test::SendRaw(port_, "GET", "/api/play/state", "evil.example");
  EXPECT_EQ(elsewhere.status, 404);
  EXPECT_EQ(Send("GET", "/api/play/join").status, 404) << "joining is a POST";
}

TEST_F(PlayServer, ThePictureIsOfAFrameAfterTheOneAskedFor) {
  const halvenor_test::RawAnswer first = Send("GET", "/api/play/picture.png");
  ASSERT_EQ(first.status, 200);
  // A PNG file starts with one non-text byte and then these three letters.
  EXPECT_EQ(first.body.substr(1, 3), "PNG");
  const std::size_t at = first.head.find("X-Frame: ");
  ASSERT_NE(at, std::string::npos);
  // "X-Frame: " is nine characters long, and stoull stops at the end of the digits, so the rest of
  // the head does no harm.
  const std::uint64_t frame = std::stoull(first.head.substr(at + 9));
  const halvenor_test::RawAnswer next =
      Send("GET", "/api/play/picture.png?after=" + std::to_string(frame));
  ASSERT_EQ(next.status, 200);
  EXPECT_GT(std::stoull(next.head.substr(next.head.find("X-Frame: ") + 9)), frame);
}

}  // namespace
