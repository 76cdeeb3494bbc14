// The operations that the laws and the reader build on, on operands whose
// exact result, rounded first to a wider mantissa as the x87 unit of i386
// does and then to a double, lands on the other neighbour: each must give
// the double nearest the exact result. The expected doubles were worked
// out apart from this code, in Python's binary64 arithmetic. Found by a
// search over short decimals.
#include "base/binary64.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A number the compiler cannot know, so that the operation runs on the
// processor: folded by the compiler, it would round as binary64 anywhere.
double atRunTime(double number) {
  volatile double opaque = number;
  return opaque;
}

TEST(Binary64, RoundsEachOperationOnce) {
  EXPECT_EQ(binary64::add(atRunTime(0.393247), atRunTime(808324.0)), 808324.393247);
  EXPECT_EQ(binary64::add(atRunTime(699.862), atRunTime(0.185136)), 700.047136);
  EXPECT_EQ(binary64::subtract(atRunTime(2197.37), atRunTime(-0.278098)), 2197.648098);
  EXPECT_EQ(binary64::multiply(atRunTime(2.05573), atRunTime(973.433)), 2001.1154210900002);
  EXPECT_EQ(binary64::multiply(atRunTime(2304.65), atRunTime(2937.98)), 6771015.607);
  EXPECT_EQ(binary64::divide(atRunTime(2877.0), atRunTime(1e6)), 0.002877);
  EXPECT_EQ(binary64::divide(atRunTime(491.0), atRunTime(1e8)), 4.91e-06);
  EXPECT_EQ(binary64::squareRoot(atRunTime(943073.0)), 971.1194571215223);
  EXPECT_EQ(binary64::squareRoot(atRunTime(0.299544)), 0.5473061300588548);
}

// A result past the largest double is infinite at once, as binary64 has
// it, even where the x87 unit's wider exponent could carry it further.
TEST(Binary64, OverflowsAtTheBinary64Range) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(binary64::divide(binary64::multiply(atRunTime(1e308), atRunTime(10.0)), 10.0), kInf);
  EXPECT_EQ(binary64::subtract(binary64::add(atRunTime(1.5e308), atRunTime(1.5e308)), 1.5e308),
            kInf);
}

}  // namespace
