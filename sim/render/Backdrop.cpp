#include "sim/render/Backdrop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "sim/world/PortableMath.h"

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
Vector operator-(Vector a, Vector b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector operator*(float s, Vector a) {
  return {s * a.x, s * a.y, s * a.z};
}
float Dot(Vector a, Vector b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector Of(const Vec3& v) {
  return {v.x, v.y, v.z};
}

Rgb Mix(Rgb from, Rgb to, float share) {
  return {from.red + (to.red - from.red) * share, from.green + (to.green - from.green) * share,
          from.blue + (to.blue - from.blue) * share};
}

// A colour mixed from finite ones stays within 0..255, so its sum is finite
// exactly when every channel is.
bool Finite(Rgb c) {
  return std::isfinite(c.red + c.green + c.blue);
}

// floor, exact, for any float: those from 2^23 up are whole already.
float Floor(float v) {
  if (!(std::abs(v) < 8388608.0f)) {
    return v;
  }
  const auto whole = static_cast<float>(static_cast<int>(v));
  return whole > v ? whole - 1.0f : whole;
}

// Whether a whole number of squares is even; those from 2^24 up all are.
bool Even(float squares) {
  if (!(std::abs(squares) < 16777216.0f)) {
    return !std::isnan(squares);
  }
  return (static_cast<int>(squares) & 1) == 0;
}

// The view's axes from its rotation: x pitch, z heading, with heading 0 facing +y.
struct ViewAxes {
  Vector forward;
  Vector right;
  Vector up;
};

ViewAxes AxesOf(const Vec3& rotation) {
  const CosSin pitch = PortableCosSinDegrees(rotation.x);
  const CosSin heading = PortableCosSinDegrees(double{rotation.z} + 90.0);
  const auto cp = static_cast<float>(pitch.cos);
  const auto sp = static_cast<float>(pitch.sin);
  const auto ch = static_cast<float>(heading.cos);
  const auto sh = static_cast<float>(heading.sin);
  return {{ch * cp, sh * cp, sp}, {sh, -ch, 0.0f}, {-ch * sp, -sh * sp, cp}};
}

// Direction of the sun and the outline of the hills are fixed in the world, so
// they move across the screen as the view turns.
constexpr double sunHeading = 0.7;  // radians from +x
constexpr double sunElevation = 0.42;

constexpr float highestRidge = 0.075f;  // sine of the elevation the hills never reach

// The hills' outline by direction, tabled over the "diamond angle" of a
// horizontal direction (0 to 4 round the turn from +x, by dy / (|dx| + |dy|)
// within each quarter), which takes one division where the angle takes an arc tangent.
class Ridge {
 public:
  Ridge() {
    for (int k = 0; k <= steps; ++k) {
      const double diamond = 4.0 * k / steps;
      const double quarter = std::floor(std::min(diamond, 3.0));
      const double within = diamond - quarter;
      const double azimuth = quarter * 1.5707963267948966 + PortableAtan2(within, 1.0 - within);
      heights_[static_cast<std::size_t>(k)] = static_cast<float>(
          0.035 + 0.022 * PortableSin(3.0 * azimuth + 1.0) +
          0.012 * PortableSin(7.0 * azimuth + 2.0) + 0.006 * PortableSin(17.0 * azimuth));
    }
  }

  float HeightAt(float dx, float dy) const {
    float diamond = 0.0f;
    if (dy >= 0.0f) {
      diamond = dx >= 0.0f ? dy / (dx + dy) : 1.0f - dx / (dy - dx);
    } else {
      diamond = dx < 0.0f ? 2.0f - dy / (-dx - dy) : 3.0f + dx / (dx - dy);
    }
    const float at = diamond * (static_cast<float>(steps) / 4.0f);
    if (!(at >= 0.0f && at < static_cast<float>(steps))) {
      return heights_[0];
    }
    const int k = static_cast<int>(at);
    const float share = at - static_cast<float>(k);
    const auto index = static_cast<std::size_t>(k);
    return heights_[index] + (heights_[index + 1] - heights_[index]) * share;
  }

 private:
  static constexpr int steps = 8192;
  std::array<float, steps + 1> heights_{};
};

// 1 - e^-t for the haze, tabled over t and read between entries: e^-t to well
// under a hundredth of a colour step.
class Haze {
 public:
  Haze() {
    // e^-step by its series, then its powers.
    const double step = reach / steps;
    double stepFactor = 0.0;
    double term = 1.0;
    for (int n = 1; n < 20; ++n) {
      stepFactor += term;
      term *= -step / n;
    }
    double remaining = 1.0;
    for (int k = 0; k <= steps; ++k) {
      shares_[static_cast<std::size_t>(k)] = static_cast<float>(1.0 - remaining);
      remaining *= stepFactor;
    }
  }

  // The share of the haze at a distance; 1 (all haze) for one that is not a number.
  float At(float distance) const {
    float at = distance * (static_cast<float>(steps) / (reach * hazeDistance));
    if (!(at < static_cast<float>(steps))) {
      return 1.0f;
    }
    at = std::max(at, 0.0f);
    const int k = static_cast<int>(at);
    const float share = at - static_cast<float>(k);
    const auto index = static_cast<std::size_t>(k);
    return shares_[index] + (shares_[index + 1] - shares_[index]) * share;
  }

 private:
  static constexpr int steps = 4096;
  static constexpr float reach = 20.0f;  // in haze distances; e^-20 is below a float's step at 1
  std::array<float, steps + 1> shares_{};
};

const Ridge& Hills() {
  static const Ridge ridge;
  return ridge;
}

const Haze& HazeByDistance() {
  static const Haze haze;
  return haze;
}

Vector TowardsSun() {
  const double across = PortableCos(sunElevation);
  return {static_cast<float>(PortableCos(sunHeading) * across),
          static_cast<float>(PortableSin(sunHeading) * across),
          static_cast<float>(PortableSin(sunElevation))};
}

// x to the 200th, by squares.
float Power200(float x) {
  const float x2 = x * x;
  const float x4 = x2 * x2;
  const float x8 = x4 * x4;
  const float x16 = x8 * x8;
  const float x32 = x16 * x16;
  const float x64 = x32 * x32;
  const float x128 = x64 * x64;
  return x128 * x64 * x8;
}

Rgb SkyColour(Vector direction, float inverseLength, Vector toSun) {
  const float elevation = direction.z * inverseLength;
  if (elevation < highestRidge) {
    if (elevation < Hills().HeightAt(direction.x, direction.y)) {
      return Mix(hills, horizon, 0.35f + 4.0f * std::max(0.0f, elevation));
    }
  }
  const Rgb sky = Mix(horizon, zenith, std::sqrt(std::clamp(elevation, 0.0f, 1.0f)));
  const float facing = Dot(direction, toSun) * inverseLength;
  if (facing > 0.9992f) {
    return sun;
  }
  if (facing > 0.97f) {
    return Mix(sky, sun, 0.5f * Power200(facing));
  }
  return sky;
}

struct Ground {
  Vec3 eye;
  float height;
  Vec3 player;
  float pixelAngle;  // radians one pixel spans at the centre of the view
};

// What the rays of one row share on their way to the ground: the row's rays
// all fall alike (the view does not roll).
struct GroundRow {
  float along;        // to the ground, in lengths of each ray's direction
  float inverseFall;  // 1 / -direction.z
};

Rgb GroundColour(const Ground& ground, const GroundRow& row, Vector direction, float length,
                 const Haze& haze) {
  const float x = ground.eye.x + row.along * direction.x;
  const float y = ground.eye.y + row.along * direction.y;
  const float distance = row.along * length;
  // The ground a pixel covers grows with distance and with how flat the ray meets it;
  // details smaller than that fade to their mean instead of shimmering.
  constexpr float flattest = 0.03f;  // sine of the angle below which a ray counts as that flat
  const float fall = -direction.z;
  const float footprint = fall >= flattest * length
                              ? distance * ground.pixelAngle * length * row.inverseFall
                              : distance * (ground.pixelAngle / flattest);
  const bool light = Even(Floor(x * (1.0f / fieldSize)) + Floor(y * (1.0f / fieldSize)));
  const Rgb fieldMean = Mix(fieldLight, fieldDark, 0.5f);
  Rgb colour =
      Mix(light ? fieldLight : fieldDark, fieldMean, std::clamp(footprint / fieldSize, 0.0f, 1.0f));
  const float roadX = std::abs(x - roadSpacing * Floor(x * (1.0f / roadSpacing) + 0.5f));
  const float roadY = std::abs(y - roadSpacing * Floor(y * (1.0f / roadSpacing) + 0.5f));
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
  return Mix(colour, horizon, haze.At(distance));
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

// The view through the pixels: the ray through pixel (column, row) is
// forward + across[column] * right + up[row] * up.
struct ViewRays {
  ViewAxes axes;
  float tanAcross;  // across and up at the edges of the screen
  float tanUp;
  std::vector<float> across;
  std::vector<float> up;
};

ViewRays RaysOf(const FrameSnapshot& snapshot, int width, int height) {
  const CosSin halfField = PortableCosSinDegrees(0.5 * verticalFieldOfView);
  const auto tanUp = static_cast<float>(halfField.sin / halfField.cos);
  const float tanAcross = tanUp * static_cast<float>(width) / static_cast<float>(height);
  ViewRays rays{AxesOf(snapshot.viewRotation), tanAcross, tanUp,
                std::vector<float>(static_cast<std::size_t>(width)),
                std::vector<float>(static_cast<std::size_t>(height))};
  for (int column = 0; column < width; ++column) {
    rays.across[static_cast<std::size_t>(column)] =
        (2.0f * (static_cast<float>(column) + 0.5f) / static_cast<float>(width) - 1.0f) * tanAcross;
  }
  for (int row = 0; row < height; ++row) {
    rays.up[static_cast<std::size_t>(row)] =
        (1.0f - 2.0f * (static_cast<float>(row) + 0.5f) / static_cast<float>(height)) * tanUp;
  }
  return rays;
}

// A character's block and the pixels whose rays may meet it: the box round its
// corners seen from the eye, with a pixel to spare; every pixel when a corner
// lies behind the eye or the sums are not numbers.
struct Candidate {
  Vec3 centre;
  int firstColumn;
  int lastColumn;
  int firstRow;
  int lastRow;
};

Candidate CandidateOf(const Vec3& centre, const Vec3& eye, const ViewRays& rays) {
  const int width = static_cast<int>(rays.across.size());
  const int height = static_cast<int>(rays.up.size());
  const Candidate everywhere{centre, 0, width - 1, 0, height - 1};
  float left = std::numeric_limits<float>::infinity();
  float right = -left;
  float top = left;
  float bottom = -left;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector offset{(corner & 1 ? 1.0f : -1.0f) * characterHalfSize[0],
                        (corner & 2 ? 1.0f : -1.0f) * characterHalfSize[1],
                        (corner & 4 ? 1.0f : -1.0f) * characterHalfSize[2]};
    const Vector seen = Of(centre) + offset - Of(eye);
    const float ahead = Dot(seen, rays.axes.forward);
    if (!(ahead > 1e-3f)) {
      return everywhere;
    }
    const float across = Dot(seen, rays.axes.right) / ahead / rays.tanAcross;
    const float up = Dot(seen, rays.axes.up) / ahead / rays.tanUp;
    left = std::min(left, across);
    right = std::max(right, across);
    top = std::min(top, up);
    bottom = std::max(bottom, up);
  }
  // From the ray's factors back to pixels: factor f lies at pixel (f + 1) * size / 2 - 0.5.
  auto pixel = [](float factor, int size) {
    return (factor + 1.0f) * 0.5f * static_cast<float>(size) - 0.5f;
  };
  const float firstColumn = pixel(left, width) - 2.0f;
  const float lastColumn = pixel(right, width) + 2.0f;
  const float firstRow = pixel(-bottom, height) - 2.0f;
  const float lastRow = pixel(-top, height) + 2.0f;
  if (!(firstColumn < static_cast<float>(width) && lastColumn >= 0.0f &&
        firstRow < static_cast<float>(height) && lastRow >= 0.0f)) {
    return std::isfinite(firstColumn + lastColumn + firstRow + lastRow)
               ? Candidate{centre, 0, -1, 0, -1}
               : everywhere;
  }
  return {centre, static_cast<int>(std::max(firstColumn, 0.0f)),
          static_cast<int>(std::min(lastColumn, static_cast<float>(width - 1))),
          static_cast<int>(std::max(firstRow, 0.0f)),
          static_cast<int>(std::min(lastRow, static_cast<float>(height - 1)))};
}

}  // namespace

void PaintBackdrop(Canvas& canvas, const FrameSnapshot& snapshot) {
  const int width = canvas.Width();
  const int height = canvas.Height();
  const ViewRays rays = RaysOf(snapshot, width, height);
  const Vector toSun = TowardsSun();
  Ground ground{snapshot.viewPosition, snapshot.playerPosition.z, snapshot.playerPosition,
                2.0f * rays.tanUp / static_cast<float>(height)};
  ground.eye.z = std::max(ground.eye.z, ground.height + lowestEyeHeight);
  std::vector<Candidate> candidates;
  for (const Vec3& centre : snapshot.otherCharacters) {
    candidates.push_back(CandidateOf(centre, ground.eye, rays));
  }
  const Haze& haze = HazeByDistance();
  std::vector<const Candidate*> inRow;
  for (int row = 0; row < height; ++row) {
    // The right axis is level, so every ray of the row has this z.
    const Vector rowDirection =
        rays.axes.forward + rays.up[static_cast<std::size_t>(row)] * rays.axes.up;
    const bool towardsGround = rowDirection.z < -1e-4f;
    const GroundRow groundRow{(ground.height - ground.eye.z) / rowDirection.z,
                              -1.0f / rowDirection.z};
    inRow.clear();
    for (const Candidate& candidate : candidates) {
      if (row >= candidate.firstRow && row <= candidate.lastRow) {
        inRow.push_back(&candidate);
      }
    }
    for (int column = 0; column < width; ++column) {
      const Vector direction =
          rowDirection + rays.across[static_cast<std::size_t>(column)] * rays.axes.right;
      const float length = std::sqrt(Dot(direction, direction));
      std::optional<BlockHit> block;
      for (const Candidate* candidate : inRow) {
        if (column < candidate->firstColumn || column > candidate->lastColumn) {
          continue;
        }
        std::optional<BlockHit> hit = EnterBlock(ground.eye, direction, candidate->centre);
        if (hit && (!block || hit->along < block->along)) {
          block = hit;
        }
      }
      Rgb colour;
      if (block && (!towardsGround || block->along < groundRow.along)) {
        colour = Mix(characterFaces[block->face], horizon, haze.At(block->along * length));
      } else {
        colour = towardsGround ? GroundColour(ground, groundRow, direction, length, haze)
                               : SkyColour(direction, 1.0f / length, toSun);
      }
      canvas.Set(column, row, Finite(colour) ? colour : horizon);
    }
  }
}

}  // namespace sim::render
