// The scaling laws on the table's own rows, with the halves and the
// operation-order cases that tell a right implementation from a near one.
#include "params/scaling.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>

#include "params/mapping_table.h"
#include "params/row_facts.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ClampCase {
  double x;
  int expected;
};

void checkClamp(std::initializer_list<ClampCase> cases) {
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x));
    EXPECT_EQ(clampByte(c.x), c.expected);
  }
}

TEST(ClampByte, RoundsHalfAwayFromZeroAndSaturates) {
  checkClamp({
      {0.0, 0},
      {-0.0, 0},
      {2.5, 3},
      {1.49999, 1},
      {0.49999999999999994, 0},
      {-0.4, 0},
      {-0.5, 0},
      {254.5, 255},
      {255.4, 255},
      {255.49999999999997, 255},
      {255.5, 255},
      {300.0, 255},
      {127.5, 128},
      {1.0, 1},
  });
}

// Numbers the 64-bit rounding cannot represent saturate by sign.
TEST(ClampByte, SaturatesNumbersWithoutA64BitRounding) {
  checkClamp({
      {kNaN, 0},
      {-kNaN, 0},
      {kInf, 255},
      {-kInf, 0},
      {9223372036854775808.0, 255},
      {-9223372036854775808.0, 0},
      {1e300, 255},
      {-1e300, 0},
  });
}

struct ScaleCase {
  const char* row;  // a field name from the table
  double x;
  int expected;
};

void checkScaling(std::initializer_list<ScaleCase> cases) {
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + std::to_string(c.x));
    const auto position = findMappingByName(c.row);
    ASSERT_TRUE(position.has_value());
    const MappingRow& row = mappings[*position];
    EXPECT_EQ(scaleValue(row.kind, row.low, row.high, c.x), c.expected);
  }
}

TEST(ScaleValue, FollowsEachLawOnTheTableRows) {
  checkScaling({
      // Direct
      {"osc0_waveform", 2.0, 2},
      {"osc0_waveform", 2.5, 3},
      {"osc0_waveform", -1.0, 0},
      {"osc0_waveform", 256.0, 255},
      // Flag: no rounding, any nonzero number is on.
      {"osc0_active", 0.3, 1},
      {"osc0_active", -2.0, 1},
      {"osc0_active", 0.0, 0},
      {"osc0_active", -0.0, 0},
      // Linear: multiply before dividing, so exact halves stay halves.
      {"filter_resonance", 0.825, 213},  // exactly 212.5
      {"filter_resonance", 0.693, 178},  // 178.49999999999997
      {"filter_resonance", 0.495, 128},  // exactly 127.5
      {"osc0_gain", 1.0, 64},
      {"osc0_gain", 2.0, 128},
      {"osc0_gain", 5.0, 255},
      {"osc0_gain", -1.0, 0},
      {"osc0_dutyCycle", 0.05, 0},
      {"osc0_dutyCycle", 0.5, 128},
      {"osc0_dutyCycle", 0.95, 255},
      {"osc0_dutyCycle", 0.25, 57},
      // SquareRoot
      {"ampEnv_attack", 1.0, 128},  // exactly 127.5
      {"ampEnv_attack", 0.01, 13},
      {"ampEnv_attack", 2.0, 180},
      {"ampEnv_attack", 4.0, 255},
      {"ampEnv_attack", 0.0, 0},
      {"ampEnv_attack", -1.0, 0},  // the root of a negative is NaN
      // Logarithmic: everything at or below low gives 0.
      {"filter_cutoff", 1000.0, 144},
      {"filter_cutoff", 440.0, 114},
      {"filter_cutoff", 20.0, 0},
      {"filter_cutoff", 10.0, 0},
      {"filter_cutoff", 0.0, 0},
      {"filter_cutoff", -5.0, 0},
      {"filter_cutoff", 20000.0, 255},
      {"lfo0_rate", 1.0, 127},  // 127.49999999999999, just under the half
      // Bipolar: divide before adding the centre.
      {"osc0_detune", -1200.0, 0},
      {"osc0_detune", -600.0, 64},
      {"osc0_detune", 0.0, 128},
      {"osc0_detune", 7.0, 129},
      {"osc0_detune", 600.0, 192},
      {"osc0_detune", 1200.0, 255},
      {"osc0_modDepth0", 0.25, 192},
      {"osc0_modDepth0", -0.5, 0},
      // Offset
      {"osc0_octave", -1.0, 127},
      {"osc0_octave", 2.0, 130},
      {"osc0_octave", -128.0, 0},
      {"osc0_octave", -200.0, 0},
      {"osc0_octave", 127.0, 255},
      {"osc0_octave", 128.0, 255},
  });
}

