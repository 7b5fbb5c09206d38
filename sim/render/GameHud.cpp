#include "sim/render/GameHud.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "sim/render/Text.h"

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
  float heading;  // radians, the view's facing from +x
  float unitsPerPixel;
  Vec3 player;
};

// Where a point of the radar (pixels) lies in the world: the view's facing is up.
void WorldAt(const Radar& radar, float px, float py, float& wx, float& wy) {
  const float right = (px - radar.x) * radar.unitsPerPixel;
  const float ahead = (radar.y - py) * radar.unitsPerPixel;
  wx = radar.player.x + ahead * std::cos(radar.heading) + right * std::sin(radar.heading);
  wy = radar.player.y + ahead * std::sin(radar.heading) - right * std::cos(radar.heading);
}

bool InDisc(const Radar& radar, float px, float py, float radius) {
  return std::hypot(px - radar.x, py - radar.y) <= radius;
}

PixelBox Around(float x, float y, float reach) {
  return {x - reach, y - reach, x + reach, y + reach};
}

void DrawRadar(Canvas& canvas, const Radar& radar) {
  const PixelBox box = Around(radar.x, radar.y, radar.radius + 4.0f);
  canvas.FillShape(box, radarGround,
                   [&](float px, float py) { return InDisc(radar, px, py, radar.radius); });
  const float lineReach = 0.5f * gridLineWidth * radar.unitsPerPixel;
  canvas.FillShape(box, radarGrid, [&](float px, float py) {
    if (!InDisc(radar, px, py, radar.radius)) {
      return false;
    }
    float wx = 0.0f;
    float wy = 0.0f;
    WorldAt(radar, px, py, wx, wy);
    return std::abs(wx - gridSpacing * std::round(wx / gridSpacing)) < lineReach ||
           std::abs(wy - gridSpacing * std::round(wy / gridSpacing)) < lineReach;
  });
  canvas.FillShape(box, radarRim, [&](float px, float py) {
    const float r = std::hypot(px - radar.x, py - radar.y);
    return r > radar.radius - 3.0f && r <= radar.radius + 1.0f;
  });
  // North (+y) on the rim, turned against the view's facing.
  const float northX = radar.x - radar.radius * std::cos(radar.heading);
  const float northY = radar.y - radar.radius * std::sin(radar.heading);
  canvas.FillShape(Around(northX, northY, 9.0f), radarRim, [&](float px, float py) {
    return std::hypot(px - northX, py - northY) <= 8.0f;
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
  const Radar radar{radarCentreX * static_cast<float>(canvas.Width()),
                    radarCentreY * height,
                    radius,
                    (snapshot.viewRotation.z + 90.0f) * (std::numbers::pi_v<float> / 180.0f),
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
