// The simulator's own sine, cosine and arc tangent against glibc's, which are
// correctly rounded or within half a unit of it: a wrong coefficient, a wrong
// quadrant or a lost bit of the reduction shows as many units off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "sim/world/PortableMath.h"

namespace {

using sim::PortableAtan2;
using sim::PortableCos;
using sim::PortableCosSinDegrees;
using sim::PortableSin;

// Units in the last place between two doubles of the same sign, or a huge
// count when they differ in sign or one is not a number.
std::int64_t UnitsApart(double a, double b) {
  if (a == b) {
    return 0;
  }
  if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b)) {
    return std::numeric_limits<std::int64_t>::max();
  }
  std::int64_t ia = 0;
  std::int64_t ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  return ia > ib ? ia - ib : ib - ia;
}

// glibc's own results on this 32-bit build are themselves a unit or so off at times.
constexpr std::int64_t allowedUnits = 2;

struct KnownCase {
  double x;
  double sin;  // correctly rounded, computed with exact rational arithmetic
  double cos;
};

// Huge arguments, the last the double nearest a multiple of pi/2
// (6381956970095103 * 2^797), whose cosine loses 61 bits to cancellation.
const KnownCase knownCases[] = {
    {0x1.0f0cf064dd592p+73, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
    {0x1.e17b84357691bp+122, 0x1.d78bbf2b8bb34p-2, 0x1.c67bbd1cb96c4p-1},
    {0x1.7e43c8800759cp+996, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1},
    {0x1.6ac5b262ca1ffp+849, 1.0, -0x1.14ae72e6ba22fp-61},
};

TEST(PortableMath, HugeArgumentsAreReducedExactly) {
  for (const KnownCase& c : knownCases) {
    EXPECT_LE(UnitsApart(PortableSin(c.x), c.sin), 1) << "sin " << c.x;
    EXPECT_LE(UnitsApart(PortableCos(c.x), c.cos), 1) << "cos " << c.x;
    EXPECT_LE(UnitsApart(PortableSin(-c.x), -c.sin), 1) << "sin " << -c.x;
    EXPECT_LE(UnitsApart(PortableCos(-c.x), c.cos), 1) << "cos " << -c.x;
  }
}

// Small, round and near quarter turns.
const double namedArguments[] = {1e-300,
                                 1e-9,
                                 0.1,
                                 0.5,
                                 0.785398163397448,
                                 0.7854,
                                 1.0,
                                 1.5707963267948966,
                                 2.0,
                                 3.141592653589793,
                                 4.0,
                                 6.283185307179586,
                                 10.0,
                                 100.0,
                                 1e5,
                                 1e10};

TEST(PortableMath, SinAndCosAgreeWithTheLibraryOnNamedArguments) {
  for (double x : namedArguments) {
    for (double signed_x : {x, -x}) {
      EXPECT_LE(UnitsApart(PortableSin(signed_x), std::sin(signed_x)), allowedUnits)
          << "sin " << signed_x;
      EXPECT_LE(UnitsApart(PortableCos(signed_x), std::cos(signed_x)), allowedUnits)
          << "cos " << signed_x;
    }
  }
}

TEST(PortableMath, SinAndCosAgreeWithTheLibraryOverEveryScale) {
  std::mt19937_64 random(21);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-30, 1000);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = std::ldexp(mantissa(random), exponent(random)) * (i % 2 == 0 ? 1 : -1);
    // Where the result is tiny next to 1, one unit of the argument's reduction
    // is many units of the result in both implementations: skip those.
    if (std::abs(std::sin(x)) < 1e-3 || std::abs(std::cos(x)) < 1e-3) {
      continue;
    }
    ASSERT_LE(UnitsApart(PortableSin(x), std::sin(x)), allowedUnits) << "sin " << x;
    ASSERT_LE(UnitsApart(PortableCos(x), std::cos(x)), allowedUnits) << "cos " << x;
    ++checked;
  }
  EXPECT_GT(checked, 190000);
}

