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
#include "check/line_index.h"
#include "check/rules.h"
#include "patch_reader.h"
#include "patch_values.h"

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
