#include "reading/line_reader.h"

#include <algorithm>
#include <cstring>

// Keeps what is left of the block, moved to its front, and fills the rest,
// so that a window never straddles two reads.
bool LineReader::refill() {
  if (exhausted_) {
    return false;
  }
  const std::size_t kept = end_ - position_;
  std::memmove(block_.data(), block_.data() + position_, kept);
  blockStart_ += position_;
  position_ = 0;
  const std::size_t wanted = kReadBlockSize - kept;
  const std::size_t got = std::fread(block_.data() + kept, 1, wanted, stream_);
  end_ = kept + got;
  block_[end_] = '\0';
  exhausted_ = got < wanted;
  setQuickEnd();
  return got != 0;
}

bool LineReader::skipLeadingWhiteSpace() {
  for (;;) {
    // Mostly spaces, and the NUL after the data ends them.
    while (block_[position_] == ' ') {
      ++position_;
    }
    while (position_ != end_) {
      // The newline is white space to the scan too, but it ends the line.
      const char c = block_[position_];
      if (c == '\n' || !isScanSpace(c)) {
        return true;
      }
      ++position_;
    }
    if (!refill()) {
      return false;
    }
  }
}

void LineReader::skipRestOfLine() {
  for (;;) {
    const char* start = block_.data() + position_;
    const void* newline = std::memchr(start, '\n', end_ - position_);
    if (newline != nullptr) {
      position_ += static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
      return;
    }
    position_ = end_;
    if (!refill()) {
      return;
    }
  }
}

bool LineReader::nextWindowCarefully(std::string_view& window) {
  if (skipping_) {
    skipping_ = false;
    setQuickEnd();
    skipRestOfLine();
  }
  if (!skipLeadingWhiteSpace()) {
    return false;
  }
  if (end_ - position_ < kMaxScanChars) {
    refill();
  }
  window = {block_.data() + position_, std::min(end_ - position_, kMaxScanChars)};
  carefulWindow_ = true;
  return true;
}

std::string_view LineReader::lineOf(std::string_view window) {
  const void* newline = std::memchr(window.data(), '\n', window.size());
  return newline == nullptr
             ? window
             : window.substr(
                   0, static_cast<std::size_t>(static_cast<const char*>(newline) - window.data()));
}

void LineReader::findEndOfLine(const char* scanned) {
  const char* const start = block_.data() + position_;
  const char* const windowEnd = start + std::min(end_ - position_, kMaxScanChars);
  const void* newline = std::memchr(scanned, '\n', static_cast<std::size_t>(windowEnd - scanned));
  if (newline != nullptr) {
    position_ = static_cast<std::size_t>(static_cast<const char*>(newline) + 1 - block_.data());
    return;
  }
  // A line cut at kMaxScanChars; a shorter window ends the input.
  skipping_ = static_cast<std::size_t>(windowEnd - start) == kMaxScanChars;
  setQuickEnd();
  position_ = static_cast<std::size_t>(windowEnd - block_.data());
}

bool LineReader::next(std::string_view& line) {
  std::string_view window;
  if (!nextWindow(window)) {
    return false;
  }
  line = lineOf(window);
  endLine(line.data() + line.size());
  return true;
}
