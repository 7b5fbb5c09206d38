// The viewer's server over a real run: its routes answer with the run's own
// lines and pictures, and everything else is refused: a target that could
// reach the file system gets 404, a bad frame or native 400.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "sim/run/ScenarioRun.h"
#include "sim/view/FramePictures.h"
#include "sim/view/ViewServer.h"
#include "sim/world/ScenarioFile.h"
#include "tests/support/RawRequest.h"
#include "tests/support/TestFolder.h"

namespace {

using ::testing::HasSubstr;

using Answer = halvenor_test::RawAnswer;

Answer Send(int port, const std::string& target, const std::string& host,
            const std::string& headers = "") {
  return halvenor_test::SendRaw(port, "GET", target, host, headers);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

constexpr std::uint64_t runFrames = 30;

// A short run of the built plug-in with its overlay on, made once for all the
// tests in a folder named after the process, and a server over it on a free port.
class ViewServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("halvenor-view-server-" + std::to_string(::getpid())));
    std::filesystem::remove_all(*folder_);
    std::filesystem::create_directories(*folder_);
    const std::filesystem::path scenarioFile = *folder_ / "scenario.toml";
    std::ofstream(scenarioFile) << "[run]\nframes = 30\n[[input]]\nkey = \"F4\"\nframe = 5\n"
                                   "[[character]]\nposition = [0.0, 12.0, 1.0]\n";
    sim::RunSettings settings{HALVENOR_PLUGIN_PATH,         Run(), runFrames, true, true,
                              sim::PictureSet::EveryKth(10)};
    settings.scenarioFile = scenarioFile;
    sim::RunScenario(sim::LoadScenario(scenarioFile), settings, [](std::uint64_t) {});
    std::vector<sim::view::ViewedRun> runs;
    runs.push_back(sim::view::OpenRun(Run()));
    server_ = new sim::view::ViewServer(std::move(runs), std::nullopt, HALVENOR_SIM_PATH);
    port_ = server_->Bind("127.0.0.1", 0);
    serving_ = new std::thread([] { server_->Serve(); });
  }

  static void TearDownTestSuite() {
    server_->Stop();
    serving_->join();
    delete serving_;
    delete server_;
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }

  static std::filesystem::path Run() { return *folder_ / "run"; }

  static Answer Get(const std::string& target, const std::string& host = "") {
    return Send(port_, target, host.empty() ? "127.0.0.1:" + std::to_string(port_) : host);
  }

  static nlohmann::json GetJson(const std::string& target) {
    const Answer answer = Get(target);
    EXPECT_EQ(answer.status, 200) << target << ": " << answer.body;
    return nlohmann::json::parse(answer.body, nullptr, false);
  }

  static std::vector<std::string> TraceLinesOf(std::uint64_t frame) {
    std::vector<std::string> lines;
    std::ifstream in(Run() / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
      if (nlohmann::json::parse(line).value("frame", ~std::uint64_t{0}) == frame) {
        lines.push_back(line);
      }
    }
    return lines;
  }

  static inline std::filesystem::path* folder_ = nullptr;
  static inline sim::view::ViewServer* server_ = nullptr;
  static inline std::thread* serving_ = nullptr;
  static inline int port_ = 0;
};

TEST_F(ViewServer, ServesThePageBuiltIn) {
  for (const char* target : {"/", "/viewer.js", "/viewer.css", "/state.js", "/align.js",
                             "/events.js", "/timeline.js", "/pictures.js"}) {
    EXPECT_EQ(Get(target).status, 200) << target;
  }
  EXPECT_THAT(Get("/").body, HasSubstr("<script type=\"module\" src=\"/viewer.js\""));
}

// On loopback compressing costs far more time than it saves: a browser that
// offers brotli or gzip gets the bytes as they are.
TEST_F(ViewServer, AnswersGoUncompressedWhateverTheBrowserOffers) {
  for (const char* target : {"/api/runs/0/frames/12/events", "/viewer.js", "/api/runs"}) {
    const Answer answer = Send(port_, target, "127.0.0.1:" + std::to_string(port_),
                               "Accept-Encoding: gzip, deflate, br\r\n");
    EXPECT_EQ(answer.status, 200) << target;
    EXPECT_THAT(answer.head, ::testing::Not(HasSubstr("Content-Encoding"))) << target;
  }
  EXPECT_FALSE(nlohmann::json::parse(Get("/api/runs/0/frames/12/events").body, nullptr, false)
                   .is_discarded());
}

