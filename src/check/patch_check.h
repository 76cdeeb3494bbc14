// The check of one patch: the converter's reading, line by line through the
// library's own reader, held against a JSON reading of the same bytes. Each
// place where they disagree about a top-level parameter is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check/json_reading.h"
#include "check/rules.h"
#include "reading/patch_reader.h"
#include "reading/patch_values.h"

struct Diagnostic {
  std::size_t offset = 0;  // the byte it points at
  Severity severity = Severity::Note;
  std::string text;
  Rule rule = Rule::LevelSource;  // a note that follows a finding has the finding's
};

// One diagnostic and the notes that belong to it, which follow it.
struct Finding {
  Diagnostic main;
  std::vector<Diagnostic> notes;
};

// What the converter made of one window, as its reader gave it.
// 40 bytes, kept for every line of the patch.
struct ConverterLine {
  std::size_t offset = 0;  // of the window's first byte
  std::string_view key;    // for a pair: a view into the text checked
  double number = 0.0;
  std::uint32_t row = 0;  // for a Known pair
  LineMeaning meaning = LineMeaning::NoPair;
};

struct ConverterReading {
  std::vector<ConverterLine> lines;
  PatchValues values;  // after the older-patch default, as the converter writes them
  long long unknownFields = 0;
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
  std::vector<std::size_t> starts_;
  // The width of each line before every kCheckpoint-th byte of the text, so
  // that a column in a line of megabytes costs no more than that many bytes;
  // filled as far as columns have asked.
  mutable std::vector<std::size_t> checkpoints_;
  // The line, from 0, of every kCheckpoint-th byte of the text.
  std::vector<std::size_t> blockLines_;
};

struct PatchCheck {
  ConverterReading converter;
  JsonReading json;
  std::vector<Finding> findings;  // in file order
  LineIndex lines;                // of the text checked
};

// Checks `text`, a whole patch, which must outlive the check, and keeps
// the findings in check.findings.
PatchCheck checkPatch(std::string_view text);

// Takes each finding of a check, in file order.
using FindingSink = std::function<void(const PatchCheck& check, const Finding& finding)>;

// Checks `text` into `check`, handing each finding to `sink` as soon as no
// other can come before it, and keeping none: a patch with a finding on
// every line then needs no room for them all.
void checkPatch(std::string_view text, PatchCheck& check, const FindingSink& sink);

// A number the converter read, in as few significant digits as read back as
// the same number, and at least the six of "%g": a number just past a bound
// must not show as the bound itself, as 20000.001 would in "%g". NaN never
// reads back as itself and ends as "nan" in the last form tried.
std::string formatNumber(double number);

// Appends `number` in decimal to `out`, with no string of its own made.
void appendNumber(std::string& out, std::size_t number);

// The lines that `text` shows, as `lines` indexes it: a final newline ends
// the last line and starts none, so "a\n" is one line, as an editor shows it.
std::size_t shownLineCount(const LineIndex& lines, std::string_view text);
