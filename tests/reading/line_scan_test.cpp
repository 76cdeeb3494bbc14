// The fast matcher against the reference scan: for every line both must give
// pair or no pair alike, the same key bytes and the same double, bit for bit.
#include "reading/line_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::uint64_t bitsOf(double number) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}

std::string printable(const std::string& line) {
  std::string shown;
  for (const char c : line) {
    if (c >= ' ' && c <= '~') {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      shown += escaped;
    }
  }
  return shown;
}

// Checks one line; gives what the fast matcher decided.
FastScan expectSameAsReference(const std::string& line) {
  SCOPED_TRACE(printable(line));
  ScannedPair reference;
  const bool referenceFound = scanWithSscanf(line, reference);

  ScannedPair fast;
  const FastScan decision = scanCommonShape(line, fast);
  if (decision != FastScan::Unsure) {
    EXPECT_EQ(decision == FastScan::Pair, referenceFound);
  }
  if (decision == FastScan::Pair && referenceFound) {
    EXPECT_EQ(fast.key, reference.key);
    EXPECT_EQ(bitsOf(fast.number), bitsOf(reference.number));
  }

  // As the line reader hands a line over: with what follows it in the block.
  if (line.find('\n') == std::string::npos) {
    const std::string window = line + "\n\"osc1_gain\": 2,\n";
    ScannedPair windowed;
    EXPECT_EQ(scanCommonShape(window, windowed), decision);
    if (decision == FastScan::Pair) {
      EXPECT_EQ(windowed.key, fast.key);
      EXPECT_EQ(bitsOf(windowed.number), bitsOf(fast.number));
    }
  }

  ScannedPair combined;
  EXPECT_EQ(scanPairLine(line, combined), referenceFound);
  if (referenceFound) {
    EXPECT_EQ(combined.key, reference.key);
    EXPECT_EQ(bitsOf(combined.number), bitsOf(reference.number));
  }
  return decision;
}

std::vector<std::string> awkwardNumbers() {
  return {
      "1e",
      "1e+",
      "1e5",
      "1E-3",
      "0x",
      "0x1p-2",
      "0X1P3",
      "0x.p1",
      "infinit",
      "inf",
      "INF",
      "infinity",
      "-inf",
      "nan",
      "nan(12)",
      "nan(",
      "NaN",
      "+.5",
      "+1",
      "-0",
      "-0.0",
      "0",
      "00012",
      "-",
      "+",
      ".",
      "-.",
      ".5",
      "5.",
      "-.5",
      "1.5.3",
      "1..2",
      "--1",
      "1-2",
      "0.30000000000000004",
      "0.1000000000000000055511151231257827",
      "9007199254740993",
      "9007199254740992",
      "18446744073709551616",
      "123456789012345678901234567890",
      "2.2250738585072011e-308",
      "4.9e-324",
      "1e400",
      "1e-400",
      "179769313486231570000000000",
      // Around the eight digits that the quick reading takes at once.
      "1234567",
      "12345678",
      "123456789",
      "1234567.8",
      "1234567.",
      "12345678.",
      ".1234567",
      ".12345678",
      ".123456789",
      "-99999999",
      "9999999.9",
      "0.0000001",
      "1.2345678e1",
      "0.825",
      "0.693",
      "-600",
      "1000",
      "1,",
      "1}",
      "1]",
      "1 ",
      "1\t",
      "1\r",
      "1x",
      "1_",
      std::string("1\0", 2),
      std::string("\0", 1),
      "true",
      "null",
      "\"1\"",
      "[1]",
      std::string(45, '1'),
      "0." + std::string(30, '0') + "1",
  };
}

TEST(ScanPairLine, MatchesTheReferenceOnAwkwardNumbers) {
  for (const std::string& number : awkwardNumbers()) {
    for (const char* separator : {": ", ":", " : ", "\t:\t", " \r: ", "\v:\f"}) {
      expectSameAsReference("\"osc0_gain\"" + std::string(separator) + number);
    }
  }
}

