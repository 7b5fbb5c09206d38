// The viewer's timeline reads from the trace what timeline.png reads from the
// frame itself: the same meter, tint, flash and keys, frame by frame.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "sim/render/Timeline.h"
#include "sim/scripthook/NativeCatalogue.h"
#include "sim/trace/TraceLineCheck.h"
#include "sim/trace/TraceLines.h"
#include "sim/view/RunSeries.h"
#include "tests/render/PluginDraws.h"

namespace {

// The trace line of the plug-in's DRAW_RECT for a rectangle.
std::string RectLine(std::uint64_t frame, const sim::RectDraw& rect) {
  sim::NativeEvent call;
  call.frame = frame;
  call.hash = sim::HashNativeName("DRAW_RECT");
  call.info = sim::FindNative(call.hash);
  for (float value : {rect.x, rect.y, rect.width, rect.height}) {
    call.slots.push_back({std::bit_cast<std::uint32_t>(value), std::nullopt, {}});
  }
  for (std::int32_t value :
       {rect.colour.red, rect.colour.green, rect.colour.blue, rect.colour.alpha}) {
    call.slots.push_back({static_cast<std::uint32_t>(value), std::nullopt, {}});
  }
  return sim::TraceLine(call);
}

// The frame's lines as a run writes them: the key reads, the rectangles, the frame.
std::vector<std::string> TraceOf(const sim::FrameSnapshot& snapshot) {
  std::vector<std::string> lines;
  for (const sim::render::TrackedKey& key : sim::render::trackedKeys) {
    const bool down = std::find(snapshot.keysDown.begin(), snapshot.keysDown.end(), key.code) !=
                      snapshot.keysDown.end();
    lines.push_back(sim::TraceLine(
        sim::KeyEvent{snapshot.frame, key.code, static_cast<std::int16_t>(down ? -128 : 0)}));
  }
  for (const sim::Draw& draw : snapshot.draws) {
    if (const auto* rect = std::get_if<sim::RectDraw>(&draw)) {
      lines.push_back(RectLine(snapshot.frame, *rect));
    }
  }
  lines.push_back(sim::TraceLine(snapshot));
  return lines;
}

sim::FrameSnapshot Numbered(sim::FrameSnapshot snapshot, std::uint64_t frame) {
  snapshot.frame = frame;
  return snapshot;
}

sim::FrameSnapshot With(sim::FrameSnapshot snapshot, std::vector<sim::Draw> draws,
                        std::vector<int> keys = {}) {
  snapshot.draws.insert(snapshot.draws.end(), draws.begin(), draws.end());
  snapshot.keysDown = std::move(keys);
  return snapshot;
}

TEST(RunSeries, ReadsEachFrameAsTheTimelinePictureDoes) {
  sim::FrameSnapshot plain;
  plain.timeScale = 0.1f;
  plain.viewPosition = {1.0f, 2.0f, 7.25f};
  const std::vector<sim::FrameSnapshot> frames{
      plain,
      render_test::OverlayFrame(0, 150, 40, 37.5f, 30.0f),
      render_test::OverlayFrame(0, 150, 40, 0.0f, 30.0f),
      With(render_test::OverlayFrame(0, 150, 40, 60.0f, 30.0f),
           {render_test::Tint({0, 175, 100, 50}), render_test::Flash(128)}),
      With(plain, {render_test::Tint({40, 175, 160, 50})}, {0x72, 0x02}),
      With(plain, {render_test::Flash(255)}, {0x73, 0x09}),
  };
  sim::render::Timeline timeline;
  sim::view::RunSeries series;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const sim::FrameSnapshot frame = Numbered(frames[i], i);
    timeline.Add(frame);
    for (const std::string& line : TraceOf(frame)) {
      series.Add(sim::view::ReadEventHead(line, sim::CheckTraceLine(line)), line);
    }
  }
  ASSERT_EQ(series.Samples().size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const sim::render::TimelineSample& picture = timeline.Samples()[i];
    const sim::view::SeriesSample& read = series.Samples()[i];
    EXPECT_EQ(read.timeScale, picture.timeScale) << "frame " << i;
    EXPECT_EQ(read.viewHeight, picture.viewHeight) << "frame " << i;
    EXPECT_EQ(std::isnan(read.meter), !picture.meter.has_value()) << "frame " << i;
    if (picture.meter) {
      EXPECT_EQ(read.meter, *picture.meter) << "frame " << i;
    }
    EXPECT_EQ(read.tint, picture.tint) << "frame " << i;
    EXPECT_EQ(read.flashAlpha, picture.flashAlpha.value_or(-1)) << "frame " << i;
    EXPECT_EQ(read.keysDown, picture.keysHeld) << "frame " << i;
  }
}

// However long the run, the page gets at most the buckets it asked for, each
// holding the extremes of its frames.
TEST(RunSeries, BucketsKeepEachStretchsExtremes) {
  sim::view::RunSeries series;
  for (std::uint64_t frame = 0; frame < 10; ++frame) {
    sim::FrameSnapshot snapshot;
    snapshot.frame = frame;
    snapshot.viewPosition.z = static_cast<float>(frame);
    snapshot.timeScale = frame == 7 ? std::nanf("") : 1.0f;
    std::vector<sim::Draw> draws;
    if (frame == 4) {
      draws.push_back(render_test::Flash(90));
    }
    for (const std::string& line :
         TraceOf(With(snapshot, draws, frame == 9 ? std::vector{2} : std::vector<int>{}))) {
      series.Add(sim::view::ReadEventHead(line, sim::CheckTraceLine(line)), line);
    }
  }
  const nlohmann::json buckets = series.Bucketed({.firstFrame = 100, .buckets = 4});
  EXPECT_EQ(buckets["first"], 100);
  EXPECT_EQ(buckets["step"], 3);
  EXPECT_EQ(buckets["view_height"], nlohmann::json::parse("[[0,2],[3,5],[6,8],[9,9]]"));
  EXPECT_EQ(buckets["time_scale"], nlohmann::json::parse("[[1,1],[1,1],[1,1],[1,1]]"))
      << "a time scale that is not a number charts nothing";
  EXPECT_EQ(buckets["meter"], nlohmann::json::parse("[null,null,null,null]"));
  EXPECT_EQ(buckets["flash"], nlohmann::json::parse("[null,90,null,null]"));
  EXPECT_EQ(buckets["keys_down"], nlohmann::json::parse("[0,0,0,8]"));
  EXPECT_EQ(buckets["keys"], nlohmann::json::parse(R"(["F3","F4","TAB","RMB"])"));

  // A zoomed window buckets its own frames only, and one past the run is cut to it.
  const nlohmann::json zoomed =
      series.Bucketed({.firstFrame = 100, .from = 103, .to = 108, .buckets = 2});
  EXPECT_EQ(zoomed["first"], 103);
  EXPECT_EQ(zoomed["step"], 3);
  EXPECT_EQ(zoomed["view_height"], nlohmann::json::parse("[[3,5],[6,8]]"));
  const nlohmann::json past =
      series.Bucketed({.firstFrame = 100, .from = 108, .to = 500, .buckets = 10});
  EXPECT_EQ(past["first"], 108);
  EXPECT_EQ(past["view_height"], nlohmann::json::parse("[[8,8],[9,9]]"));
}

}  // namespace
