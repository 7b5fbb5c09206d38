// A replay's output folder keeps no replay kit: the viewer draws its pictures
// from the trace. Where the trace holds the world's state they are the run's
// own (in a world without other characters, which the trace does not hold);
// a recording made in the game gets the overlay's draws on a plain backdrop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "sim/replay/ReplayRun.h"
#include "sim/run/ScenarioRun.h"
#include "sim/view/TracedPictures.h"
#include "sim/view/ViewedRun.h"
#include "sim/world/ScenarioFile.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// The overlay on at frame 5, the reticle up from 20, the ability's filter from 50.
constexpr std::string_view scenarioText = R"(
[run]
frames = 70

[[input]]
key = "F4"
frame = 5

[[input]]
key = "RIGHT_MOUSE"
frame = 20
frames = 20

[[input]]
key = "TAB"
frame = 50
)";

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TracedPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Scenario scenario = sim::ParseScenario(scenarioText, "traced.toml");
    sim::RunSettings run{.plugin = HALVENOR_PLUGIN_PATH,
                         .outDir = folder.path() / "run",
                         .frames = scenario.frames,
                         .pictureFrames = sim::PictureSet::Parse("10,30,60")};
    sim::RunScenario(scenario, run, [](std::uint64_t) {});
  }

  void Replay(const fs::path& recording, const fs::path& out) {
    sim::ReplaySettings replay{recording, HALVENOR_PLUGIN_PATH, out};
    ASSERT_FALSE(sim::ReplayRecording(replay, [](std::uint64_t, std::uint64_t) {}).divergence);
  }

  halvenor_test::TestFolder folder{"halvenor-traced-pictures"};
};

TEST_F(TracedPictures, AReplaysFolderShowsTheRunsOwnPictures) {
  Replay(folder.path() / "run" / "trace.jsonl", folder.path() / "replayed");
  sim::view::ViewedRun run = sim::view::OpenRun(folder.path() / "replayed");
  ASSERT_EQ(run.pictures, sim::view::PictureSource::TraceState);
  sim::view::TracedPictures pictures(run.textures);
  for (std::uint64_t frame : {10u, 30u, 60u}) {
    std::string number = std::to_string(frame);
    std::string name = std::string(5 - number.size(), '0') + number + ".png";
    std::string ran = FileBytes(folder.path() / "run" / "frames" / name);
    ASSERT_FALSE(ran.empty()) << name;
    EXPECT_TRUE(pictures.Picture(frame, sim::view::FrameLines(run, frame)) == ran) << name;
  }
}

TEST_F(TracedPictures, ARecordingShowsTheOverlaysDrawsOnAPlainBackdrop) {
  std::ifstream trace(folder.path() / "run" / "trace.jsonl");
  fs::path recording = folder.path() / "recording.jsonl";
  std::ofstream out(recording);
  out << R"({"event":"header","format":"halvenor-trace","version":"1.1","recorder":"1.0.0"})"
      << '\n';
  std::string line;
  std::getline(trace, line);
  while (std::getline(trace, line)) {
    if (line.find(R"("event":"frame")") == std::string::npos) {
      out << line << '\n';
    }
  }
  out.close();
  Replay(recording, folder.path() / "replayed");
  sim::view::ViewedRun run = sim::view::OpenRun(folder.path() / "replayed");
  ASSERT_EQ(run.pictures, sim::view::PictureSource::TraceDraws);
  std::string png =
      sim::view::TracedPictures(run.textures).Picture(30, sim::view::FrameLines(run, 30));
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                            static_cast<int>(png.size()), &width, &height, &channels, 3),
      stbi_image_free);
  ASSERT_TRUE(pixels);
  ASSERT_EQ(width, 1280);
  // The top corner, where the overlay draws nothing, is the backdrop's one colour;
  // the radar's frame at the bottom left is drawn over it.
  const stbi_uc* corner = pixels.get();
  EXPECT_EQ(corner[0], 72);
  EXPECT_EQ(corner[1], 76);
  EXPECT_EQ(corner[2], 84);
  std::size_t overBackdrop = 0;
  for (int p = 0; p < width * height; ++p) {
    const stbi_uc* pixel = pixels.get() + 3 * p;
    overBackdrop += pixel[0] != 72 || pixel[1] != 76 || pixel[2] != 84 ? 1 : 0;
  }
  EXPECT_GT(overBackdrop, 1000u);
}

}  // namespace
