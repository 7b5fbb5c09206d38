/*
 * Collects one small sample per frame and draws them as a chart over a shared frame axis. Add
 * reduces a snapshot to the values that are plotted. Render stacks the three line panels and the
 * lanes, each placed from the one above, and lets a Chart draw them. Chart turns frames into x and
 * Panel turns values into y, so a change at one frame lines up from top to bottom.
 */
#include "sim/render/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "sim/render/DrawReadings.h"
#include "sim/render/Text.h"

namespace sim::render {

namespace {

// The margin to the left holds the tick labels and lane names, which end 8 pixels short of the
// plot.
constexpr float plotLeft = 112.0f;
constexpr float plotRight = timelineWidth - 24.0f;
constexpr float panelHeight = 120.0f;
constexpr float panelGap = 30.0f;  // holds the title of the panel below
constexpr float firstPanelTop = 66.0f;
constexpr float laneHeight = 20.0f;
constexpr float lineHalfWidth = 1.1f;

const Rgb paper{255, 255, 255};
const Paint panelGround{{245, 246, 249}, 1.0f};
const Paint frameInk{{150, 154, 162}, 1.0f};
const Paint gridInk{{222, 225, 230}, 1.0f};
const Paint ink{{40, 42, 48}, 1.0f};
const Paint softInk{{100, 104, 112}, 1.0f};
const Paint timeScaleInk{{40, 90, 200}, 1.0f};
const Paint meterInk{{196, 160, 20}, 1.0f};
const Paint heightInk{{200, 60, 60}, 1.0f};
const Rgb tintColour{0, 175, 100};
const Rgb flashColour{245, 150, 20};

// The place of a line panel and the range of its axis. Y puts low on the bottom edge and high on
// the top one, as canvas y grows downwards: with top 66, height 120 and a range of 0 to 1.05, 0
// lands at 186 and 1.05 at 66. high must be above low, or Y divides by zero.
struct Panel {
  float top;
  float height;
  float low;
  float high;
  double tickStep;
  float Y(float value) const { return top + height - (value - low) / (high - low) * height; }
};

std::string Number(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A round step (1, 2 or 5 times a power of ten) giving about `count` intervals.
double NiceStep(double span, int count) {
  // The floor keeps raw above zero, without which the first loop below would have no power of ten
  // to stop at.
  const double raw = std::max(span / count, 1e-9);
  // An infinite raw would keep the second loop running for ever. NaN leaves here too.
  if (!std::isfinite(raw)) {
    return raw;
  }
  // The largest power of ten at most raw, by steps: the same on every runtime.
  double power = 1.0;
  while (power > raw) {
    power /= 10.0;
  }
  while (power * 10.0 <= raw) {
    power *= 10.0;
  }
  // At this point raw is at least power and, rounding aside, below ten times it. A span of 1800 in
  // 10 parts gives raw 180 and power 100, so the step is 200.
  for (double factor : {1.0, 2.0, 5.0}) {
    if (raw <= factor * power) {
      return factor * power;
    }
  }
  // Reached when raw is above five times power: 73 with power 10 gives 100.
  return 10.0 * power;
}

// Calls each with every multiple of step from low to high, counted in whole
// steps: adding a step to a value far larger than it leaves the value as it was.
template <typename Each>
void ForEachMultiple(double low, double high, double step, Each each) {
  // Bounds the work when the step is tiny against the range.
  constexpr int maxTicks = 1000;
  const double first = std::ceil(low / step);
  for (int i = 0; i < maxTicks; ++i) {
    const double tick = (first + i) * step;
    // The small allowance keeps a last tick that rounding put just above high. Negated so that a
    // NaN tick ends the loop as well.
    if (!(tick <= high + 1e-9)) {
      return;
    }
    each(tick);
  }
}

// The fewest decimals that show every multiple of the step exactly.
int DecimalsFor(double step) {
  int decimals = 0;
  // Multiplies by ten until the step is whole: 0.25, 2.5, 25 gives 2 decimals, and 50 gives 0. The
  // tolerance absorbs rounding, and 6 decimals is the limit.
  for (double scaled = step; decimals < 6 && std::abs(scaled - std::round(scaled)) > 1e-6;
       scaled *= 10.0) {
    ++decimals;
  }
  return decimals;
}

void DrawSegment(Canvas& canvas, float x0, float y0, float x1, float y1, const Paint& paint) {
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float lengthSquared = dx * dx + dy * dy;
  // The box to search is widened by the line's half width and a pixel, since the line spreads to
  // both sides of its end points.
  const float reach = lineHalfWidth + 1.0f;
  canvas.FillShape(
      {std::min(x0, x1) - reach, std::min(y0, y1) - reach, std::max(x0, x1) + reach,
       std::max(y0, y1) + reach},
      paint,
      [&](float px, float py) {
        // How far along the segment the point nearest to (px, py) lies. Holding it to 0..1 rounds
        // the ends, so joined segments leave no notch at a bend. Where both ends are the same
        // point it is 0 and a dot is drawn.
        const float t =
            lengthSquared > 0.0f
                ? std::clamp(((px - x0) * dx + (py - y0) * dy) / lengthSquared, 0.0f, 1.0f)
                : 0.0f;
        const float offX = px - (x0 + t * dx);
        const float offY = py - (y0 + t * dy);
        return offX * offX + offY * offY <= lineHalfWidth * lineHalfWidth;
      },
      3);
}

bool SamePaint(const Paint& a, const Paint& b) {
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue &&
         a.opacity == b.opacity;
}

void DrawRightAligned(Canvas& canvas, float right, float y, const std::string& text, float scale,
                      const Paint& paint) {
  DrawText(canvas, right - TextWidth(text, scale), y, text, scale, paint);
}

// Draws the parts of the timeline on one canvas. It keeps references to the canvas and the
// samples, so both must outlive it, and it expects the samples in frame order, as it takes its
// range from the first and the last. That range is at least one frame long, even with one sample
// or none, so X never divides by zero.
class Chart {
 public:
  Chart(Canvas& canvas, const std::vector<TimelineSample>& samples)
      : canvas_(canvas),
        samples_(samples),
        first_(samples.empty() ? 0 : samples.front().frame),
        last_(samples.empty() ? 1 : std::max(samples.back().frame, first_ + 1)) {}

  // The frame must not lie before first_, as the unsigned subtraction would wrap. The ratio is
  // taken in double, since float cannot hold every whole number above 16777216.
  float X(std::uint64_t frame) const {
    return plotLeft + static_cast<float>(static_cast<double>(frame - first_) /
                                         static_cast<double>(last_ - first_)) *
                          (plotRight - plotLeft);
  }

  void Title() {
    std::string title = "Run of " + std::to_string(samples_.size()) + " frames";
    if (!samples_.empty() && samples_.front().frame > 0) {
      // A window of a run (--from): its frames are not the whole run.
      title = "Frames " + std::to_string(samples_.front().frame) + " to " +
              std::to_string(samples_.back().frame) + " of the run";
    } else if (!samples_.empty()) {
      title += " (" + std::to_string(samples_.front().frame) + " to " +
               std::to_string(samples_.back().frame) + ")";
    }
    DrawText(canvas_, 0.5f * (timelineWidth - TextWidth(title, 2.2f)), 12.0f, title, 2.2f, ink);
  }

  void LinePanel(const Panel& panel, const char* name, const Paint& line,
                 const std::function<std::optional<float>(const TimelineSample&)>& value) {
    // Ground first, then grid, outline and title, and the values last, so that the line lies over
    // the grid.
    canvas_.FillBox({plotLeft, panel.top, plotRight, panel.top + panel.height}, panelGround);
    const int decimals = DecimalsFor(panel.tickStep);
    ForEachMultiple(panel.low, panel.high, panel.tickStep, [&](double tick) {
      const float y = panel.Y(static_cast<float>(tick));
      canvas_.FillBox({plotLeft, y - 0.5f, plotRight, y + 0.5f}, gridInk);
      DrawRightAligned(canvas_, plotLeft - 8.0f, y - 5.0f, Number(tick, decimals), 1.5f, softInk);
    });
    FrameTicks(panel.top, panel.top + panel.height);
    Outline(panel.top, panel.top + panel.height);
    DrawText(canvas_, plotLeft, panel.top - 18.0f, name, 1.8f, line);
    // The last point drawn, or nothing at the start and after a sample without a value. The reset
    // leaves a gap there instead of a line across it.
    std::optional<std::pair<float, float>> previous;
    for (const TimelineSample& sample : samples_) {
      const std::optional<float> v = value(sample);
      if (!v) {
        previous.reset();
        continue;
      }
      const float x = X(sample.frame);
      // Values beyond the axis run along the panel's edge: a time scale of 2 is drawn at 1.05.
      const float y = panel.Y(std::clamp(*v, panel.low, panel.high));
      // With no previous point the segment starts and ends at this one, so a lone value still
      // shows as a dot.
      const auto [px, py] = previous.value_or(std::pair{x, y});
      DrawSegment(canvas_, px, py, x, y, line);
      previous = std::pair{x, y};
    }
  }

  void Lanes(float top) {
    // One lane each for tint and flash, then one per tracked key.
    const float bottom = top + laneHeight * static_cast<float>(2 + std::size(trackedKeys));
    canvas_.FillBox({plotLeft, top, plotRight, bottom}, panelGround);
    for (float y = top + laneHeight; y < bottom; y += laneHeight) {
      canvas_.FillBox({plotLeft, y - 0.5f, plotRight, y + 0.5f}, gridInk);
    }
    FrameTicks(top, bottom);
    float y = top;
    Lane(y, "tint", [](const TimelineSample& s) {
      // Zero opacity marks a stretch with nothing to show; Lane handles it like any other paint.
      return s.tint ? Paint{tintColour, 0.85f} : Paint{{}, 0.0f};
    });
    y += laneHeight;
    Lane(y, "flash", [](const TimelineSample& s) {
      // Starts at a quarter so that even a flash with alpha 0 can be seen in the lane: 51 gives
      // 0.4 and 255 gives 1.
      return s.flashAlpha
                 ? Paint{flashColour, 0.25f + 0.75f * static_cast<float>(*s.flashAlpha) / 255.0f}
                 : Paint{{}, 0.0f};
    });
    for (std::size_t k = 0; k < std::size(trackedKeys); ++k) {
      y += laneHeight;
      // Bit k belongs to trackedKeys[k], the same numbering that Timeline::Add uses. One byte has
      // room for eight keys.
      const std::uint8_t bit = static_cast<std::uint8_t>(1u << k);
      Lane(y, trackedKeys[k].name, [bit, k](const TimelineSample& s) {
        return (s.keysHeld & bit) != 0 ? Paint{trackedKeys[k].colour, 0.3f} : Paint{{}, 0.0f};
      });
      // After the lane, so that the solid mark lies on top of the pale bar for the time the key is
      // held.
      Presses(y, k);
    }
    Outline(top, bottom);
    AxisLabels(bottom);
  }

  // A thin line through every panel at each press, so causes line up with effects.
  void PressLines(float top, float bottom) {
    ForEachPress([&](std::size_t k, float x) {
      canvas_.FillBox({x - 0.5f, top, x + 0.5f, bottom}, {trackedKeys[k].colour, 0.45f});
    });
  }

 private:
  // Consecutive frames of the same paint make one box: boxes that overlap or
  // meet inside a pixel would otherwise stripe a steady stretch.
  void Lane(float top, const char* name,
            const std::function<Paint(const TimelineSample&)>& paintOf) {
    DrawRightAligned(canvas_, plotLeft - 8.0f, top + 4.0f, name, 1.6f, ink);
    std::size_t start = 0;
    while (start < samples_.size()) {
      const Paint paint = paintOf(samples_[start]);
      std::size_t end = start + 1;
      // A jump in frame numbers also ends the box, so frames without a sample are not painted
      // over.
      while (end < samples_.size() && samples_[end].frame == samples_[end - 1].frame + 1 &&
             SamePaint(paintOf(samples_[end]), paint)) {
        ++end;
      }
      const float left = X(samples_[start].frame);
      // The box ends where the frame after it begins, and is at least a pixel wide so that a
      // single frame stays visible in a long run.
      const float right = std::max(X(samples_[end - 1].frame + 1), left + 1.0f);
      canvas_.FillBox({left, top + 2.0f, right, top + laneHeight - 2.0f}, paint);
      start = end;
    }
  }

  void Presses(float top, std::size_t k) {
    ForEachPress([&](std::size_t key, float x) {
      if (key == k) {
        canvas_.FillBox({x - 1.5f, top + 1.0f, x + 1.5f, top + laneHeight - 1.0f},
                        {trackedKeys[k].colour, 1.0f});
      }
    });
  }

  // A press is a frame in which the key is held and was not held in the frame before.
  template <typename Mark>
  void ForEachPress(Mark mark) {
    // Starting from no keys counts one already held in the first sample as pressed there. A key
    // held in samples 5, 6 and 9 but not in 7 and 8 gives presses at 5 and 9.
    std::uint8_t before = 0;
    for (const TimelineSample& sample : samples_) {
      for (std::size_t k = 0; k < std::size(trackedKeys); ++k) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << k);
        if ((sample.keysHeld & bit) != 0 && (before & bit) == 0) {
          mark(k, X(sample.frame));
        }
      }
      before = sample.keysHeld;
    }
  }

