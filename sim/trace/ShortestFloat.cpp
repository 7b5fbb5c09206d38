#include "sim/trace/ShortestFloat.h"

#include "sim/trace/DecimalDigits.h"

namespace sim {

namespace {

// Schubfach's method for binary32. The float is c * 2^q; the bounds of its
// rounding interval, 4c - 2 (or - 1 at the bottom of a binade) and 4c + 2 in
// quarters, are scaled by one 64-bit overestimate of a power of ten, rounded to
// odd, which is exact enough for every float to tell which decimals the
// interval holds. Of the shortest it takes the one nearest the float, the even
// one on a tie: what std::to_chars writes.

constexpr int mantissaBits = 23;
constexpr int exponentBias = 127 + mantissaBits;

// 10^k scaled into [2^63, 2^64) and rounded up: floor(10^k * 2^(63 - floor(log2 10^k))) + 1,
// from k = leastPower on.
constexpr int leastPower = -31;
constexpr uint64_t scaledPowersOf10[77] = {
    0x81ceb32c4b43fcf5u, 0xa2425ff75e14fc32u, 0xcad2f7f5359a3b3fu, 0xfd87b5f28300ca0eu,
    0x9e74d1b791e07e49u, 0xc612062576589ddbu, 0xf79687aed3eec552u, 0x9abe14cd44753b53u,
    0xc16d9a0095928a28u, 0xf1c90080baf72cb2u, 0x971da05074da7befu, 0xbce5086492111aebu,
    0xec1e4a7db69561a6u, 0x9392ee8e921d5d08u, 0xb877aa3236a4b44au, 0xe69594bec44de15cu,
    0x901d7cf73ab0acdau, 0xb424dc35095cd810u, 0xe12e13424bb40e14u, 0x8cbccc096f5088ccu,
    0xafebff0bcb24aaffu, 0xdbe6fecebdedd5bfu, 0x89705f4136b4a598u, 0xabcc77118461cefdu,
    0xd6bf94d5e57a42bdu, 0x8637bd05af6c69b6u, 0xa7c5ac471b478424u, 0xd1b71758e219652cu,
    0x83126e978d4fdf3cu, 0xa3d70a3d70a3d70bu, 0xcccccccccccccccdu, 0x8000000000000001u,
    0xa000000000000001u, 0xc800000000000001u, 0xfa00000000000001u, 0x9c40000000000001u,
    0xc350000000000001u, 0xf424000000000001u, 0x9896800000000001u, 0xbebc200000000001u,
    0xee6b280000000001u, 0x9502f90000000001u, 0xba43b74000000001u, 0xe8d4a51000000001u,
    0x9184e72a00000001u, 0xb5e620f480000001u, 0xe35fa931a0000001u, 0x8e1bc9bf04000001u,
    0xb1a2bc2ec5000001u, 0xde0b6b3a76400001u, 0x8ac7230489e80001u, 0xad78ebc5ac620001u,
    0xd8d726b7177a8001u, 0x878678326eac9001u, 0xa968163f0a57b401u, 0xd3c21bcecceda101u,
    0x84595161401484a1u, 0xa56fa5b99019a5c9u, 0xcecb8f27f4200f3bu, 0x813f3978f8940985u,
    0xa18f07d736b90be6u, 0xc9f2c9cd04674edfu, 0xfc6f7c4045812297u, 0x9dc5ada82b70b59eu,
    0xc5371912364ce306u, 0xf684df56c3e01bc7u, 0x9a130b963a6c115du, 0xc097ce7bc90715b4u,
    0xf0bdc21abb48db21u, 0x96769950b50d88f5u, 0xbc143fa4e250eb32u, 0xeb194f8e1ae525feu,
    0x92efd1b8d0cf37bfu, 0xb7abc627050305aeu, 0xe596b7b0c643c71au, 0x8f7e32ce7bea5c70u,
    0xb35dbf821ae4f38cu,
};

// floor(log10(2^e)), floor(log10(3/4 * 2^e)) and floor(log2(10^e)) over the floats' exponents.
constexpr int FloorLog10Pow2(int e) {
  return (e * 1262611) >> 22;
}
constexpr int FloorLog10ThreeQuartersPow2(int e) {
  return (e * 1262611 - 524031) >> 22;
}
constexpr int FloorLog2Pow10(int e) {
  return (e * 1741647) >> 19;
}

// The bits 64 to 95 of g * cp, their lowest bit set when any bit below is.
uint32_t RoundToOdd(uint64_t g, uint32_t cp) {
  uint64_t low = uint64_t{cp} * static_cast<uint32_t>(g);
  uint64_t upper = (low >> 32) + uint64_t{cp} * static_cast<uint32_t>(g >> 32);
  auto high = static_cast<uint32_t>(upper >> 32);
  return high | (static_cast<uint32_t>(upper) > 1 ? 1u : 0u);
}

// value = digits * 10^exponent, digits without trailing zeros.
struct Decimal {
  uint32_t digits;
  int exponent;
};

Decimal WithoutTrailingZeros(uint32_t digits, int exponent) {
  while (digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  return {digits, exponent};
}

// For a finite, non-zero float of these mantissa and exponent bits.
Decimal ShortestDecimal(uint32_t mantissa, uint32_t biasedExponent) {
  uint32_t c = mantissa;
  int q = 1 - exponentBias;
  if (biasedExponent != 0) {
    c |= 1u << mantissaBits;
    q = static_cast<int>(biasedExponent) - exponentBias;
    // A whole number below 2^24 is its own shortest decimal.
    if (q <= 0 && q >= -mantissaBits && (c & ((1u << -q) - 1)) == 0) {
      return WithoutTrailingZeros(c >> -q, 0);
    }
  }
  bool even = (c & 1) == 0;
  bool closerBelow = mantissa == 0 && biasedExponent > 1;
  int k = closerBelow ? FloorLog10ThreeQuartersPow2(q) : FloorLog10Pow2(q);
  int h = q + FloorLog2Pow10(-k) + 1;
  uint64_t g = scaledPowersOf10[-k - leastPower];
  uint32_t vbl = RoundToOdd(g, (4 * c - 2 + (closerBelow ? 1 : 0)) << h);
  uint32_t vb = RoundToOdd(g, (4 * c) << h);
  uint32_t vbr = RoundToOdd(g, (4 * c + 2) << h);
  // Reading back rounds a tie to the even float: an even one's bounds are its own.
  uint32_t lower = vbl + (even ? 0 : 1);
  uint32_t upper = vbr - (even ? 0 : 1);
  uint32_t s = vb / 4;
  if (s >= 10) {
    uint32_t sp = s / 10;
    bool belowInside = lower <= 40 * sp;
    bool aboveInside = 40 * sp + 40 <= upper;
    if (belowInside != aboveInside) {
      return WithoutTrailingZeros(sp + (aboveInside ? 1 : 0), k + 1);
    }
  }
  bool belowInside = lower <= 4 * s;
  bool aboveInside = 4 * s + 4 <= upper;
  if (belowInside != aboveInside) {
    return WithoutTrailingZeros(s + (aboveInside ? 1 : 0), k);
  }
  uint32_t mid = 4 * s + 2;
  bool up = vb > mid || (vb == mid && (s & 1) != 0);
  return WithoutTrailingZeros(s + (up ? 1 : 0), k);
}

// The exact value of a float that is a whole number below 2^64.
uint64_t WholeValue(uint32_t mantissa, uint32_t biasedExponent) {
  uint64_t c = (1u << mantissaBits) | mantissa;
  int q = static_cast<int>(biasedExponent) - exponentBias;
  return q >= 0 ? c << q : c >> -q;
}

// d.ddde+XX: the digits written one place on, their first moved before the point.
char* PutScientific(char* out, uint32_t digits, int count, int exponent) {
  PutDigits(out + 1, digits, count);
  out[0] = out[1];
  out[1] = '.';
  out += count > 1 ? count + 1 : 1;
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  return PutTwoOrThreeDigits(out, static_cast<uint32_t>(exponent < 0 ? -exponent : exponent));
}

// Fixed with a fraction: the point among the digits, or "0.", zeros and the digits.
char* PutFraction(char* out, uint32_t digits, int count, int pointAfter) {
  if (pointAfter > 0) {
    int fractionDigits = count - pointAfter;
    uint32_t scale = powersOf10[fractionDigits];
    PutDigits(out, digits / scale, pointAfter);
    out[pointAfter] = '.';
    PutDigits(out + pointAfter + 1, digits % scale, fractionDigits);
    return out + count + 1;
  }
  // Fixed is the shorter only down to 0.000d, so four zeros cover the most.
  static_assert(maxFloatChars >= 2 + 4 + decimalDigitsOf32);
  __builtin_memcpy(out, "0.0000", 6);
  out += 2 - pointAfter;
  PutDigits(out, digits, count);
  return out + count;
}

}  // namespace

char* PutShortestFloat(char* out, float value) {
  auto bits = __builtin_bit_cast(uint32_t, value);
  uint32_t mantissa = bits & ((1u << mantissaBits) - 1);
  uint32_t biasedExponent = (bits >> mantissaBits) & 0xffu;
  if ((bits >> 31) != 0) {
    *out++ = '-';
  }
  if (biasedExponent == 0xffu) {
    __builtin_memcpy(out, mantissa == 0 ? "inf" : "nan", 3);
    return out + 3;
  }
  if (biasedExponent == 0 && mantissa == 0) {
    *out++ = '0';
    return out;
  }
  Decimal decimal = ShortestDecimal(mantissa, biasedExponent);
  int count = DigitCount(decimal.digits);
  int scientificExponent = decimal.exponent + count - 1;
  int absoluteExponent = scientificExponent < 0 ? -scientificExponent : scientificExponent;
  int scientificLength = count + (count > 1 ? 1 : 0) + 2 + (absoluteExponent >= 100 ? 3 : 2);
  int fixedLength = decimal.exponent >= 0     ? count + decimal.exponent
                    : scientificExponent >= 0 ? count + 1
                                              : count + 1 - scientificExponent;
  if (fixedLength > scientificLength) {
    return PutScientific(out, decimal.digits, count, scientificExponent);
  }
  if (decimal.exponent >= 0) {
    return PutUnsigned(out, WholeValue(mantissa, biasedExponent));
  }
  return PutFraction(out, decimal.digits, count, scientificExponent + 1);
}

}  // namespace sim
