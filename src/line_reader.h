// Splits a patch stream into physical lines, reading it in large blocks.
//
// Of each line it gives only what a pair can be scanned from: the text after
// the leading white space, without the newline, cut at kMaxScanChars. The
// rest of a longer line is read past and never taken for a line of its own,
// so the pairs of a patch do not depend on where a buffer boundary falls, and
// memory stays fixed whatever the line length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

inline constexpr std::size_t kLineBufferSize = 512;
inline constexpr std::size_t kMaxScanChars = kLineBufferSize - 1;
inline constexpr std::size_t kReadBlockSize = std::size_t{64} * 1024;

class LineReader {
 public:
  explicit LineReader(std::FILE* stream) : stream_(stream) {}

  // Gives the next line. The view lasts until the next call. Gives false at
  // the end of the input and after a read error; the stream's error flag
  // tells the two apart.
  bool next(std::string_view& line);

 private:
  bool fill();
  bool skipLeadingWhiteSpace();
  void skipRestOfLine();
  std::string_view copyAcrossBlocks();

  std::FILE* stream_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  // The previous line was cut; its rest must be passed over first.
  bool skipping_ = false;
  std::array<char, kReadBlockSize> block_{};
  std::array<char, kMaxScanChars> line_{};
};
