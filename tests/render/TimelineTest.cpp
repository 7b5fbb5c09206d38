// What the timeline reads from a frame: the special meter from the plug-in's
// bar, the switch tint and the flash from full-screen rectangles, the keys held.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/render/Timeline.h"
#include "tests/render/PluginDraws.h"

namespace {

// One bit for each key in keysHeld, so Tab with the right button reads 4 | 8 = 12. The values must
// match those the timeline sets.
constexpr std::uint8_t f3 = 1;
constexpr std::uint8_t f4 = 2;
constexpr std::uint8_t tab = 4;
constexpr std::uint8_t rightButton = 8;

// An empty meter or flashAlpha means that the frame holds no such draw, which differs from a meter
// of 0.
struct ReadingCase {
  std::string name;
  sim::FrameSnapshot frame;
  std::optional<float> meter;
  bool tint;
  std::optional<int> flashAlpha;
  std::uint8_t keysHeld;
};

// Works on its own copy of the frame, and appends, so the added draws lie over the overlay.
sim::FrameSnapshot WithDraws(sim::FrameSnapshot frame, const std::vector<sim::Draw>& draws) {
  frame.draws.insert(frame.draws.end(), draws.begin(), draws.end());
  return frame;
}

sim::FrameSnapshot WithKeys(sim::FrameSnapshot frame, std::vector<int> keys) {
  frame.keysDown = std::move(keys);
  return frame;
}

sim::FrameSnapshot Overlay(float meter) {
  return render_test::OverlayFrame(0, 150, 40, meter, 30.0f);
}

// Must stand above readingCases: objects of one file are initialised in order, and the table
// copies this one.
const sim::FrameSnapshot noDraws;
// After two rises of the switch: red and blue have grown, alpha is unchanged.
const sim::Colour risenTint{40, 175, 160, 50};

// An empty meter still has its bar of no width in the list, hence 0 and not nullopt. Among the key
// codes, 0x72 and 0x73 are F3 and F4 and set their bits; 0x41 and 0x20 set none.
const ReadingCase readingCases[] = {
    {"MeterPartlyFull", Overlay(37.5f), 37.5f, false, std::nullopt, 0},
    // The background bar behind it, same colour at alpha 70, is not the meter.
    {"MeterEmpty", Overlay(0.0f), 0.0f, false, std::nullopt, 0},
    {"MeterFull", Overlay(100.0f), 100.0f, false, std::nullopt, 0},
    {"NoOverlayNoMeter", noDraws, std::nullopt, false, std::nullopt, 0},
    {"TintAndFlashOverTheOverlay",
     WithDraws(Overlay(60.0f), {render_test::Tint({0, 175, 100, 50}), render_test::Flash(128)}),
     60.0f, true, 128, 0},
    {"RisenTint", WithDraws(noDraws, {render_test::Tint(risenTint)}), std::nullopt, true,
     std::nullopt, 0},
    {"FlashAloneIsNoTint", WithDraws(noDraws, {render_test::Flash(255)}), std::nullopt, false, 255,
     0},
    {"KeysTheOverlayListensTo", WithKeys(noDraws, {0x09, 0x02}), std::nullopt, false, std::nullopt,
     tab | rightButton},
    {"OtherKeysIgnored", WithKeys(noDraws, {0x41, 0x72, 0x20, 0x73}), std::nullopt, false,
     std::nullopt, f3 | f4},
};

void PrintTo(const ReadingCase& c, std::ostream* out) {
  *out << c.name;
}

class Readings : public testing::TestWithParam<ReadingCase> {};

TEST_P(Readings, FromTheFrame) {
  const ReadingCase& c = GetParam();
  sim::render::Timeline timeline;
  timeline.Add(c.frame);
  // Asserted, not just expected, since front() of an empty vector is undefined.
  ASSERT_EQ(timeline.Samples().size(), 1u);
  const sim::render::TimelineSample& sample = timeline.Samples().front();
  ASSERT_EQ(sample.meter.has_value(), c.meter.has_value());
  if (c.meter) {
    // The meter comes back from a bar's width, 37.5 / 2460 = 0.01524, and so only nearly exact.
    EXPECT_NEAR(*sample.meter, *c.meter, 1e-3f);
  }
  EXPECT_EQ(sample.tint, c.tint);
  EXPECT_EQ(sample.flashAlpha, c.flashAlpha);
  EXPECT_EQ(sample.keysHeld, c.keysHeld);
}

INSTANTIATE_TEST_SUITE_P(Timeline, Readings, testing::ValuesIn(readingCases),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