  // Ticks fall on multiples of this step, not on the first frame: frames 250 to 850 give a step of
  // 100 and ticks from 300 to 800.
  double FrameStep() const { return NiceStep(static_cast<double>(last_ - first_), 10); }

  template <typename Each>
  void ForEachFrameTick(Each each) const {
    ForEachMultiple(static_cast<double>(first_), static_cast<double>(last_), FrameStep(),
                    [&](double tick) { each(static_cast<std::uint64_t>(tick)); });
  }

  void FrameTicks(float top, float bottom) {
    ForEachFrameTick([&](std::uint64_t frame) {
      const float x = X(frame);
      canvas_.FillBox({x - 0.5f, top, x + 0.5f, bottom}, gridInk);
    });
  }

  void Outline(float top, float bottom) {
    // The four sides lie just outside the plot, so they cover none of its pixels.
    canvas_.FillBox({plotLeft - 1.0f, top - 1.0f, plotRight + 1.0f, top}, frameInk);
    canvas_.FillBox({plotLeft - 1.0f, bottom, plotRight + 1.0f, bottom + 1.0f}, frameInk);
    canvas_.FillBox({plotLeft - 1.0f, top, plotLeft, bottom}, frameInk);
    canvas_.FillBox({plotRight, top, plotRight + 1.0f, bottom}, frameInk);
  }

