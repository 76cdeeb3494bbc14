// Where a byte of a patch stands, as a compiler's report gives it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "check/offset_list.h"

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
  OffsetList starts_;  // of every line
  // The width of each line before every kCheckpoint-th byte of the text, so
  // that a column in a line of megabytes costs no more than that many bytes;
  // filled as far as columns have asked.
  mutable std::vector<std::size_t> checkpoints_;
  // The line, from 0, of every kCheckpoint-th byte of the text.
  std::vector<std::size_t> blockLines_;
};

// The lines that `text` shows, as `lines` indexes it: a final newline ends
// the last line and starts none, so "a\n" is one line, as an editor shows it.
std::size_t shownLineCount(const LineIndex& lines, std::string_view text);
