// The seven laws that turn a patch number into a device byte.
//
// Every law is binary64 arithmetic in a fixed operation order: multiply by
// the full scale or the centre before dividing, no fused multiply-add, no
// precomputed reciprocal. Results that land on or next to a half depend on
// that order, so the build keeps -ffp-contract=off and never -ffast-math.
#pragma once

#include <cstdint>
#include <optional>

enum class ScaleKind : std::uint8_t {
  Direct = 0,
  Flag = 1,
  Linear = 2,
  SquareRoot = 3,
  Logarithmic = 4,
  Bipolar = 5,
  Offset = 6,
};

inline constexpr double kFullScale = 255.0;
inline constexpr double kCentre = 128.0;

// Rounds half away from zero and saturates to 0..255. NaN gives 0; +inf and
// anything from 255.5 up give 255; anything below 0 gives 0. Such numbers
// never reach the rounding, which has no 64-bit result for most of them.
std::uint8_t clampByte(double x);

// The device byte for patch number `x` under the law `kind` with the row's
// bounds. `low` and `high` are read only by the laws that need them.
std::uint8_t scaleValue(ScaleKind kind, double low, double high, double x);

// The law's own number for `x`, before anything holds it to the bytes: what
// scaleValue rounds with clampByte, after it holds a logarithmic row's `x` at
// its low bound. NaN where the law has no value, as for a square root of a
// number below zero; 0 or 1 for a flag.
double lawValue(ScaleKind kind, double low, double high, double x);

// The whole number that lawValue rounds to, half away from zero as clampByte
// rounds, before any saturation: beyond a row's range it leaves 0..255, and
// where it differs from scaleValue's byte the saturation changed what the
// device gets. NaN where the law has no value.
double unsaturatedByte(ScaleKind kind, double low, double high, double x);

// The numbers that a law spreads over the device's bytes: every number below
// `lowest` gives the byte of `lowest`, every one above `highest` that of
// `highest`, and NaN lies outside. Flag rows take any number and have none.
struct ScaleRange {
  double lowest;
  double highest;
};
std::optional<ScaleRange> scaleRange(ScaleKind kind, double low, double high);
