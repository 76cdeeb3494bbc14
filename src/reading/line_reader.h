// Splits a patch stream into physical lines, reading it in large blocks.
//
// This is the one place that cuts a patch into lines (line_format.h holds
// their limits and their white space): a line starts at the first
// character that is not white space and ends before its newline; only its
// first kMaxScanChars characters count, and the rest of a longer line is read
// past, never taken for a line of its own. So the pairs of a patch do not
// depend on where a block boundary falls, and memory stays fixed whatever
// the line length.
//
// For speed the reader hands out a window rather than a line: the line's
// start and what follows it in the block, up to kMaxScanChars characters,
// newline and all. A scan reads from the window's start, stops at the first
// newline, and tells endLine where it stopped, so that a line is looked at
// once and not split first. Mostly the reader has found the newline itself
// with a few wide compares, and endLine has nothing left to do: then the
// next line's start does not wait for this line's scan. lineOf() gives the
// line itself where a scan needs it whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "base/line_format.h"
#include "base/words.h"
#include "reading/byte_masks.h"

inline constexpr std::size_t kReadBlockSize = std::size_t{64} * 1024;

class LineReader {
 public:
  // Only the NUL that stands for the empty data is written here: clearing
  // the whole block cost a typical run 65,000 of its 400,000 instructions.
  explicit LineReader(std::FILE* stream) : stream_(stream) { block_[0] = '\0'; }

  // Gives the window of the next line: from its first character that is not
  // white space, at most kMaxScanChars characters, which may run past its
  // newline. Lasts until the next call. False at the end of the input and
  // after a read error; the stream's error flag tells the two apart.
  bool nextWindow(std::string_view& window) {
    // Mostly a whole window is left in the block and the line starts after
    // at most seven spaces, which one word finds: the first byte that is
    // not a space, or the eighth. Anything else, a blank line among them,
    // takes the careful way.
    if (position_ < quickEnd_) {
      const char* const at = block_.data() + position_;
      const std::uint64_t notSpaces = (load8(at) ^ (kOnes * ' ')) | std::uint64_t{1} << 63U;
      const char* const start = at + (static_cast<unsigned>(__builtin_ctzll(notSpaces)) >> 3U);
      // The line's end is found here, apart from the scan, so that the
      // next line need not wait for this one's scan to finish.
      const std::uint64_t newlines = newlineMask(at) | newlineMask(at + 16) << 16U |
                                     std::uint64_t{newlineMask(at + 32)} << 32U;
      if (!isScanSpace(*start) && newlines != 0) {
        position_ += static_cast<unsigned>(__builtin_ctzll(newlines)) + 1U;
        window = {start, kMaxScanChars};
        return true;
      }
    }
    return nextWindowCarefully(window);
  }

  // The line in `window`: the window up to its first newline.
  static std::string_view lineOf(std::string_view window);

  // Ends the line of the current window. `scanned` points into the window,
  // not past the line's newline; the newline is looked for from there.
  void endLine(const char* scanned) {
    if (!carefulWindow_) {
      return;  // the quick way has moved on to the next line already
    }
    carefulWindow_ = false;
    // After a pair the newline is mostly the next character or the one after.
    // The NUL after the data stops the second look at the end of the block.
    const auto at = static_cast<std::size_t>(scanned - block_.data());
    if (*scanned == ',' && scanned[1] == '\n') {
      position_ = at + 2;
      return;
    }
    if (*scanned == '\n') {
      position_ = at + 1;
      return;
    }
    findEndOfLine(scanned);
  }

  // Gives the next line itself, as lineOf(window) of the next window.
  bool next(std::string_view& line);

  // Where `at`, a character of the current window, stands in the stream:
  // the count of bytes before it. Checks that point at a line need it.
  [[nodiscard]] std::size_t offsetOf(const char* at) const {
    return blockStart_ + static_cast<std::size_t>(at - block_.data());
  }

 private:
  // Seven bytes of leading spaces, then a whole window.
  static constexpr std::size_t kRoomForQuickWindow = 7 + kMaxScanChars;

  // Where the quick way to the next window stops: kRoomForQuickWindow
  // before the end of the data, and at once while a cut line is passed over.
  void setQuickEnd() {
    quickEnd_ = skipping_ || end_ < kRoomForQuickWindow ? 0 : end_ - kRoomForQuickWindow;
  }

  bool nextWindowCarefully(std::string_view& window);
  void findEndOfLine(const char* scanned);
  bool refill();
  bool skipLeadingWhiteSpace();
  void skipRestOfLine();

  std::FILE* stream_;
  // The stream offset of the block's first byte.
  std::size_t blockStart_ = 0;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::size_t quickEnd_ = 0;
  // The window was handed out the careful way: its line ends in endLine.
  bool carefulWindow_ = false;
  // The input is read to its end; no call to fread is left to make.
  bool exhausted_ = false;
  // The previous line was cut; its rest must be passed over first.
  bool skipping_ = false;
  // The data, then a NUL, so that a look one past the data finds no newline.
  // Nothing past that NUL is read, so the rest is left uninitialised.
  std::array<char, kReadBlockSize + 1> block_;
};
