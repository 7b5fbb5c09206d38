#include "sim/world/PortableMath.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace sim {

namespace {

// The binary fraction of 2/pi, 32 bits a word, most significant first: enough
// for the reduction of the largest double.
constexpr std::uint32_t twoOverPi[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d};
constexpr int twoOverPiWords = sizeof twoOverPi / sizeof twoOverPi[0];

constexpr double quarterTurn = 1.57079632679489655800e+00;      // pi/2 rounded
constexpr double quarterTurnTail = 6.12323399573676603587e-17;  // pi/2 less quarterTurn
constexpr double halfTurn = 3.14159265358979311600e+00;
constexpr double halfTurnTail = 1.22464679914735317720e-16;
constexpr double eighthTurn = 7.85398163397448278999e-01;

// Word k of 2/pi's fraction, zero before the first and after the last.
std::uint32_t TwoOverPiWord(int k) {
  return k >= 0 && k < twoOverPiWords ? twoOverPi[k] : 0;
}

// The 32 bits of 2/pi's fraction from bit `first` on (bit 1 is the half);
// bits before the first are zeros.
std::uint32_t TwoOverPiBits(int first) {
  constexpr int before = 64;  // bits ahead of the table that read as zeros
  const int at = first - 1 + before;
  const int word = at / 32 - before / 32;
  const int shift = at % 32;
  if (shift == 0) {
    return TwoOverPiWord(word);
  }
  return (TwoOverPiWord(word) << shift) | (TwoOverPiWord(word + 1) >> (32 - shift));
}

double PowerOfTwo(int exponent) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// x = quarters * pi/2 + remainder, |remainder| <= pi/4.
struct QuarterTurns {
  int quarters;  // modulo 4
  double remainder;
};

// For finite x with |x| > pi/4. With x = m * 2^e (m a 53-bit integer) and G the
// 192 bits of 2/pi from bit e - 1 on, x * 2/pi modulo 4 is m * G modulo 2^192,
// read with two whole bits: the bits before G add multiples of 4, those after
// it less than 2^-135.
QuarterTurns ReduceByQuarterTurns(double x) {
  constexpr int words = 6;
  const auto bits = std::bit_cast<std::uint64_t>(std::abs(x));
  const int e = static_cast<int>(bits >> 52) - 1075;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const auto mLow = static_cast<std::uint32_t>(m);
  const auto mHigh = static_cast<std::uint32_t>(m >> 32);
  std::uint32_t g[words];  // most significant first
  for (int j = 0; j < words; ++j) {
    g[j] = TwoOverPiBits(e - 1 + 32 * j);
  }
  std::uint32_t product[words];  // least significant first
  std::uint64_t carry = 0;
  for (int k = 0; k < words; ++k) {
    const std::uint64_t low = std::uint64_t{g[words - 1 - k]} * mLow;
    std::uint64_t sum = carry + static_cast<std::uint32_t>(low);
    std::uint64_t next = low >> 32;
    if (k > 0) {
      const std::uint64_t high = std::uint64_t{g[words - k]} * mHigh;
      sum += static_cast<std::uint32_t>(high);
      next += high >> 32;
    }
    product[k] = static_cast<std::uint32_t>(sum);
    carry = next + (sum >> 32);
  }
  int quarters = static_cast<int>(product[words - 1] >> 30);
  product[words - 1] &= 0x3fffffff;
  // A fraction of a half or more rounds up to the next quarter: what remains is
  // its distance below it.
  const bool below = (product[words - 1] >> 29) != 0;
  if (below) {
    ++quarters;
    std::uint64_t borrow = 1;
    for (int k = 0; k < words; ++k) {
      const std::uint64_t negated = std::uint64_t{static_cast<std::uint32_t>(~product[k])} + borrow;
      product[k] = static_cast<std::uint32_t>(negated);
      borrow = negated >> 32;
    }
    product[words - 1] &= 0x3fffffff;
  }
  int top = words - 1;
  while (top >= 0 && product[top] == 0) {
    --top;
  }
  if (top < 0) {
    return {quarters, 0.0};
  }
  // The 64 bits from the leading one on, and where they stand (in units of 2^-190).
  const int lead = std::countl_zero(product[top]);
  const std::uint64_t window =
      (std::uint64_t{product[top]} << 32) | (top >= 1 ? product[top - 1] : 0);
  const std::uint32_t after = top >= 2 ? product[top - 2] : 0;
  const std::uint64_t leading = lead == 0 ? window : (window << lead) | (after >> (32 - lead));
  const int scale = 32 * top + 31 - lead - 63 - 190;
  const double fraction = static_cast<double>(leading >> 11) * PowerOfTwo(scale + 11) +
                          static_cast<double>(leading & 0x7ff) * PowerOfTwo(scale);
  double remainder = fraction * quarterTurn + fraction * quarterTurnTail;
  if (below) {
    remainder = -remainder;
  }
  if (x < 0) {
    return {-quarters, -remainder};
  }
  return {quarters, remainder};
}

// sin and cos on [-pi/4, pi/4], as polynomials.
double SinNear(double x) {
  constexpr double s1 = -1.66666666666666324348e-01;
  constexpr double s2 = 8.33333333332248946124e-03;
  constexpr double s3 = -1.98412698298579493134e-04;
  constexpr double s4 = 2.75573137070700676789e-06;
  constexpr double s5 = -2.50507602534068634195e-08;
  constexpr double s6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double w = z * z;
  const double r = s2 + z * (s3 + z * s4) + z * w * (s5 + z * s6);
  const double v = z * x;
  return x + v * (s1 + z * r);
}

double CosNear(double x) {
  constexpr double c1 = 4.16666666666666019037e-02;
  constexpr double c2 = -1.38888888888741095749e-03;
  constexpr double c3 = 2.48015872894767294178e-05;
  constexpr double c4 = -2.75573143513906633035e-07;
  constexpr double c5 = 2.08757232129817482790e-09;
  constexpr double c6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double w = z * z;
  const double r = z * (c1 + z * (c2 + z * c3)) + w * w * (c4 + z * (c5 + z * c6));
  const double half = 0.5 * z;
  const double rest = 1.0 - half;
  return rest + (((1.0 - rest) - half) + z * r);
}

QuarterTurns Reduced(double radians) {
  if (std::abs(radians) <= eighthTurn) {
    return {0, radians};
  }
  return ReduceByQuarterTurns(radians);
}

// atan on [0, inf].
double AtanOfPositive(double x) {
  constexpr double atanHigh[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                 9.82793723247329054082e-01, 1.57079632679489655800e+00};
  constexpr double atanLow[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                1.39033110312309984516e-17, 6.12323399573676603587e-17};
  constexpr double a[] = {
      3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
      -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
      6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
      -3.65315727442169155270e-02, 1.62858201153657823623e-02};
  if (x >= 0x1p66) {
    return atanHigh[3] + atanLow[3];
  }
  int band = -1;
  if (x >= 0.4375) {
    if (x < 0.6875) {
      band = 0;
      x = (2.0 * x - 1.0) / (2.0 + x);
    } else if (x < 1.1875) {
      band = 1;
      x = (x - 1.0) / (x + 1.0);
    } else if (x < 2.4375) {
      band = 2;
      x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {
      band = 3;
      x = -1.0 / x;
    }
  } else if (x < 0x1p-29) {
    return x;
  }
  const double z = x * x;
  const double w = z * z;
  const double odd = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
  const double even = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
  if (band < 0) {
    return x - x * (odd + even);
  }
  return atanHigh[band] - ((x * (odd + even) - atanLow[band]) - x);
}

}  // namespace

double PortableSin(double radians) {
  if (!std::isfinite(radians)) {
    return radians - radians;
  }
  const QuarterTurns turns = Reduced(radians);
  switch (turns.quarters & 3) {
    case 0:
      return SinNear(turns.remainder);
    case 1:
      return CosNear(turns.remainder);
    case 2:
      return -SinNear(turns.remainder);
    default:
      return -CosNear(turns.remainder);
  }
}

double PortableCos(double radians) {
  if (!std::isfinite(radians)) {
    return radians - radians;
  }
  const QuarterTurns turns = Reduced(radians);
  switch (turns.quarters & 3) {
    case 0:
      return CosNear(turns.remainder);
    case 1:
      return -SinNear(turns.remainder);
    case 2:
      return -CosNear(turns.remainder);
    default:
      return SinNear(turns.remainder);
  }
}

CosSin PortableCosSinDegrees(double degrees) {
  constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
  if (!std::isfinite(degrees)) {
    const double nan = degrees - degrees;
    return {nan, nan};
  }
  const double turned = std::fmod(degrees, 360.0);
  const double quarters = std::round(turned / 90.0);
  const double radians = (turned - 90.0 * quarters) / degreesPerRadian;
  const double cos = radians == 0.0 ? 1.0 : CosNear(radians);
  const double sin = radians == 0.0 ? 0.0 : SinNear(radians);
  switch ((static_cast<int>(quarters) + 4) % 4) {
    case 0:
      return {cos, sin};
    case 1:
      return {-sin, cos};
    case 2:
      return {-cos, -sin};
    default:
      return {sin, -cos};
  }
}

double PortableAtan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) {
    return x + y;
  }
  const bool left = std::signbit(x);
  if (y == 0.0) {
    return left ? std::copysign(halfTurn, y) : y;
  }
  double angle = 0.0;
  if (std::isinf(x) && std::isinf(y)) {
    angle = left ? 3.0 * eighthTurn : eighthTurn;
  } else {
    // Between the ray and the nearer half of the x axis, then from +x.
    const double towardsX = AtanOfPositive(std::abs(y) / std::abs(x));
    angle = left ? halfTurn - (towardsX - halfTurnTail) : towardsX;
  }
  return std::copysign(angle, y);
}

}  // namespace sim