// The timeline zooms: the page asks for a window of frames and a bucket count.
TEST_F(ViewServer, TimelineBucketsTheWindowAskedFor) {
  const nlohmann::json whole = GetJson("/api/runs/0/timeline");
  EXPECT_EQ(whole["first"], 0);
  EXPECT_EQ(whole["step"], 1);
  EXPECT_EQ(whole["health"].size(), runFrames);
  EXPECT_EQ(whole["health"][0], nlohmann::json::parse("[200,200]"));
  EXPECT_EQ(whole["overlay"][4], 0) << "the overlay comes on at frame 5";
  EXPECT_EQ(whole["overlay"][5], 1);
  const nlohmann::json zoomed = GetJson("/api/runs/0/timeline?from=10&to=19&buckets=5");
  EXPECT_EQ(zoomed["first"], 10);
  EXPECT_EQ(zoomed["step"], 2);
  EXPECT_EQ(zoomed["time_scale"].size(), 5u);
}

// Lanes the user adds: any field of the frame's state, any argument of a native.
TEST_F(ViewServer, LanesReadAnyFrameFieldOrNativeArgument) {
  const nlohmann::json health = GetJson("/api/runs/0/lane?path=player.health&buckets=30");
  EXPECT_EQ(health["values"][29], nlohmann::json::parse("[200,200]"));
  const nlohmann::json height = GetJson("/api/runs/0/lane?path=view.position%5B2%5D");
  EXPECT_EQ(height["values"].size(), runFrames);
  EXPECT_TRUE(height["values"][0].is_array());
  // DRAW_RECT draws from frame 5, when the overlay comes on: several bars a frame.
  const nlohmann::json width = GetJson("/api/runs/0/lane?path=draw_rect%20args%5B2%5D");
  EXPECT_TRUE(width["values"][4].is_null());
  ASSERT_TRUE(width["values"][5].is_array());
  EXPECT_LT(width["values"][5][0].get<float>(), width["values"][5][1].get<float>());
  const nlohmann::json out = GetJson("/api/runs/0/lane?path=GET_CHAR_HEALTH%20args%5B1%5D");
  EXPECT_EQ(out["values"][7], nlohmann::json::parse("[200,200]")) << "an out-argument's value";
}

TEST_F(ViewServer, MarksTheBucketsWhereANativeIsCalled) {
  const nlohmann::json marks =
      GetJson("/api/runs/0/marks?natives=HIDE_HUD_AND_RADAR_THIS_FRAME,SET_TIME_SCALE&from=3&to=8");
  EXPECT_EQ(marks["first"], 3);
  EXPECT_EQ(marks["values"], nlohmann::json::parse("[0,0,1,1,1,1]"));
}

// What the run tells of the handles it handed out, for the record of a call.
TEST_F(ViewServer, SaysWhatEachHandleIs) {
  const nlohmann::json handles = GetJson("/api/runs/0/handles");
  EXPECT_EQ(handles["4096"], "player character: GET_PLAYER_CHAR, frame 0");
  const bool namesTheRadarTexture =
      std::any_of(handles.begin(), handles.end(), [](const auto& what) {
        return what.template get<std::string>().starts_with(
            "texture RADAR_LEVEL: GET_TEXTURE, frame 5");
      });
  EXPECT_TRUE(namesTheRadarTexture) << handles.dump();
}

TEST_F(ViewServer, AFramesEventsAreTheTracesLinesOfThatFrame) {
  for (std::uint64_t frame : {std::uint64_t{0}, std::uint64_t{12}, runFrames - 1}) {
    const Answer answer = Get("/api/runs/0/frames/" + std::to_string(frame) + "/events");
    ASSERT_EQ(answer.status, 200) << answer.body;
    const nlohmann::json events = nlohmann::json::parse(answer.body);
    EXPECT_EQ(events["frame"], frame);
    EXPECT_EQ(events["lines"].get<std::vector<std::string>>(), TraceLinesOf(frame))
        << "frame " << frame;
  }
}

