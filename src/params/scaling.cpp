#include "params/scaling.h"

#include <cmath>

#include "binary64.h"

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

std::uint8_t scaleValue(ScaleKind kind, double low, double high, double x) {
  switch (kind) {
    case ScaleKind::Direct:
      return clampByte(x);
    case ScaleKind::Flag:
      // NaN compares unequal to zero, so it gives 1; both zeros give 0.
      return x != 0.0 ? 1 : 0;
    case ScaleKind::Linear: {
      const double t = binary64::subtract(x, low);
      const double d = binary64::subtract(high, low);
      return clampByte(binary64::divide(binary64::multiply(t, kFullScale), d));
    }
    case ScaleKind::SquareRoot: {
      const double q = binary64::divide(x, high);
      return clampByte(binary64::multiply(binary64::squareRoot(q), kFullScale));
    }
    case ScaleKind::Logarithmic: {
      // Written as "low > x" so that a NaN x stays NaN rather than becoming low.
      const double m = low > x ? low : x;
      const double a = binary64::logarithm(binary64::divide(m, low));
      const double b = binary64::logarithm(binary64::divide(high, low));
      return clampByte(binary64::divide(binary64::multiply(a, kFullScale), b));
    }
    case ScaleKind::Bipolar:
      return clampByte(
          binary64::add(binary64::divide(binary64::multiply(x, kCentre), high), kCentre));
    case ScaleKind::Offset:
      return clampByte(binary64::add(x, kCentre));
  }
  // Only reachable with a value outside the enumeration.
  return 0;
}
