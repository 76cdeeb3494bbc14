// Where a byte of a patch stands, as a compiler's report gives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The start of every line, in file order, by groups of 64 lines: the first
// start whole, and each start as its distance from that in the fewest bytes
// that hold the group's widest, 1, 2, 4 or 8. In 32 bits each, the starts
// of 1 MB of three-byte lines took 1.3 MB, and the check peaked at 4.5 MB,
// 4.58 times the patch; so 0.4 MB, and 3.5 to 3.6 MB, 3.6 to 3.8 times
// (/usr/bin/time).
class LineStarts {
 public:
  // Room for `count` starts, taken at once; what is not filled is never
  // touched, so it takes no memory.
  void reserve(std::size_t count) {
    groups_.reserve(count / kGroup + 1);
    distances_.reserve(count * sizeof(std::uint64_t));
  }

  void push_back(std::size_t start) {
    pending_[pendingCount_++] = start;
    ++count_;
    if (pendingCount_ == kGroup) {
      flush();
    }
  }

  // After the last start.
  void finish() {
    if (pendingCount_ != 0) {
      flush();
    }
  }

  [[nodiscard]] std::size_t size() const { return count_; }

  // After finish().
  [[nodiscard]] std::size_t operator[](std::size_t index) const {
    const Group& group = groups_[index / kGroup];
    const unsigned char* at = distances_.data() + group.distances + index % kGroup * group.width;
    switch (group.width) {
      case 1:
        return group.first + *at;
      case 2:
        return group.first + read<std::uint16_t>(at);
      case 4:
        return group.first + read<std::uint32_t>(at);
      default:
        return group.first + static_cast<std::size_t>(read<std::uint64_t>(at));
    }
  }

  // The index of the first start of [first, last) that is above `offset`,
  // or `last`.
  [[nodiscard]] std::size_t upperBound(std::size_t first, std::size_t last,
                                       std::size_t offset) const {
    while (first < last) {
      const std::size_t middle = first + (last - first) / 2;
      if ((*this)[middle] <= offset) {
        first = middle + 1;
      } else {
        last = middle;
      }
    }
    return first;
  }

 private:
  static constexpr std::size_t kGroup = 64;

  struct Group {
    std::size_t first;      // the group's first start
    std::size_t distances;  // where its distances begin in distances_
    std::size_t width;      // of each, in bytes
  };

  template <typename Distance>
  static Distance read(const unsigned char* at) {
    Distance distance = 0;
    std::memcpy(&distance, at, sizeof distance);
    return distance;
  }

  // The group's distances, each in `Distance`, from `out` on.
  template <typename Distance>
  void writeDistances(unsigned char* out) const {
    for (std::size_t index = 0; index < pendingCount_; ++index) {
      const auto distance = static_cast<Distance>(pending_[index] - pending_[0]);
      std::memcpy(out + index * sizeof distance, &distance, sizeof distance);
    }
  }

  void flush() {
    const std::size_t first = pending_[0];
    const std::size_t span = pending_[pendingCount_ - 1] - first;
    // Above 32 bits in two shifts, which a std::size_t of 32 bits takes too.
    const std::size_t width = span <= 0xFF                ? 1
                              : span <= 0xFFFF            ? 2
                              : (span >> 16U >> 16U) == 0 ? 4
                                                          : 8;
    const std::size_t at = distances_.size();
    groups_.push_back({first, at, width});
    distances_.resize(at + pendingCount_ * width);
    unsigned char* const out = distances_.data() + at;
    switch (width) {
      case 1:
        writeDistances<std::uint8_t>(out);
        break;
      case 2:
        writeDistances<std::uint16_t>(out);
        break;
      case 4:
        writeDistances<std::uint32_t>(out);
        break;
      default:
        writeDistances<std::uint64_t>(out);
        break;
    }
    pendingCount_ = 0;
  }

  std::vector<Group> groups_;
  std::vector<unsigned char> distances_;
  std::array<std::size_t, kGroup> pending_{};  // the starts of the group not yet kept
  std::size_t pendingCount_ = 0;
  std::size_t count_ = 0;
};

// Line and column, from 1, of a byte offset, as GNU tools count them: lines
// by newline; columns in display columns, each character one (a byte that
// continues a UTF-8 sequence none) and a wide one, such as a CJK character,
// two, a tab up to the next multiple of 8, and a byte order mark at the
// start none.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text = {});
  [[nodiscard]] std::size_t lineOf(std::size_t offset) const;
  [[nodiscard]] std::size_t columnOf(std::size_t offset) const;
  [[nodiscard]] std::size_t lineCount() const { return starts_.size(); }
  [[nodiscard]] std::size_t startOf(std::size_t line) const { return starts_[line - 1]; }

 private:
  // The width of text_[from, to) from a column of `width` on.
  [[nodiscard]] std::size_t widthAfter(std::size_t from, std::size_t to, std::size_t width) const;

  // The width of the line before text_[checkpoint * kCheckpoint].
  [[nodiscard]] std::size_t checkpointWidth(std::size_t checkpoint) const;

  std::string_view text_;
  LineStarts starts_;  // of every line
  // The width of each line before every kCheckpoint-th byte of the text, so
  // that a column in a line of megabytes costs no more than that many bytes;
  // filled as far as columns have asked.
  mutable std::vector<std::size_t> checkpoints_;
  // The line, from 0, of every kCheckpoint-th byte of the text.
  std::vector<std::size_t> blockLines_;
  // The column asked for last, from 0, at its offset, and the start of its
  // line: the reports ask in file order, and a column further on the same
  // line is counted on from there.
  mutable std::size_t lastOffset_ = 0;
  mutable std::size_t lastWidth_ = 0;
  mutable std::size_t lastLineStart_ = static_cast<std::size_t>(-1);
};

// The lines that `text` shows, as `lines` indexes it: a final newline ends
// the last line and starts none, so "a\n" is one line, as an editor shows it.
std::size_t shownLineCount(const LineIndex& lines, std::string_view text);