// The picture is drawn again from the run's kept plug-in and scenario.
TEST_F(ViewServer, AFramesPictureIsTheBytesTheRunWroteForIt) {
  for (const char* frame : {"00000", "00020"}) {
    const Answer answer =
        Get("/api/runs/0/frames/" + std::to_string(std::stoi(frame)) + "/picture.png");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_TRUE(answer.body == ReadFile(Run() / "frames" / (std::string(frame) + ".png")))
        << "frame " << frame;
  }
}

TEST_F(ViewServer, FindsTheNextAndPreviousCallOfANative) {
  // The overlay comes on at frame 5 and hides the game's HUD from then on.
  EXPECT_EQ(
      Get("/api/runs/0/calls?native=HIDE_HUD_AND_RADAR_THIS_FRAME&from=0&direction=next").body,
      R"({"frame":5})");
  EXPECT_EQ(
      Get("/api/runs/0/calls?native=HIDE_HUD_AND_RADAR_THIS_FRAME&from=5&direction=previous").body,
      R"({"frame":null})");
  // Native names are told in any case, as by diff --only.
  EXPECT_EQ(
      Get("/api/runs/0/calls?native=hide_hud_and_radar_this_frame&from=0&direction=next").body,
      R"({"frame":5})");
}

TEST_F(ViewServer, TargetsThatCouldReachFilesAreNotFound) {
  const char* targets[] = {
      "/../../../etc/passwd",
      "/%2e%2e/%2e%2e/etc/passwd",
      "/api/runs/0/frames/..%2F..%2F..%2Fetc%2Fpasswd/events",
      "/api/runs/0/frames/%2E%2E/events",
      "/api/runs/0/frames/1%2fevents",
      "/api/runs/0/frames/%31/events",
      "//etc/passwd",
      "/etc/passwd",
      "/trace.jsonl",
      "/replay/plugin.so",
      "/api/runs/0/../../trace.jsonl",
      "http://127.0.0.1/etc/passwd",
      "/api/runs/..\\..\\trace.jsonl",
      "/api/runs/1/timeline",
      "/api/runs/-1/timeline",
      "/api/runs/0/frames/3/picture.png/..",
  };
  for (const char* target : targets) {
    const Answer answer = Get(target);
    EXPECT_EQ(answer.status, 404) << target << ": " << answer.body;
    EXPECT_THAT(answer.body, ::testing::Not(HasSubstr("root:"))) << target;
  }
}

// A page of another site whose name resolves to 127.0.0.1 asks with its own host name.
TEST_F(ViewServer, RequestsForAnotherHostNameAreNotFound) {
  EXPECT_EQ(Get("/api/runs", "attacker.example:" + std::to_string(port_)).status, 404);
  EXPECT_EQ(Get("/api/runs", "localhost:" + std::to_string(port_)).status, 200);
}

