#include "params/scaling.h"

#include <cmath>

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
      const double t = x - low;
      const double d = high - low;
      return clampByte((t * kFullScale) / d);
    }
    case ScaleKind::SquareRoot: {
      const double q = x / high;
      return clampByte(std::sqrt(q) * kFullScale);
    }
    case ScaleKind::Logarithmic: {
      // Written as "low > x" so that a NaN x stays NaN rather than becoming low.
      const double m = low > x ? low : x;
      const double a = std::log(m / low);
      const double b = std::log(high / low);
      return clampByte((a * kFullScale) / b);
    }
    case ScaleKind::Bipolar:
      return clampByte((x * kCentre) / high + kCentre);
    case ScaleKind::Offset:
      return clampByte(x + kCentre);
  }
  // Only reachable with a value outside the enumeration.
  return 0;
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