TEST(PortableMath, SinAndCosOfWhatIsNotFiniteAreNotNumbers) {
  for (double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(PortableSin(x))) << x;
    EXPECT_TRUE(std::isnan(PortableCos(x))) << x;
  }
}

TEST(PortableMath, Atan2AgreesWithTheLibrary) {
  std::mt19937_64 random(22);
  std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 200000; ++i) {
    const double y = std::ldexp(mantissa(random), exponent(random));
    const double x = std::ldexp(mantissa(random), exponent(random));
    ASSERT_LE(UnitsApart(PortableAtan2(y, x), std::atan2(y, x)), allowedUnits)
        << "atan2 " << y << ", " << x;
  }
}

TEST(PortableMath, Atan2TakesTheLibrarysSpecialCases) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 1e300, -1e300, inf, -inf};
  for (double y : values) {
    for (double x : values) {
      const double expected = std::atan2(y, x);
      const double got = PortableAtan2(y, x);
      EXPECT_EQ(std::signbit(got), std::signbit(expected)) << y << ", " << x;
      EXPECT_LE(UnitsApart(got, expected), allowedUnits) << y << ", " << x;
    }
  }
  EXPECT_TRUE(std::isnan(PortableAtan2(std::nan(""), 1.0)));
  EXPECT_TRUE(std::isnan(PortableAtan2(1.0, std::nan(""))));
}

struct DegreesCase {
  std::string name;
  double degrees;
  double cos;
  double sin;
};

// Quarter turns are exact; so are whole turns added to any angle, of any size.
class QuarterTurns : public testing::TestWithParam<DegreesCase> {};

TEST_P(QuarterTurns, AreExact) {
  const DegreesCase& c = GetParam();
  const sim::CosSin got = PortableCosSinDegrees(c.degrees);
  EXPECT_EQ(got.cos, c.cos);
  EXPECT_EQ(got.sin, c.sin);
}

INSTANTIATE_TEST_SUITE_P(
    PortableMath, QuarterTurns,
    testing::Values(DegreesCase{"Zero", 0.0, 1.0, 0.0}, DegreesCase{"Quarter", 90.0, 0.0, 1.0},
                    DegreesCase{"Half", 180.0, -1.0, 0.0},
                    DegreesCase{"BackQuarter", -90.0, 0.0, -1.0},
                    DegreesCase{"ManyTurns", 360.0 * 12345.0 + 270.0, 0.0, -1.0},
                    DegreesCase{"HugeMultipleOf360", 0x1p100 * 45.0, 1.0, 0.0}),
    [](const auto& tested) { return tested.param.name; });

TEST(PortableMath, DegreesOfAnySizeTurnByWhatIsLeftOfTheirTurns) {
  // 1e37 degrees (a float's value) leaves this much past its last whole turn.
  const double huge = static_cast<double>(1e37f);
  const double left = std::fmod(huge, 360.0);
  const sim::CosSin turned = PortableCosSinDegrees(huge);
  const sim::CosSin reduced = PortableCosSinDegrees(left);
  EXPECT_EQ(turned.cos, reduced.cos);
  EXPECT_EQ(turned.sin, reduced.sin);
  const double radians = left * (3.14159265358979323846 / 180.0);
  EXPECT_NEAR(turned.cos, std::cos(radians), 1e-15);
  EXPECT_NEAR(turned.sin, std::sin(radians), 1e-15);
}

TEST(PortableMath, DegreesAgreeWithTheLibraryInRadians) {
  for (double degrees = -720.0; degrees <= 720.0; degrees += 0.37) {
    const sim::CosSin got = PortableCosSinDegrees(degrees);
    // The library's side carries the rounding of the angle in radians.
    const double radians = degrees / (180.0 / 3.14159265358979323846);
    const double tolerance = 4e-16 + std::abs(radians) * 0x1p-52;
    EXPECT_NEAR(got.cos, std::cos(radians), tolerance) << degrees;
    EXPECT_NEAR(got.sin, std::sin(radians), tolerance) << degrees;
  }
}

}  // namespace
