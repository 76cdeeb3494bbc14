/*
 * Each call of next passes over the rest of a cut line, then leading white space, and gives the
 * text up to the newline or the cut. The view points into block_ when the text can be taken whole
 * from there, otherwise into line_, where copyAcrossBlocks joins the pieces. The steps share
 * position_ and end_, which bound the unread part of block_, and call fill only when that part is
 * used up.
 */
#include "line_reader.h"

#include <algorithm>
#include <cstring>

#include "line_scan.h"

bool LineReader::fill() {
  // A refill overwrites block_, so a view into it is no longer valid. At the end of the input both
  // indexes are 0, which still reads as used up.
  position_ = 0;
  end_ = std::fread(block_.data(), 1, block_.size(), stream_);
  return end_ != 0;
}

bool LineReader::skipLeadingWhiteSpace() {
  for (;;) {
    if (position_ == end_ && !fill()) {
      return false;
    }
    // The newline is white space to the scan too, but it ends the line.
    const char c = block_[position_];
    if (c == '\n' || !isScanSpace(c)) {
      return true;
    }
    ++position_;
  }
}

void LineReader::skipRestOfLine() {
  for (;;) {
    if (position_ == end_ && !fill()) {
      return;
    }
    const char* start = block_.data() + position_;
    const void* newline = std::memchr(start, '\n', end_ - position_);
    if (newline != nullptr) {
      position_ += static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
      return;
    }
    position_ = end_;
  }
}

// A line that runs past the end of the block is gathered in line_.
std::string_view LineReader::copyAcrossBlocks() {
  std::size_t length = 0;
  for (;;) {
    if (position_ == end_ && !fill()) {
      return {line_.data(), length};
    }
    const char* start = block_.data() + position_;
    // With 200 bytes left in the block, the first pass takes at most 200 and the next at most 311,
    // so line_ cannot overflow.
    const std::size_t wanted = std::min(end_ - position_, line_.size() - length);
    const void* newline = std::memchr(start, '\n', wanted);
    const std::size_t taken =
        newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - start)
                           : wanted;
    std::memcpy(line_.data() + length, start, taken);
    length += taken;
    position_ += taken;
    if (newline != nullptr) {
      ++position_;
      return {line_.data(), length};
    }
    // A line of exactly 511 characters counts as cut too; the next call then skips just its
    // newline.
    if (length == line_.size()) {
      skipping_ = true;
      return {line_.data(), length};
    }
  }
}

bool LineReader::next(std::string_view& line) {
  if (skipping_) {
    skipping_ = false;
    skipRestOfLine();
  }
  if (!skipLeadingWhiteSpace()) {
    return false;
  }
  const char* start = block_.data() + position_;
  const std::size_t available = end_ - position_;
  const std::size_t wanted = std::min(available, kMaxScanChars);
  const void* newline = std::memchr(start, '\n', wanted);
  if (newline != nullptr) {
    const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
    line = {start, length};
    position_ += length + 1;
    return true;
  }
  if (wanted == kMaxScanChars) {
    // Cut in place; the block is refilled only on the next call.
    line = {start, kMaxScanChars};
    position_ += kMaxScanChars;
    skipping_ = true;
    return true;
  }
  line = copyAcrossBlocks();
  return true;
}
