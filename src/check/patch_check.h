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

#include "base/line_format.h"
#include "base/words.h"
#include "check/json_reading.h"
#include "check/line_index.h"
#include "check/offset_list.h"
#include "check/rules.h"
#include "params/mapping_table.h"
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

// What the converter made of one window, as its reader gave it: 24 bytes,
// kept for every pair. With a view of its key, 40 bytes.
struct ConverterLine {
  std::size_t offset = 0;  // of the window's first byte
  double number = 0.0;
  std::uint16_t row = 0;      // for a Known pair
  std::uint16_t keySize = 0;  // for a pair: its key's, which a window holds
  LineMeaning meaning = LineMeaning::NoPair;

  // For a pair, its key in `text`, the text checked: the window starts at
  // the key's opening quote.
  [[nodiscard]] std::string_view keyIn(std::string_view text) const {
    return text.substr(offset + 1, keySize);
  }
};
static_assert(sizeof(ConverterLine) <= 24, "a window takes 24 bytes at most");
static_assert(kMaxScanChars <= 0xFFFF && kMappingCount <= 0xFFFF,
              "a window's key and a row fit in 16 bits");

struct ConverterReading {
  std::vector<ConverterLine> lines;  // the windows that hold a pair, in file order
  // The reader gives each line one window, from the line's first byte that
  // is no white space, and the last line none when it is only that: then
  // the windows of the first windowCount lines are all told by the lines
  // alone, each where windowStart puts it, and a window that holds no
  // pair takes no memory. Most lines of an array of numbers are such: as
  // ConverterLines, those of 1 MB of 1e400 a line took 2.2 MB, and the
  // check 5.3 ms where it took 4.4 with their offsets alone; without them,
  // it faults in 697 pages, not 784, and 1 MB of three-byte lines peaks at
  // 5.2 MB, not 5.7. Should a window stand elsewhere, noPairWindows holds
  // where each window without a pair starts, in file order, instead.
  bool windowsByLine = true;
  std::size_t windowCount = 0;
  OffsetList noPairWindows;
  PatchValues values;  // after the older-patch default, as the converter writes them
  long long unknownFields = 0;
};

// Where the converter's reader starts the window of the line that starts
// at `lineStart` in `text`: at its first byte that is no white space, or at
// its newline.
inline std::size_t windowStart(std::string_view text, std::size_t lineStart) {
  std::size_t at = lineStart;
  // Mostly fewer than eight spaces and then no other white space, which
  // one word tells: a byte at a time, the listing of 1 MB of 1e400 a line,
  // indented by four spaces, took 62.8 million instructions, so 61.6.
  if (text.size() - at >= 8) {
    const std::uint64_t notSpaces = load8(text.data() + at) ^ (kOnes * ' ');
    if (notSpaces != 0) {
      at += static_cast<unsigned>(__builtin_ctzll(notSpaces)) >> 3U;
      if (text[at] == '\n' || !isScanSpace(text[at])) {
        return at;
      }
    }
  }
  // Mostly spaces, which the first loop passes at a few instructions each:
  // the second alone cost the listing of 1 MB of 1e400 a line, indented by
  // four spaces, 5.5 million instructions.
  while (at < text.size() && text[at] == ' ') {
    ++at;
  }
  while (at < text.size() && text[at] != '\n' && isScanSpace(text[at])) {
    ++at;
  }
  return at;
}

struct PatchCheck {
  ConverterReading converter;
  JsonReading json;
  std::vector<Finding> findings;  // in file order
  LineIndex lines;                // of the text checked
  // Whether a finding comes of the layout alone, such as a member after a
  // brace or an unknown field inside a nested value: laid out by --fix, the
  // patch is read otherwise.
  bool mendedByLayout = false;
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