TEST(ScanPairLine, MatchesTheReferenceOnAwkwardLines) {
  using namespace std::string_literals;
  const std::string lines[] = {
      "",
      "{",
      "}",
      " \"osc0_gain\": 1",
      "\t\"osc0_gain\": 1",
      "\r\"osc0_gain\": 1",
      "\"osc0_gain\" 1",
      "\"osc0_gain\"",
      "\"osc0_gain\":",
      "\"osc0_gain: 1",
      "\"\": 1",
      "\"a\"b\": 1",
      "\"a\\\"b\": 1",
      "\"osc0_gain\"\0: 1"s,
      "\"osc0\0gain\": 1"s,
      "\0\"osc0_gain\": 1"s,
      "\"\xff\xfe\": 1",
      "\"" + std::string(126, 'k') + "\": 1",
      "\"" + std::string(127, 'k') + "\": 1",
      "\"" + std::string(128, 'k') + "\": 1",
      "\"" + std::string(200, 'k') + "\": 1",
      "\"k\": " + std::string(600, '1'),
      "\"k\": 1, \"j\": 2",
      "x\"k\": 1",
  };
  for (const std::string& line : lines) {
    expectSameAsReference(line);
  }
}

// The fast path converts decimals of up to 19 digits with one exact
// division; beyond that, or with a fraction past the exact powers of ten,
// it hands over. Every fraction length from none to past the limit, with
// digits that stress the last bit, must give the reference's double.
TEST(ScanCommonShape, ConvertsEveryFractionLengthExactly) {
  const std::string digits = "9007199254740993145678901234";
  for (std::size_t fraction = 0; fraction <= 24; ++fraction) {
    for (const char* whole : {"0", "7", "-4503599627370497", "18446744073709551617"}) {
      std::string number = whole;
      if (fraction > 0) {
        number += "." + digits.substr(0, fraction);
      }
      const FastScan decision = expectSameAsReference("\"k\": " + number + ",");
      // A plain decimal of at most 40 characters never needs the reference.
      if (number.size() <= 40) {
        EXPECT_EQ(decision, FastScan::Pair) << number;
      }
    }
    // A single digit behind zeros: every power of ten that the fast path
    // divides by, with a quotient that shows a wrong one.
    if (fraction > 0) {
      expectSameAsReference("\"k\": 0." + std::string(fraction - 1, '0') + "3");
    }
  }
}

// Every start of a line, as the last window of the data is: the matcher
// must look at nothing past the view. What follows the view in the line
// closes the key and gives a pair, so a look past it shows as a pair or a
// number that the reference does not see; the same view copied alone into
// memory of its own size shows such a read to AddressSanitizer.
TEST(ScanCommonShape, StaysInsideAViewThatEndsInAKey) {
  for (const std::size_t keyLength :
       {1U, 7U, 8U, 9U, 15U, 16U, 17U, 31U, 32U, 33U, 126U, 127U, 128U}) {
    const std::string line = "\"" + std::string(keyLength, 'k') + "\": 12,\n";
    for (std::size_t cut = 1; cut < line.size(); ++cut) {
      const std::string_view view(line.data(), cut);
      SCOPED_TRACE(printable(std::string(view)));
      ScannedPair reference;
      const bool found = scanWithSscanf(view, reference);
      const std::vector<char> alone(view.begin(), view.end());
      for (const std::string_view text : {view, std::string_view(alone.data(), alone.size())}) {
        ScannedPair fast;
        const FastScan decision = scanCommonShape(text, fast);
        if (decision != FastScan::Unsure) {
          EXPECT_EQ(decision == FastScan::Pair, found);
        }
        if (decision == FastScan::Pair && found) {
          EXPECT_EQ(fast.key, reference.key);
          EXPECT_EQ(bitsOf(fast.number), bitsOf(reference.number));
        }
      }
    }
  }
}

