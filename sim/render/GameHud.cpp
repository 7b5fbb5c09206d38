#include "sim/render/GameHud.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sim/render/Text.h"
#include "sim/world/PortableMath.h"

namespace sim::render {

namespace {

// Fractions of the screen height, so the radar stays round on any width.
constexpr float radarCentreX = 0.1064f;  // of the width
constexpr float radarCentreY = 0.84f;
constexpr float radarRadius = 0.095f;
constexpr float radarRange = 160.0f;   // game units from the centre to the rim
constexpr float gridSpacing = 100.0f;  // game units, the roads of the backdrop
constexpr float gridLineWidth = 1.6f;  // pixels
constexpr float barGap = 0.012f;
constexpr float barHeight = 0.011f;

const Paint radarGround{{34, 52, 44}, 0.78f};
const Paint radarGrid{{120, 150, 130}, 0.8f};
const Paint radarRim{{20, 20, 20}, 0.9f};
const Paint playerBlip{{250, 250, 250}, 1.0f};
const Paint northMark{{255, 210, 80}, 1.0f};
const Paint barBack{{20, 20, 20}, 0.7f};
const Paint healthFill{{96, 196, 86}, 1.0f};
const Paint armourFill{{86, 160, 230}, 1.0f};

struct Radar {
  float x;
  float y;
  float radius;
  float cosHeading;  // of the view's facing from +x
  float sinHeading;
  float unitsPerPixel;
  Vec3 player;
};

// Where a point of the radar (pixels) lies in the world: the view's facing is up.
void WorldAt(const Radar& radar, float px, float py, float& wx, float& wy) {
  const float right = (px - radar.x) * radar.unitsPerPixel;
  const float ahead = (radar.y - py) * radar.unitsPerPixel;
  wx = radar.player.x + ahead * radar.cosHeading + right * radar.sinHeading;
  wy = radar.player.y + ahead * radar.sinHeading - right * radar.cosHeading;
}

float DistanceFrom(float x, float y, float px, float py) {
  return std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
}

bool InDisc(const Radar& radar, float px, float py, float radius) {
  return DistanceFrom(radar.x, radar.y, px, py) <= radius;
}

// The nearest and farthest a pixel's samples lie from a point, give or take
// far more than the samples' rounding.
struct Reach {
  float nearest;
  float farthest;
};

Reach SamplesReach(float x, float y, int px, int py) {
  constexpr float inset = 0.125f;  // the outermost samples of a 4 x 4 grid
  constexpr float slack = 0.01f;
  const float left = static_cast<float>(px) + inset - x;
  const float right = static_cast<float>(px) + 1.0f - inset - x;
  const float top = static_cast<float>(py) + inset - y;
  const float bottom = static_cast<float>(py) + 1.0f - inset - y;
  const float nearX = left > 0.0f ? left : (right < 0.0f ? -right : 0.0f);
  const float nearY = top > 0.0f ? top : (bottom < 0.0f ? -bottom : 0.0f);
  const float farX = std::max(std::abs(left), std::abs(right));
  const float farY = std::max(std::abs(top), std::abs(bottom));
  return {std::sqrt(nearX * nearX + nearY * nearY) - slack,
          std::sqrt(farX * farX + farY * farY) + slack};
}

// Whole pixels of a ring: samples from inner (excluded) to outer (included) from the centre.
Canvas::Cover RingCover(float x, float y, float inner, float outer, int px, int py) {
  const Reach reach = SamplesReach(x, y, px, py);
  if (reach.farthest < inner || reach.nearest > outer) {
    return Canvas::Cover::none;
  }
  if (reach.nearest > inner && reach.farthest < outer) {
    return Canvas::Cover::all;
  }
  return Canvas::Cover::some;
}

PixelBox Around(float x, float y, float reach) {
  return {x - reach, y - reach, x + reach, y + reach};
}

void DrawRadar(Canvas& canvas, const Radar& radar) {
  const PixelBox box = Around(radar.x, radar.y, radar.radius + 4.0f);
  auto disc = [&](int px, int py) {
    return RingCover(radar.x, radar.y, -1.0f, radar.radius, px, py);
  };
  canvas.FillShape(
      box, radarGround, [&](float px, float py) { return InDisc(radar, px, py, radar.radius); },
      disc);
  const float lineReach = 0.5f * gridLineWidth * radar.unitsPerPixel;
  // How far a grid line can be from a pixel's centre and still reach one of its samples.
  const float pixelReach = lineReach + 0.75f * radar.unitsPerPixel;
  auto lineGap = [](float w) { return std::abs(w - gridSpacing * std::round(w / gridSpacing)); };
  canvas.FillShape(
      box, radarGrid,
      [&](float px, float py) {
        if (!InDisc(radar, px, py, radar.radius)) {
          return false;
        }
        float wx = 0.0f;
        float wy = 0.0f;
        WorldAt(radar, px, py, wx, wy);
        return lineGap(wx) < lineReach || lineGap(wy) < lineReach;
      },
      [&](int px, int py) {
        if (disc(px, py) == Canvas::Cover::none) {
          return Canvas::Cover::none;
        }
        float wx = 0.0f;
        float wy = 0.0f;
        WorldAt(radar, static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f, wx, wy);
        return lineGap(wx) > pixelReach && lineGap(wy) > pixelReach ? Canvas::Cover::none
                                                                    : Canvas::Cover::some;
      });
  const float rimInner = radar.radius - 3.0f;
  const float rimOuter = radar.radius + 1.0f;
  canvas.FillShape(
      box, radarRim,
      [&](float px, float py) {
        const float r = DistanceFrom(radar.x, radar.y, px, py);
        return r > rimInner && r <= rimOuter;
      },
      [&](int px, int py) { return RingCover(radar.x, radar.y, rimInner, rimOuter, px, py); });
  // North (+y) on the rim, turned against the view's facing.
  const float northX = radar.x - radar.radius * radar.cosHeading;
  const float northY = radar.y - radar.radius * radar.sinHeading;
  canvas.FillShape(Around(northX, northY, 9.0f), radarRim, [&](float px, float py) {
    return DistanceFrom(northX, northY, px, py) <= 8.0f;
  });
  DrawText(canvas, northX - 0.5f * TextWidth("N", 1.5f) + 0.75f, northY - 5.0f, "N", 1.5f,
           northMark);
  // The player, pointing the way the view faces.
  const float size = 0.09f * radar.radius;
  canvas.FillShape(Around(radar.x, radar.y, 2.0f * size), playerBlip, [&](float px, float py) {
    const float dy = py - radar.y;
    const float dx = std::abs(px - radar.x);
    return dy >= -1.6f * size && dy <= size && dx <= (dy + 1.6f * size) * 0.45f;
  });
}

void DrawBar(Canvas& canvas, const PixelBox& box, const Paint& fill, float share) {
  canvas.FillBox(box, barBack);
  const float inset = 1.5f;
  const PixelBox inner{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
  canvas.FillBox(
      {inner.left, inner.top,
       inner.left + (inner.right - inner.left) * std::clamp(share, 0.0f, 1.0f), inner.bottom},
      fill);
}

}  // namespace

void DrawGameHud(Canvas& canvas, const FrameSnapshot& snapshot) {
  const float height = static_cast<float>(canvas.Height());
  const float radius = radarRadius * height;
  const CosSin heading = PortableCosSinDegrees(double{snapshot.viewRotation.z} + 90.0);
  const Radar radar{radarCentreX * static_cast<float>(canvas.Width()),
                    radarCentreY * height,
                    radius,
                    static_cast<float>(heading.cos),
                    static_cast<float>(heading.sin),
                    radarRange / radius,
                    snapshot.playerPosition};
  DrawRadar(canvas, radar);
  // Health reads from 100 to 200 and armour from 0 to 100, as on the plug-in's bars.
  const float top = radar.y + radius + barGap * height;
  const PixelBox health{radar.x - radius, top, radar.x - 2.0f, top + barHeight * height};
  const PixelBox armour{radar.x + 2.0f, top, radar.x + radius, top + barHeight * height};
  // In 64 bits: any health the game can hold, the lowest too, is shown.
  DrawBar(canvas, health, healthFill,
          static_cast<float>(std::int64_t{snapshot.health} - 100) / 100.0f);
  DrawBar(canvas, armour, armourFill, static_cast<float>(snapshot.armour) / 100.0f);
}

}  // namespace sim::render
