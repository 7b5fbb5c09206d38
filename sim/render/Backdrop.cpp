#include "sim/render/Backdrop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace sim::render {

namespace {

constexpr float verticalFieldOfView = 55.0f;  // degrees
constexpr float fieldSize = 8.0f;             // game units, one square of the checkered fields
constexpr float roadSpacing = 100.0f;
constexpr float roadHalfWidth = 3.0f;
constexpr float hazeDistance = 1800.0f;  // game units at which the haze takes 63% of the colour
constexpr float playerMarkRadius = 0.45f;
constexpr float lowestEyeHeight = 0.3f;  // a view at or below the ground looks from just above it
// Half the size of a character's block: 0.6 wide, 0.6 deep and 1.8 high about its centre,
// the box the world finds characters in.
constexpr std::array<float, 3> characterHalfSize{0.3f, 0.3f, 0.9f};

constexpr Rgb horizon{206, 222, 232};
constexpr Rgb zenith{64, 118, 196};
constexpr Rgb hills{112, 132, 150};
constexpr Rgb sun{255, 246, 214};
constexpr Rgb fieldLight{110, 150, 78};
constexpr Rgb fieldDark{92, 128, 66};
constexpr Rgb road{96, 96, 100};
constexpr Rgb playerMark{235, 64, 44};
constexpr Rgb playerRim{250, 250, 250};
// A character's block by the side the view meets: across x, across y, from above or below.
constexpr std::array<Rgb, 3> characterFaces{Rgb{40, 70, 150}, Rgb{60, 100, 200},
                                            Rgb{110, 150, 230}};

struct Vector {
  float x;
  float y;
  float z;
};

Vector operator+(Vector a, Vector b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vector operator*(float s, Vector a) {
  return {s * a.x, s * a.y, s * a.z};
}
float Length(Vector a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

Rgb Mix(Rgb from, Rgb to, float share) {
  return {from.red + (to.red - from.red) * share, from.green + (to.green - from.green) * share,
          from.blue + (to.blue - from.blue) * share};
}

bool Finite(Rgb c) {
  return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue);
}

float Radians(float degrees) {
  return degrees * (std::numbers::pi_v<float> / 180.0f);
}

// The view's axes from its rotation: x pitch, z heading, with heading 0 facing +y.
struct ViewAxes {
  Vector forward;
  Vector right;
  Vector up;
};

ViewAxes AxesOf(const Vec3& rotation) {
  const float pitch = Radians(rotation.x);
  const float heading = Radians(rotation.z + 90.0f);
  const float cp = std::cos(pitch);
  const float sp = std::sin(pitch);
  const float ch = std::cos(heading);
  const float sh = std::sin(heading);
  return {{ch * cp, sh * cp, sp}, {sh, -ch, 0.0f}, {-ch * sp, -sh * sp, cp}};
}

// Direction of the sun and the outline of the hills are fixed in the world, so
// they move across the screen as the view turns.
constexpr float sunHeading = 0.7f;  // radians from +x
constexpr float sunElevation = 0.42f;

constexpr float highestRidge = 0.075f;  // sine of the elevation the hills never reach

Rgb SkyColour(Vector direction) {
  const float length = Length(direction);
  const float elevation = direction.z / length;
  if (elevation < highestRidge) {
    const float azimuth = std::atan2(direction.y, direction.x);
    const float ridge = 0.035f + 0.022f * std::sin(3.0f * azimuth + 1.0f) +
                        0.012f * std::sin(7.0f * azimuth + 2.0f) +
                        0.006f * std::sin(17.0f * azimuth);
    if (elevation < ridge) {
      return Mix(hills, horizon, 0.35f + 4.0f * std::max(0.0f, elevation));
    }
  }
  const Rgb sky = Mix(horizon, zenith, std::sqrt(std::clamp(elevation, 0.0f, 1.0f)));
  const Vector toSun{std::cos(sunHeading) * std::cos(sunElevation),
                     std::sin(sunHeading) * std::cos(sunElevation), std::sin(sunElevation)};
  const float facing =
      (direction.x * toSun.x + direction.y * toSun.y + direction.z * toSun.z) / length;
  if (facing > 0.9992f) {
    return sun;
  }
  if (facing > 0.97f) {
    return Mix(sky, sun, 0.5f * std::pow(facing, 200.0f));
  }
  return sky;
}

struct Ground {
  Vec3 eye;
  float height;
  Vec3 player;
  float pixelAngle;  // radians one pixel spans at the centre of the view
};

Rgb GroundColour(const Ground& ground, Vector direction) {
  const float distanceAlong = (ground.height - ground.eye.z) / direction.z;
  const float x = ground.eye.x + distanceAlong * direction.x;
  const float y = ground.eye.y + distanceAlong * direction.y;
  const float length = Length(direction);
  const float distance = distanceAlong * length;
  // The ground a pixel covers grows with distance and with how flat the ray meets it;
  // details smaller than that fade to their mean instead of shimmering.
  const float footprint = distance * ground.pixelAngle / std::max(-direction.z / length, 0.03f);
  const float squares = std::floor(x / fieldSize) + std::floor(y / fieldSize);
  const bool light = std::fmod(squares, 2.0f) == 0.0f;
  const Rgb fieldMean = Mix(fieldLight, fieldDark, 0.5f);
  Rgb colour =
      Mix(light ? fieldLight : fieldDark, fieldMean, std::clamp(footprint / fieldSize, 0.0f, 1.0f));
  const float roadX = std::abs(x - roadSpacing * std::floor(x / roadSpacing + 0.5f));
  const float roadY = std::abs(y - roadSpacing * std::floor(y / roadSpacing + 0.5f));
  const float roadReach = std::max(roadHalfWidth, 0.5f * footprint);
  if (std::min(roadX, roadY) < roadReach) {
    colour = Mix(colour, road, std::min(1.0f, roadHalfWidth / roadReach));
  }
  // Seen from high up the player's mark keeps a few pixels; its white rim shows
  // through any screen filter.
  const float markRadius = std::max(playerMarkRadius, 4.0f * footprint);
  const float rimRadius = markRadius + std::max(0.1f * playerMarkRadius, 1.5f * footprint);
  const float fromPlayerX = x - ground.player.x;
  const float fromPlayerY = y - ground.player.y;
  const float fromPlayerSquared = fromPlayerX * fromPlayerX + fromPlayerY * fromPlayerY;
  if (fromPlayerSquared < markRadius * markRadius) {
    colour = playerMark;
  } else if (fromPlayerSquared < rimRadius * rimRadius) {
    colour = playerRim;
  }
  return Mix(colour, horizon, 1.0f - std::exp(-distance / hazeDistance));
}

struct BlockHit {
  float along;  // in lengths of the ray's direction from the eye
  int face;     // the axis across which the ray enters
};

// Where a ray from outside a character's block enters it, if it does.
std::optional<BlockHit> EnterBlock(const Vec3& eye, Vector direction, const Vec3& centre) {
  const std::array<float, 3> from{eye.x - centre.x, eye.y - centre.y, eye.z - centre.z};
  const std::array<float, 3> way{direction.x, direction.y, direction.z};
  float enter = 0.0f;
  float leave = std::numeric_limits<float>::infinity();
  int face = -1;
  for (int axis = 0; axis < 3; ++axis) {
    const float half = characterHalfSize[axis];
    if (way[axis] == 0.0f) {
      if (std::abs(from[axis]) > half) {
        return std::nullopt;
      }
      continue;
    }
    const float first = (-half - from[axis]) / way[axis];
    const float second = (half - from[axis]) / way[axis];
    const float entering = std::min(first, second);
    if (entering > enter) {
      enter = entering;
      face = axis;
    }
    leave = std::min(leave, std::max(first, second));
  }
  if (face < 0 || !(enter <= leave)) {
    return std::nullopt;
  }
  return BlockHit{enter, face};
}

std::optional<BlockHit> NearestBlock(const Vec3& eye, Vector direction,
                                     const std::vector<Vec3>& characters) {
  std::optional<BlockHit> nearest;
  for (const Vec3& centre : characters) {
    std::optional<BlockHit> hit = EnterBlock(eye, direction, centre);
    if (hit && (!nearest || hit->along < nearest->along)) {
      nearest = hit;
    }
  }
  return nearest;
}

}  // namespace

void PaintBackdrop(Canvas& canvas, const FrameSnapshot& snapshot) {
  const ViewAxes axes = AxesOf(snapshot.viewRotation);
  const float width = static_cast<float>(canvas.Width());
  const float height = static_cast<float>(canvas.Height());
  const float tanUp = std::tan(Radians(verticalFieldOfView) * 0.5f);
  const float tanAcross = tanUp * width / height;
  Ground ground{snapshot.viewPosition, snapshot.playerPosition.z, snapshot.playerPosition,
                2.0f * tanUp / height};
  ground.eye.z = std::max(ground.eye.z, ground.height + lowestEyeHeight);
  for (int row = 0; row < canvas.Height(); ++row) {
    const float up = (1.0f - 2.0f * (static_cast<float>(row) + 0.5f) / height) * tanUp;
    const Vector rowDirection = axes.forward + up * axes.up;
    for (int column = 0; column < canvas.Width(); ++column) {
      const float across = (2.0f * (static_cast<float>(column) + 0.5f) / width - 1.0f) * tanAcross;
      const Vector direction = rowDirection + across * axes.right;
      const bool towardsGround = direction.z < -1e-4f;
      const std::optional<BlockHit> block =
          NearestBlock(ground.eye, direction, snapshot.otherCharacters);
      Rgb colour;
      if (block &&
          (!towardsGround || block->along < (ground.height - ground.eye.z) / direction.z)) {
        const float distance = block->along * Length(direction);
        colour =
            Mix(characterFaces[block->face], horizon, 1.0f - std::exp(-distance / hazeDistance));
      } else {
        colour = towardsGround ? GroundColour(ground, direction) : SkyColour(direction);
      }
      canvas.Set(column, row, Finite(colour) ? colour : horizon);
    }
  }
}

}  // namespace sim::render
