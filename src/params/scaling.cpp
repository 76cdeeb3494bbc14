#include "params/scaling.h"

#include <cmath>

#include "base/binary64.h"

// Every step of a law through these, which round as binary64 on x87 too.
using binary64::add;
using binary64::divide;
using binary64::logarithm;
using binary64::multiply;
using binary64::squareRoot;
using binary64::subtract;

std::uint8_t clampByte(double x) {
  // Written so that NaN fails the first test.
  if (!(x >= 0.0)) {
    return 0;
  }
  if (x >= 255.5) {
    return 255;
  }
  return static_cast<std::uint8_t>(std::lround(x));
}

double lawValue(ScaleKind kind, double low, double high, double x) {
  switch (kind) {
    case ScaleKind::Direct:
      return x;
    case ScaleKind::Flag:
      // NaN compares unequal to zero, so it gives 1; both zeros give 0.
      return x != 0.0 ? 1 : 0;
    case ScaleKind::Linear: {
      const double t = subtract(x, low);
      const double d = subtract(high, low);
      return divide(multiply(t, kFullScale), d);
    }
    case ScaleKind::SquareRoot: {
      const double q = divide(x, high);
      return multiply(squareRoot(q), kFullScale);
    }
    case ScaleKind::Logarithmic: {
      const double a = logarithm(divide(x, low));
      const double b = logarithm(divide(high, low));
      return divide(multiply(a, kFullScale), b);
    }
    case ScaleKind::Bipolar:
      return add(divide(multiply(x, kCentre), high), kCentre);
    case ScaleKind::Offset:
      return add(x, kCentre);
  }
  // Only reachable with a value outside the enumeration.
  return 0.0;
}

std::uint8_t scaleValue(ScaleKind kind, double low, double high, double x) {
  if (kind == ScaleKind::Flag) {
    return static_cast<std::uint8_t>(lawValue(kind, low, high, x));
  }
  // A logarithm has no value at zero and below: the law holds every number
  // under its low bound there. Written as "low > x" so that a NaN x stays
  // NaN rather than becoming low.
  const double m = kind == ScaleKind::Logarithmic && low > x ? low : x;
  return clampByte(lawValue(kind, low, high, m));
}

double unsaturatedByte(ScaleKind kind, double low, double high, double x) {
  // Half away from zero, as clampByte rounds.
  return std::round(lawValue(kind, low, high, x));
}

std::optional<ScaleRange> scaleRange(ScaleKind kind, double low, double high) {
  switch (kind) {
    case ScaleKind::Direct:
      return ScaleRange{0.0, 255.0};
    case ScaleKind::Flag:
      return std::nullopt;
    case ScaleKind::Linear:
    case ScaleKind::Logarithmic:
      return ScaleRange{low, high};
    case ScaleKind::SquareRoot:
      return ScaleRange{0.0, high};
    case ScaleKind::Bipolar:
      return ScaleRange{-high, high};
    case ScaleKind::Offset:
      return ScaleRange{-kCentre, kFullScale - kCentre};
  }
  return std::nullopt;
}