// Of a line longer than the limit only the first kMaxScanChars characters
// count: a number that straddles the limit is read up to it, and one that
// starts at it or past it is none. Spaces before the number take the fast
// matcher, vertical tabs the reference scan.
TEST(ScanPairLine, ReadsANumberOnlyUpToTheLimit) {
  const std::string key = "\"osc0_gain\":";
  const std::string digits = "123456789012345678";
  for (const char blank : {' ', '\v'}) {
    for (std::size_t start = kMaxScanChars - digits.size() - 2; start <= kMaxScanChars + 2;
         ++start) {
      SCOPED_TRACE(testing::Message() << "number at " << start << ", blank " << int{blank});
      const std::string line = key + std::string(start - key.size(), blank) + digits + ",";
      ScannedPair pair;
      const bool found = scanPairLine(line, pair);
      if (start >= kMaxScanChars) {
        EXPECT_FALSE(found);
        continue;
      }
      const std::string counted = digits.substr(0, kMaxScanChars - start);
      ASSERT_TRUE(found);
      EXPECT_EQ(pair.key, "osc0_gain");
      EXPECT_EQ(pair.number, std::stod(counted)) << counted;
    }
  }
}

// Decimals whose one division the x87 unit of i386 rounds twice, first to
// its 64-bit mantissa and then to a double, one step away from the
// reference: short ones that the quick tail reads, and longer ones that
// the gathering reads. Found by a search over digits and powers of ten.
TEST(ScanCommonShape, ConvertsDecimalsThatARoundingTwiceGetsWrong) {
  for (const char* number : {"0.002877", "0.0010549", "0.00000491", "-0.00000982",
                             "7.420164553317806", "8062028.762179079", "0.007733617274123463"}) {
    EXPECT_EQ(expectSameAsReference(std::string("\"osc0_gain\": ") + number + ","), FastScan::Pair);
  }
}

// The fast matcher must decide the shapes that real patches hold, or it is
// no fast path.
TEST(ScanCommonShape, DecidesPlainLines) {
  const std::string pairs[] = {
      "\"osc0_gain\": 1,",
      "\"osc0_detune\": -600,",
      "\"filter_cutoff\": 1000",
      "\"osc0_dutyCycle\": 0.25",
      "\"lfo0_rate\": -0.0,",
      "\"k\":5}",
      "\"k\" : 0.12345678901234567,",
      "\"master_volume\": 0.8,",
      "\"k\": 00012 ",
  };
  for (const std::string& line : pairs) {
    EXPECT_EQ(expectSameAsReference(line), FastScan::Pair);
  }
  for (const std::string line : {"{", "}", "", "x\"k\": 1", "],"}) {
    EXPECT_EQ(expectSameAsReference(line), FastScan::NoPair);
  }
}

// Lines put together at random from the pieces that the scan's rules turn
// on, from a fixed start so that a failure repeats.
TEST(ScanPairLine, MatchesTheReferenceOnRandomLines) {
  const std::vector<std::string> pieces = {
      "\"",
      "\"",
      "\"",
      "osc0_gain",
      "k",
      ":",
      ":",
      " ",
      " ",
      "\t",
      "\r",
      "\v",
      "-",
      "+",
      ".",
      "0",
      "1",
      "5",
      "9",
      "12",
      "000",
      "e",
      "E",
      "e-",
      "x",
      "0x",
      "p",
      "inf",
      "nan",
      "(",
      ")",
      ",",
      "}",
      "{",
      "a",
      "_",
      std::string("\0", 1),
      "\xff",
      "\\",
      "12345678",
      "0.1",
      "1e308",
  };
  std::mt19937 random(20261220);  // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable on purpose
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 14);
  for (int i = 0; i < 200000; ++i) {
    std::string line = i % 2 == 0 ? "\"osc0_gain\":" : "";
    for (int n = length(random); n > 0; --n) {
      line += pieces[pick(random)];
    }
    expectSameAsReference(line);
    if (::testing::Test::HasFailure()) {
      return;  // one line is enough to show the fault
    }
  }
}

}  // namespace