  void AxisLabels(float axis) {
    ForEachFrameTick([&](std::uint64_t frame) {
      const float x = X(frame);
      canvas_.FillBox({x - 0.5f, axis, x + 0.5f, axis + 6.0f}, frameInk);
      const std::string label = std::to_string(frame);
      DrawText(canvas_, x - 0.5f * TextWidth(label, 1.5f), axis + 10.0f, label, 1.5f, softInk);
    });
    const char* name = "frame";
    DrawText(canvas_, 0.5f * (plotLeft + plotRight) - 0.5f * TextWidth(name, 1.8f), axis + 30.0f,
             name, 1.8f, ink);
  }

  Canvas& canvas_;
  const std::vector<TimelineSample>& samples_;
  // Must stay declared before last_, whose initialiser reads it: members are set up in the order
  // of their declaration.
  std::uint64_t first_;
  std::uint64_t last_;
};

// Fits the axis to the heights seen, widened to whole steps. Heights from 31.2 to 33 span 1.8,
// which gives a step of 0.5 and an axis from 31 to 33.
Panel HeightPanel(const std::vector<TimelineSample>& samples, float top) {
  float low = samples.empty() ? 0.0f : samples.front().viewHeight;
  float high = low;
  for (const TimelineSample& sample : samples) {
    low = std::min(low, sample.viewHeight);
    high = std::max(high, sample.viewHeight);
  }
  // A span of at least 1 keeps tiny movements of the view from filling the whole panel.
  const double step = NiceStep(std::max(1.0f, high - low), 4);
  low = static_cast<float>(std::floor(low / step) * step);
  // At least one step above low: a steady height of 31 would otherwise give an axis from 31 to 31
  // and a division by zero in Panel::Y.
  high = static_cast<float>(std::max(std::ceil(high / step) * step, low + step));
  return {top, panelHeight, low, high, step};
}

Panel MeterPanel(const std::vector<TimelineSample>& samples, float top) {
  float high = 100.0f;
  for (const TimelineSample& sample : samples) {
    // A sample without a meter counts as 0 here and so never raises the axis.
    high = std::max(high, sample.meter.value_or(0.0f));
  }
  // The axis reaches 100 at least and otherwise the next multiple of 25: a highest reading of 130
  // gives 150.
  return {top, panelHeight, 0.0f, static_cast<float>(std::ceil(high / 25.0) * 25.0), 25.0};
}

}  // namespace