// Every row at a number inside its range, so that each row's own law and
// bounds decide the byte rather than a saturation.
TEST(ScaleValue, ConvertsEveryRowInsideItsRange) {
  for (std::size_t position = 0; position < kRowFacts.size(); ++position) {
    const RowFact& fact = kRowFacts[position];
    SCOPED_TRACE(std::string(fact.name) + " " + std::to_string(fact.inside));
    const MappingRow& row = mappings[position];
    EXPECT_EQ(scaleValue(row.kind, row.low, row.high, fact.inside), fact.insideByte);
  }
}

// On or next to a half in every law, where the operation order, the
// rounding direction or a conversion before the sum decides the byte.
TEST(ScaleValue, DecidesHalvesInEveryLaw) {
  checkScaling({
      // Direct: exact halves round away from zero; the largest double
      // below a half rounds down.
      {"osc0_waveform", 6.5, 7},
      {"osc0_waveform", 0.49999999999999994, 0},
      // Flag: no rounding at all, so numbers below a half are on.
      {"osc0_active", 0.49999999999999994, 1},
      {"osc0_active", 5e-324, 1},
      // Linear: exactly 212.5, and (2 * 255) / 4 = 127.5.
      {"filter_resonance", 0.825, 213},
      {"osc0_gain", 2.0, 128},
      // SquareRoot: exactly 127.5.
      {"ampEnv_attack", 1.0, 128},
      // Logarithmic: 127.49999999999999 multiplying first; dividing first,
      // or by a precomputed reciprocal, gives exactly 127.5 and so 128.
      {"lfo0_rate", 1.0, 127},
      {"lfo1_rate", 1.0, 127},
      // Bipolar: (-1195.3125 * 128) / 1200 + 128 is exactly 0.5; with a
      // precomputed 128 / 1200 it falls just under 0.5.
      {"osc0_detune", -1195.3125, 1},
      {"osc0_detune", -600.0, 64},
      // Offset: the sum is rounded as a double before the byte, so
      // 0.49999999999999994 + 128 is 128.5 and gives 129, not 128; and
      // -127.5 + 128 is exactly 0.5.
      {"osc0_octave", 0.49999999999999994, 129},
      {"osc0_octave", -127.5, 1},
      {"osc1_octave", 2.4999999999999996, 131},
  });
}

// Numbers whose every step, rounded as binary64, lands on one side of a
// half, while the x87 unit of i386, computing with a wider mantissa and
// rounding again when it stores, lands on the other. Found by converting
// random patches on i386 and on amd64 and comparing the bytes.
TEST(ScaleValue, RoundsEveryStepAsBinary64) {
  checkScaling({
      // Linear: (t * 255) / d is exactly 208.5, and 18.499999999999996.
      {"filter_resonance", 0.809470588235294, 209},
      {"filter_resonance", 0.0718235294117647, 18},
      // SquareRoot: the root times 255 is exactly 186.5, and
      // 251.49999999999997.
      {"ampEnv_attack", 2.139623221837754, 187},
      {"ampEnv_decay", 3.890949634755863, 251},
      // Logarithmic: exactly 166.5 and 162.5.
      {"lfo1_rate", 2.50012726509507, 167},
      {"filter_cutoff", 1632.280158650365, 163},
      // Bipolar: the quotient plus 128 is exactly 38.5 and 165.5.
      {"filter_resModDepth", -0.6922265625, 39},
      {"filter_modDepth", 2343.749999999999, 166},
  });
}