TEST_F(ViewServer, BadFramesAndNativesGetAShortReason) {
  struct Case {
    std::string target;
    std::string reason;
  };
  const std::string frames = "frame must be a number from 0 to 29";
  const std::string natives = "native must be the name of one the simulator knows";
  const Case cases[] = {
      {"/api/runs/0/frames/abc/events", frames},
      {"/api/runs/0/frames/30/events", frames},
      {"/api/runs/0/frames/99999999999999999999999/events", frames},
      {"/api/runs/0/frames/-1/events", frames},
      {"/api/runs/0/frames/1.5/picture.png", frames},
      {"/api/runs/0/frames/30/picture.png", frames},
      {"/api/runs/0/calls?native=DRAW_RECT&from=x&direction=next", frames},
      {"/api/runs/0/calls?native=DRAW_RECT&direction=next", frames},
      {"/api/runs/0/calls?native=DRAW_RECTANGLE&from=0&direction=next", natives},
      {"/api/runs/0/calls?native=DRAW_RECT%00&from=0&direction=next", natives},
      {"/api/runs/0/calls?from=0&direction=next", natives},
      {"/api/runs/0/calls?native=DRAW_RECT&from=0&direction=sideways",
       "direction must be next or previous"},
      {"/api/runs/0/timeline?from=x", "from must be a frame number"},
      {"/api/runs/0/timeline?to=-3", "to must be a frame number"},
      {"/api/runs/0/timeline?buckets=0", "buckets must be a number from 1 to 4000"},
      {"/api/runs/0/timeline?buckets=4001", "buckets must be a number from 1 to 4000"},
      {"/api/runs/0/marks?natives=DRAW_RECT,NOPE",
       "natives must be names of natives the simulator knows, apart by commas"},
      {"/api/runs/0/lane?path=NOPE%20args%5B0%5D", "no native is named NOPE"},
      {"/api/runs/0/lane?path=player..health",
       "a lane is a field of the frame's state (player.health, view.position[2]) or a native's "
       "argument (DRAW_RECT args[2])"},
      {"/api/runs/0/lane?path=DRAW_RECT%20slots",
       "a lane is a field of the frame's state (player.health, view.position[2]) or a native's "
       "argument (DRAW_RECT args[2])"},
  };
  for (const Case& c : cases) {
    const Answer answer = Get(c.target);
    EXPECT_EQ(answer.status, 400) << c.target;
    EXPECT_EQ(answer.body, c.reason + "\n") << c.target;
  }
}

// Pictures drawn on from the replay's checkpoints, which a run of 320 frames
// has every 100 frames: the last frame asked for first, before its checkpoint
// can have been made, then frames on both sides of each checkpoint.
TEST(FramePictures, PicturesFromCheckpointsAreTheRunsOwn) {
  const halvenor_test::TestFolder testFolder{"halvenor-view-checkpoints"};
  const std::filesystem::path& folder = testFolder.path();
  std::filesystem::create_directories(folder);
  const std::filesystem::path scenarioFile = folder / "scenario.toml";
  std::ofstream(scenarioFile) << "[run]\nframes = 320\n[[input]]\nkey = \"F4\"\nframe = 5\n"
                                 "[camera]\nheading_rate = 3.0\n"
                                 "[[character]]\nposition = [0.0, 12.0, 1.0]\n";
  const std::filesystem::path run = folder / "run";
  sim::RunSettings settings{
      HALVENOR_PLUGIN_PATH, run, 320, true, true, sim::PictureSet::Parse("319,99-101,199-200,300")};
  settings.scenarioFile = scenarioFile;
  sim::RunScenario(sim::LoadScenario(scenarioFile), settings, [](std::uint64_t) {});
  const std::filesystem::path scratch = folder / "scratch";
  std::filesystem::create_directories(scratch);
  sim::view::ReplayQueue queue;
  sim::view::FramePictures pictures(HALVENOR_SIM_PATH, sim::ReadReplayKit(run), scratch, queue);
  for (const char* frame : {"00319", "00099", "00100", "00101", "00199", "00200", "00300"}) {
    EXPECT_TRUE(pictures.Picture(std::stoull(frame)) ==
                ReadFile(run / "frames" / (std::string(frame) + ".png")))
        << "frame " << frame;
  }
}

// A run whose kept plug-in cannot be loaded: the picture's refusal is the replay's own words.
TEST(FramePictures, AReplayThatFailsSaysWhy) {
  const halvenor_test::TestFolder testFolder{"halvenor-view-replay"};
  const std::filesystem::path& folder = testFolder.path();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "scenario.toml") << "[run]\nframes = 3\n";
  std::ofstream(folder / "plugin.so") << "no shared object";
  sim::view::ReplayQueue queue;
  sim::view::FramePictures pictures(
      HALVENOR_SIM_PATH, {folder / "scenario.toml", folder / "plugin.so", 3}, folder, queue);
  try {
    pictures.Picture(2);
    ADD_FAILURE() << "a picture from a plug-in that is none";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr("replaying frame 2 failed: "));
    EXPECT_THAT(error.what(), HasSubstr("halvenor-sim: "));
    EXPECT_THAT(error.what(), HasSubstr((folder / "plugin.so").string()));
  }
}

}  // namespace