void Timeline::Add(const FrameSnapshot& snapshot) {
  TimelineSample sample;
  sample.frame = snapshot.frame;
  sample.timeScale = snapshot.timeScale;
  // Empty while no meter is shown, which LinePanel turns into a gap, unlike a reading of 0.
  sample.meter = SpecialMeterShown(snapshot.draws);
  sample.viewHeight = snapshot.viewPosition.z;
  sample.tint = DrewTint(snapshot.draws);
  sample.flashAlpha = FlashAlpha(snapshot.draws);
  for (std::size_t k = 0; k < std::size(trackedKeys); ++k) {
    if (std::find(snapshot.keysDown.begin(), snapshot.keysDown.end(), trackedKeys[k].code) !=
        snapshot.keysDown.end()) {
      sample.keysHeld |= static_cast<std::uint8_t>(1u << k);
    }
  }
  samples_.push_back(sample);
}

Canvas Timeline::Render() const {
  Canvas canvas(timelineWidth, timelineHeight, paper);
  Chart chart(canvas, samples_);
  chart.Title();
  const Panel timeScale{firstPanelTop, panelHeight, 0.0f, 1.05f, 0.25};
  // Each top follows from the panel before it: 66, 216 and 366, with the lanes at 516. A change to
  // a panel's height or gap moves all that is below, and timelineHeight must leave room for it.
  const Panel meter = MeterPanel(samples_, timeScale.top + panelHeight + panelGap);
  const Panel height = HeightPanel(samples_, meter.top + panelHeight + panelGap);
  const float lanesTop = height.top + panelHeight + panelGap;
  chart.LinePanel(timeScale, "time scale", timeScaleInk,
                  [](const TimelineSample& s) { return std::optional<float>(s.timeScale); });
  chart.LinePanel(meter, "special meter (bar)", meterInk,
                  [](const TimelineSample& s) { return s.meter; });
  chart.LinePanel(height, "view camera height", heightInk,
                  [](const TimelineSample& s) { return std::optional<float>(s.viewHeight); });
  chart.Lanes(lanesTop);
  // Drawn after the panels so that their grounds do not cover the lines. They stop at the lanes,
  // which have their own press marks.
  chart.PressLines(firstPanelTop, lanesTop);
  return canvas;
}

}  // namespace sim::render