// Overflowing, infinite and NaN numbers never depend on what the rounding
// does with them: they saturate, except that a flag counts NaN as on.
TEST(ScaleValue, SaturatesNonFiniteNumbersInEveryLaw) {
  checkScaling({
      {"osc0_waveform", kNaN, 0},
      {"osc0_waveform", kInf, 255},
      {"osc0_waveform", -kInf, 0},
      {"osc0_active", kNaN, 1},
      {"osc0_active", kInf, 1},
      {"osc0_gain", kNaN, 0},
      {"osc0_gain", kInf, 255},
      {"osc0_gain", -kInf, 0},
      {"ampEnv_attack", kNaN, 0},
      {"ampEnv_attack", kInf, 255},
      {"filter_cutoff", kNaN, 0},
      {"filter_cutoff", kInf, 255},
      {"filter_cutoff", -kInf, 0},
      {"osc0_detune", kNaN, 0},
      {"osc0_detune", kInf, 255},
      {"osc0_detune", -kInf, 0},
      {"osc0_octave", 1e300, 255},
      {"osc0_octave", -1e300, 0},
  });
}

}  // namespace

// The range of each row, as the checker reports it, is where its law leaves
// saturation: the bounds give 0 and 255, and a step past them gives the same.
TEST(ScaleRange, BoundsEveryRowWhereItsLawSaturates) {
  for (const MappingRow& row : mappings) {
    SCOPED_TRACE(std::string(row.name));
    const auto range = scaleRange(row.kind, row.low, row.high);
    if (row.kind == ScaleKind::Flag) {
      EXPECT_FALSE(range.has_value());
      continue;
    }
    ASSERT_TRUE(range.has_value());
    const double step = (range->highest - range->lowest) / 100.0;
    EXPECT_EQ(scaleValue(row.kind, row.low, row.high, range->lowest), 0);
    EXPECT_EQ(scaleValue(row.kind, row.low, row.high, range->lowest - step), 0);
    EXPECT_GT(scaleValue(row.kind, row.low, row.high, range->lowest + 2 * step), 0);
    EXPECT_EQ(scaleValue(row.kind, row.low, row.high, range->highest), 255);
    EXPECT_EQ(scaleValue(row.kind, row.low, row.high, range->highest + step), 255);
    EXPECT_LT(scaleValue(row.kind, row.low, row.high, range->highest - 2 * step), 255);
  }
}

// A row of each law, with the range that the device's documentation gives it
// (a bipolar depth reaches as far down as up; an octave offset is a signed
// byte), and a flag, which takes any number.
TEST(ScaleRange, GivesTheDocumentedRangeOfARowOfEachLaw) {
  struct Case {
    const char* row;
    double lowest;
    double highest;
  };
  for (const Case& c : {Case{"osc0_waveform", 0.0, 255.0}, Case{"osc0_dutyCycle", 0.05, 0.95},
                        Case{"ampEnv_attack", 0.0, 4.0}, Case{"filter_cutoff", 20.0, 20000.0},
                        Case{"osc0_detune", -1200.0, 1200.0}, Case{"osc0_octave", -128.0, 127.0}}) {
    SCOPED_TRACE(c.row);
    const auto position = findMappingByName(c.row);
    ASSERT_TRUE(position.has_value());
    const MappingRow& row = mappings[*position];
    const auto range = scaleRange(row.kind, row.low, row.high);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->lowest, c.lowest);
    EXPECT_EQ(range->highest, c.highest);
  }
  const MappingRow& flag = mappings[*findMappingByName("osc0_active")];
  EXPECT_EQ(scaleRange(flag.kind, flag.low, flag.high), std::nullopt);
}
