// Recognises the one kind of patch line that counts: a quoted key, a colon
// and a number, as in `  "osc0_gain": 1.5,`. Whatever follows the number is
// not looked at.
//
// The rules are those of sscanf(line, " \"%127[^\"]\" : %lf", key, &number)
// reporting two conversions: the key is the raw bytes between the quotes
// (1 to 127 of them, escapes not decoded), and the number is anything the
// standard floating-point scan takes, hexadecimal, infinities and NaN
// included. A NUL ends the line, as it ends a C string, and only the first
// kMaxScanChars characters are looked at.
//
// Most lines have one plain shape, which a hand-written matcher reads fast;
// every line it is not sure of goes to sscanf itself, so both give the same
// key bytes and the same double, bit for bit. The matcher may be handed more
// than the line, as the line reader's window: a newline ends the line.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/line_format.h"

struct ScannedPair {
  std::string_view key;  // into the scanned line, or into keyBuffer
  double number = 0.0;
  // Where the fast matcher stopped reading: just after the number.
  const char* rest = nullptr;
  std::array<char, kMaxKeyChars + 1> keyBuffer{};
};

// True when `line` holds a pair; then `pair` holds it. `pair.key` lasts as
// long as both `line` and `pair`.
bool scanPairLine(std::string_view line, ScannedPair& pair);

// The two halves of scanLine, for tests and benchmarks.
enum class FastScan { Pair, NoPair, Unsure };

// Decides only the plain shape: a quote first, a key without control
// characters, a colon and a decimal number without exponent, ended by a
// comma, a bracket, white space or the end. Everything else is Unsure. `text`
// is a line, or more than one: its first newline ends the line.
FastScan scanCommonShape(std::string_view text, ScannedPair& pair);

// The rules themselves, through sscanf.
bool scanWithSscanf(std::string_view line, ScannedPair& pair);

// The one choice between the halves, for scanPairLine and for the reading
// loop: whether the line that `text` starts with holds a pair. The fast
// matcher reads `text` in place, and `decided(at)` learns where it stopped:
// just after a pair's number, or at `text`'s start when there is no pair.
// Only a line it is not sure of is cut out, by `cutLine()`, for sscanf.
template <typename Decided, typename CutLine>
bool scanLine(std::string_view text, ScannedPair& pair, Decided&& decided, CutLine&& cutLine) {
  switch (scanCommonShape(text, pair)) {
    case FastScan::Pair:
      decided(pair.rest);
      return true;
    case FastScan::NoPair:
      decided(text.data());
      return false;
    case FastScan::Unsure:
      return scanWithSscanf(cutLine(), pair);
  }
  return false;
}
