// The figures that the parameter reference prints, held against scaleValue
// itself: for every row, the number where each byte starts is found on the
// binary64 numbers, and the printed ends and steps must agree with those
// numbers all along the range, not only at its two ends.
#include "parameter_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "params/mapping_table.h"
#include "params/scaling.h"

namespace {

int byteAt(const MappingRow& row, double x) { return scaleValue(row.kind, row.low, row.high, x); }

// Where bytes 1 to 255 start, at [1] to [255].
std::vector<double> startsOf(const MappingRow& row) {
  std::vector<double> starts(256, 0.0);
  for (int byte = 1; byte <= 255; ++byte) {
    starts[static_cast<std::size_t>(byte)] = smallestGiving(row, byte);
  }
  return starts;
}

// The number at the start of a printed figure, past a minus sign or a
// multiplication sign: "−1200 cents", "×1.0275", "0.03125 from 254 to 255".
double leadingNumber(std::string_view text) {
  constexpr std::string_view kMinus = "\xE2\x88\x92";
  constexpr std::string_view kTimes = "\xC3\x97";
  double sign = 1.0;
  if (text.substr(0, kMinus.size()) == kMinus) {
    sign = -1.0;
    text.remove_prefix(kMinus.size());
  } else if (text.substr(0, kTimes.size()) == kTimes) {
    text.remove_prefix(kTimes.size());
  }
  const std::string digits(text);
  char* end = nullptr;
  const double x = std::strtod(digits.c_str(), &end);
  EXPECT_NE(end, digits.c_str()) << "no number in \"" << digits << "\"";
  return sign * x;
}

// Four significant digits hold a number to within half a unit of the
// fourth: a relative 0.0005 at most.
void expectShownAs(double exact, double shown) {
  EXPECT_NEAR(shown, exact, 0.0005 * std::fabs(exact));
}

// The search itself, where the starts are known exactly: a Direct byte b
// starts at b - 0.5, since halves round up.
TEST(SmallestGiving, FindsTheExactStartsOfDirectBytes) {
  const MappingRow& direct = mappings[*findMappingByName("osc0_waveform")];
  for (int byte = 1; byte <= 255; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(smallestGiving(direct, byte), byte - 0.5);
  }
}

// In every row, the number found gives the byte and the double just below
// it gives less.
TEST(SmallestGiving, IsTheFirstDoubleOfEachByteInEveryRow) {
  for (const MappingRow& row : mappings) {
    if (row.kind == ScaleKind::Flag) {
      continue;
    }
    SCOPED_TRACE(std::string(row.name));
    for (int byte = 1; byte <= 255; ++byte) {
      const double start = smallestGiving(row, byte);
      const double below = std::nextafter(start, -std::numeric_limits<double>::infinity());
      ASSERT_GE(byteAt(row, start), byte) << "byte " << byte;
      ASSERT_LT(byteAt(row, below), byte) << "byte " << byte;
    }
  }
}

// "0 at" and "255 at" give those bytes, and lie within two steps of where 1
// and 255 start, so that an end written far inside the saturation shows.
// Two, as a Bipolar row's +high lies one and a half steps past where 255
// starts: -high to +high spans 0 to 256.
TEST(ParameterReference, EndsLieWhereTheBytesZeroAndFullAre) {
  for (const MappingRow& row : mappings) {
    if (row.kind == ScaleKind::Flag) {
      continue;
    }
    SCOPED_TRACE(std::string(row.name));
    const RowFigures figures = figuresOf(row, Markup::Markdown);
    const std::vector<double> starts = startsOf(row);
    const double zeroAt = leadingNumber(figures.zeroAt);
    const double fullAt = leadingNumber(figures.fullAt);
    EXPECT_EQ(byteAt(row, zeroAt), 0);
    EXPECT_EQ(byteAt(row, fullAt), 255);
    EXPECT_GT(zeroAt, starts[1] - 2.0 * (starts[2] - starts[1]));
    EXPECT_LT(fullAt, starts[255] + 2.0 * (starts[255] - starts[254]));
  }
}

// "One step" is how far apart the numbers lie where 254 and 255 start (in a
// Logarithmic row, how many times the one is the other). Every law but
// SquareRoot keeps that step from 1 to 255; a SquareRoot row's steps grow
// from the one printed for 1 to 2 up to the one printed for 254 to 255.
TEST(ParameterReference, StepsAreThoseOfTheBytesAllAlongTheRange) {
  for (const MappingRow& row : mappings) {
    if (row.kind == ScaleKind::Flag) {
      continue;
    }
    SCOPED_TRACE(std::string(row.name));
    const std::string step = figuresOf(row, Markup::Markdown).step;
    const double shown = leadingNumber(step);
    const std::vector<double> starts = startsOf(row);
    if (row.kind == ScaleKind::SquareRoot) {
      expectShownAs(starts[255] - starts[254], shown);
      const std::size_t finest = step.find(", ");
      ASSERT_NE(finest, std::string::npos) << step;
      expectShownAs(starts[2] - starts[1],
                    leadingNumber(std::string_view(step).substr(finest + 2)));
      for (std::size_t byte = 2; byte < 255; ++byte) {
        EXPECT_LE(starts[byte] - starts[byte - 1], starts[byte + 1] - starts[byte]) << byte;
      }
      continue;
    }
    for (std::size_t byte = 2; byte <= 255; ++byte) {
      SCOPED_TRACE(byte);
      if (row.kind == ScaleKind::Logarithmic) {
        // Printed to four places.
        EXPECT_NEAR(starts[byte] / starts[byte - 1], shown, 0.00005);
      } else {
        expectShownAs(starts[byte] - starts[byte - 1], shown);
      }
    }
  }
}

// An on/off row is 0 only for zero and 1 for every other number, so it has
// neither a 255 nor a step; its figures say so in words.
TEST(ParameterReference, FlagRowsSayWhatTheirByteIs) {
  const MappingRow& row = mappings[*findMappingByName("osc0_active")];
  const RowFigures figures = figuresOf(row, Markup::Markdown);
  EXPECT_EQ(figures.zeroAt, "0 only");
  EXPECT_EQ(figures.fullAt, "never: 1 for any other number");
  for (const double zero : {0.0, -0.0}) {
    EXPECT_EQ(byteAt(row, zero), 0);
  }
  for (const double other :
       {std::numeric_limits<double>::denorm_min(), -2.0, 255.0,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(byteAt(row, other), 1) << other;
  }
  EXPECT_NE(roffList().find("0 for zero, 1 for any other number; never 255."), std::string::npos);
}

}  // namespace
