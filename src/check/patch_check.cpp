#include "check/patch_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "check/edit_distance.h"
#include "level_source_default.h"
#include "line_format.h"
#include "line_scan.h"
#include "params/mapping_table.h"
#include "params/scaling.h"

namespace {

// The converter's reading of `text`, by the library's own loop.
// The reader gives a window for each line, so `lineCount` windows at most.
ConverterReading readAsConverter(std::string_view text, std::size_t lineCount) {
  ConverterReading reading;
  reading.lines.reserve(lineCount);
  // fmemopen wants a writable buffer even to read; "r" never writes to it.
  static char empty = '\0';
  char* bytes = text.empty() ? &empty : const_cast<char*>(text.data());  // NOLINT
  std::FILE* stream = fmemopen(bytes, text.size(), "r");
  if (stream == nullptr) {
    return reading;  // only with no memory left, when nothing can be told
  }
  LineReader reader(stream);
  reading.unknownFields =
      readPatchLines(reader, reading.values,
                     [&reader, &reading, text](std::string_view window, const ScannedPair& pair,
                                               LineMeaning meaning, std::size_t row) {
                       ConverterLine line;
                       line.offset = reader.offsetOf(window.data());
                       line.meaning = meaning;
                       if (meaning != LineMeaning::NoPair) {
                         // The window starts at the key's opening quote.
                         line.key = text.substr(line.offset + 1, pair.key.size());
                         line.number = pair.number;
                         line.row = static_cast<std::uint32_t>(row);
                       }
                       reading.lines.push_back(line);
                     });
  std::fclose(stream);
  if (reading.unknownFields == 0) {
    applyLevelSourceDefault(reading.values);
  }
  return reading;
}

std::string quoted(std::string_view text) {
  std::string out = "'";
  out.append(text).append("'");
  return out;
}

std::string didYouMean(std::string_view key) {
  const auto nearest = nearestParameter(key);
  if (!nearest) {
    return "";
  }
  return "; did you mean " + quoted(mappings[*nearest].name) + "?";
}

// Where each key stood last, for the next time it comes: member indices in
// one array, found by open addressing. A node of std::unordered_map for
// each of a million members cost 60 MB and a quarter of the check's time.
// Indices of 32 bits: a patch of 2^32 members would be some 24 GB.
class LastMembers {
 public:
  explicit LastMembers(const std::vector<JsonMember>& members)
      : members_(members), slots_(slotCount(members.size()), kEmpty) {}

  // The member that had the key of member `index` last, which is now that
  // member; or none the first time.
  const JsonMember* replace(std::size_t index) {
    const std::string_view key = members_[index].key;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(key)&mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == kEmpty || members_[held].key == key) {
        slots_[slot] = static_cast<std::uint32_t>(index);
        return held == kEmpty ? nullptr : &members_[held];
      }
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

  // A power of two, with a third of the slots or more left empty.
  static std::size_t slotCount(std::size_t members) {
    std::size_t count = 1;
    while (count < members + members / 2 + 1) {
      count *= 2;
    }
    return count;
  }

  const std::vector<JsonMember>& members_;
  std::vector<std::uint32_t> slots_;
};

class Checker {
 public:
  Checker(std::string_view text, PatchCheck& check)
      : text_(text),
        check_(check),
        lines_(check.lines),
        converter_(check.converter),
        json_(check.json),
        lastMembers_(check.json.members) {}

  // Hands each finding to `sink` in file order. Each kind of check below
  // goes through its lines or members in file order and finds nothing
  // before the one it is at, so they take turns by where they stand, and
  // what was found before the next one's place is handed out: no finding
  // is kept longer. Kept all and sorted, they were 19 bytes for each byte
  // of a 50 MB patch with a finding on every line. At the same place, the
  // kinds keep their order: the converter's lines, what concerns the whole
  // patch, the members, the older-patch note. A nested pair is found with
  // its line: no member's key stands where it does.
  void run(const FindingSink& sink) {
    sink_ = &sink;
    anyPair_ =
        std::any_of(converter_.lines.begin(), converter_.lines.end(),
                    [](const ConverterLine& line) { return line.meaning != LineMeaning::NoPair; });
    std::vector<Finding> whole = findWhole();
    if (json_.parsed) {
      findTopLevelLines();
    }
    const std::vector<ConverterLine>& lines = converter_.lines;
    const std::size_t memberCount = json_.parsed ? json_.members.size() : 0;
    bool noteLeft = converter_.values.defaultedRow.has_value();
    // How far each kind went.
    std::size_t line = 0;
    std::size_t told = 0;
    std::size_t member = 0;
    for (;;) {
      // A line without a pair gives no finding.
      while (line < lines.size() && lines[line].meaning == LineMeaning::NoPair) {
        ++line;
      }
      constexpr auto kEnd = static_cast<std::size_t>(-1);
      const std::array<std::size_t, 4> next = {
          line < lines.size() ? lines[line].offset : kEnd,
          told < whole.size() ? whole[told].main.offset : kEnd,
          member < memberCount ? json_.members[member].keyOffset : kEnd,
          noteLeft ? 0 : kEnd,
      };
      const auto kind =
          static_cast<std::size_t>(std::min_element(next.begin(), next.end()) - next.begin());
      if (next[kind] == kEnd) {
        break;
      }
      handOutBefore(next[kind]);
      switch (kind) {
        case 0:
          checkConverterLine(lines[line]);
          if (json_.parsed) {
            checkNested(lines[line]);
          }
          ++line;
          break;
        case 1:
          insert(std::move(whole[told++]));
          break;
        case 2:
          checkMember(member++);
          break;
        default:
          checkDefaulted();
          noteLeft = false;
          break;
      }
    }
    handOutBefore(static_cast<std::size_t>(-1));
  }

 private:
  // What concerns the whole patch, in file order.
  std::vector<Finding> findWhole() {
    std::vector<Finding> found;
    into_ = &found;
    checkWhole();
    into_ = &pending_;
    return found;
  }

  void checkWhole() {
    if (!json_.parsed) {
      add(json_.errorOffset, Severity::Warning, "this is not JSON: " + json_.error);
    }
    const bool anyPair = anyPair_;
    // A patch without a number for the converter, such as one that holds
    // only its name, gives the same table either way.
    if (!anyPair && (!json_.parsed ||
                     std::any_of(json_.members.begin(), json_.members.end(), readableNumber))) {
      add(0, Severity::Warning,
          "the converter finds no pair in this patch, so its table holds the older-patch "
          "default alone: " +
              noPairCause());
    }
    if (json_.parsed && !json_.rootIsObject) {
      add(0, Severity::Warning, "this JSON is no object, so it names no parameter");
    }
  }

  void checkDefaulted() {
    if (const auto defaulted = converter_.values.defaultedRow) {
      add(0, Severity::Note,
          "the converter reads no " + std::string(mappings[*defaulted].name) +
              " here, so it supplies " + std::to_string(converter_.values.rows[*defaulted].value) +
              ", marked as predating the parameter");
    }
  }

  // Keeps the findings waiting in file order, a later one at the same
  // place after the earlier.
  Finding& insert(Finding finding) {
    const auto place = std::upper_bound(
        into_->begin(), into_->end(), finding.main.offset,
        [](std::size_t offset, const Finding& each) { return offset < each.main.offset; });
    return *into_->insert(place, std::move(finding));
  }

  Finding& add(std::size_t offset, Severity severity, std::string text) {
    return insert({{offset, severity, std::move(text)}, {}});
  }

  // Hands out the findings that stand before `offset`.
  void handOutBefore(std::size_t offset) {
    if (pending_.empty()) {
      return;
    }
    const auto end = std::find_if(pending_.begin(), pending_.end(), [offset](const Finding& each) {
      return each.main.offset >= offset;
    });
    for (auto each = pending_.begin(); each != end; ++each) {
      (*sink_)(check_, *each);
    }
    pending_.erase(pending_.begin(), end);
  }

  void checkConverterLine(const ConverterLine& line) {
    switch (line.meaning) {
      case LineMeaning::Unknown:
        add(line.offset, Severity::Error,
            "unknown field " + quoted(line.key) + ": the converter refuses the whole patch" +
                didYouMean(line.key));
        return;
      case LineMeaning::Known:
        checkRange(line);
        checkCutNumber(line);
        return;
      case LineMeaning::NoPair:
      case LineMeaning::Ignored:
        return;
    }
  }

  void checkRange(const ConverterLine& line) {
    const MappingRow& row = mappings[line.row];
    const auto range = scaleRange(row.kind, row.low, row.high);
    if (!range || (line.number >= range->lowest && line.number <= range->highest)) {
      return;
    }
    const int byte = scaleValue(row.kind, row.low, row.high, line.number);
    add(numberOffset(line), Severity::Warning,
        std::string(line.key) + " " + formatNumber(line.number) + " lies outside " +
            formatNumber(range->lowest) + " to " + formatNumber(range->highest) +
            ", so the device gets " + std::to_string(byte));
  }

  // The converter reads only the characters of a line that count, so a
  // number that runs past them is read cut short: "0.123456" as "0.12".
  void checkCutNumber(const ConverterLine& line) {
    const std::size_t start = numberOffset(line);
    const std::size_t end = jsonNumberEnd(start);
    const std::size_t limit = line.offset + kMaxScanChars;
    if (end <= limit) {
      return;
    }
    add(start, Severity::Warning,
        "the converter reads only " + quoted(text_.substr(start, limit - start)) + " of " +
            std::string(line.key) + "'s " + quoted(text_.substr(start, end - start)) +
            ": the number runs past the " + std::to_string(kMaxScanChars) +
            " characters of its line that count");
  }

  // The end of the JSON number that starts at `start`.
  [[nodiscard]] std::size_t jsonNumberEnd(std::size_t start) const {
    return ::jsonNumberEnd(text_, start);
  }

  // Where the number of a pair line starts: after the key's closing quote,
  // white space, the colon and white space, as the scan read them.
  [[nodiscard]] std::size_t numberOffset(const ConverterLine& line) const {
    std::size_t at = line.offset + line.key.size() + 2;
    while (at < text_.size() && (isScanSpace(text_[at]) || text_[at] == ':')) {
      ++at;
    }
    return at;
  }

  [[nodiscard]] std::string noPairCause() const {
    if (text_.empty()) {
      return "the patch is empty";
    }
    const std::string_view start = text_.substr(0, 2);
    if (start == "\xFF\xFE" || start == "\xFE\xFF") {
      return "it is UTF-16, and the converter reads UTF-8";
    }
    if (text_.find('\0') != std::string_view::npos) {
      return "it holds NUL bytes, as a UTF-16 file does";
    }
    const bool oneLine =
        lines_.lineCount() == 1 || (lines_.lineCount() == 2 && text_.back() == '\n');
    if (oneLine && text_.find('\r') != std::string_view::npos) {
      return "its lines end in a carriage return alone, which the converter does not take for a "
             "line end";
    }
    if (oneLine) {
      return "it is all on one line, and the converter reads one pair a line, from the line's "
             "start";
    }
    if (!json_.parsed) {
      return "it is not JSON";
    }
    return "no line holds a key, a colon and a number together";
  }

  // Whether the converter read a pair from a line that starts at `offset`.
  [[nodiscard]] bool seenByConverter(std::size_t offset) const {
    const auto found = std::lower_bound(
        converter_.lines.begin(), converter_.lines.end(), offset,
        [](const ConverterLine& line, std::size_t at) { return line.offset < at; });
    return found != converter_.lines.end() && found->offset == offset &&
           found->meaning != LineMeaning::NoPair;
  }

  // The converter's window on the line of `offset`, if any began there.
  [[nodiscard]] const ConverterLine* converterLineOn(std::size_t offset) const {
    const std::size_t line = lines_.lineOf(offset);
    const std::size_t start = lines_.startOf(line);
    const auto found = std::lower_bound(
        converter_.lines.begin(), converter_.lines.end(), start,
        [](const ConverterLine& each, std::size_t at) { return each.offset < at; });
    if (found == converter_.lines.end() || lines_.lineOf(found->offset) != line) {
      return nullptr;
    }
    return &*found;
  }

  // Keys are compared as JSON means them: "osc0\u005fgain" comes again
  // after "osc0_gain", and a JSON reader keeps its value.
  void checkMember(std::size_t index) {
    const JsonMember& member = json_.members[index];
    const bool anyPair = anyPair_;
    if (const JsonMember* earlier = lastMembers_.replace(index)) {
      Finding& finding =
          add(member.keyOffset, Severity::Warning, quoted(member.rawKey) + " comes again");
      finding.notes.push_back({earlier->keyOffset, Severity::Note,
                               "the earlier " + quoted(earlier->rawKey) + " is here"});
    }
    if (findMappingByName(member.rawKey)) {
      checkParameter(member, anyPair);
    } else if (member.kind == JsonKind::Number) {
      checkUnseenUnknown(member, anyPair);
    } else {
      checkLikelyTypo(member);
    }
  }

  // A number that the converter takes or refuses where it sees it: not
  // one it passes over, nor one whose key is too long to be read.
  static bool readableNumber(const JsonMember& member) {
    return member.kind == JsonKind::Number && !isIgnoredField(member.rawKey) &&
           member.rawKey.size() <= kMaxKeyChars;
  }

  // A field with a value that is no number is passed over, so a mistyped
  // parameter name goes unnoticed unless it is close to a name.
  void checkLikelyTypo(const JsonMember& member) {
    const auto nearest = nearestParameter(member.rawKey);
    if (!nearest) {
      return;
    }
    add(member.keyOffset, Severity::Warning,
        quoted(member.rawKey) + " is no parameter, and its value is " +
            std::string(describeKind(member.kind)) +
            ", so the converter passes it over in silence; did you mean " +
            quoted(mappings[*nearest].name) + "?");
  }

  // A numeric field that no parameter has makes the converter refuse the
  // patch, but only where it sees it; elsewhere, a typo passes in silence.
  void checkUnseenUnknown(const JsonMember& member, bool anyPair) {
    if (!anyPair || !readableNumber(member) || seenByConverter(member.keyOffset)) {
      return;
    }
    add(member.keyOffset, Severity::Warning,
        "the converter does not see " + quoted(member.rawKey) +
            ", an unknown field that it would refuse: " + whyUnseen(member) +
            didYouMean(member.rawKey));
  }

  void checkParameter(const JsonMember& member, bool anyPair) {
    switch (member.kind) {
      case JsonKind::Number:
        if (anyPair && !seenByConverter(member.keyOffset)) {
          add(member.keyOffset, Severity::Warning,
              "the converter does not see " + std::string(member.rawKey) + ": " +
                  whyUnseen(member));
        }
        return;
      case JsonKind::True:
        add(member.valueOffset, Severity::Warning, notANumber(member) + "; write 1 for true");
        return;
      case JsonKind::False:
        add(member.valueOffset, Severity::Warning, notANumber(member) + "; write 0 for false");
        return;
      case JsonKind::Null:
      case JsonKind::String:
      case JsonKind::Object:
      case JsonKind::Array:
        add(member.valueOffset, Severity::Warning, notANumber(member));
        return;
    }
  }

  static std::string notANumber(const JsonMember& member) {
    return std::string(member.rawKey) + " is " + std::string(describeKind(member.kind)) +
           ", not a number, so the converter leaves the row out";
  }

  [[nodiscard]] std::string whyUnseen(const JsonMember& member) const {
    const ConverterLine* line = converterLineOn(member.keyOffset);
    if (line == nullptr || member.keyOffset - line->offset >= kMaxScanChars) {
      return "it stands past the " + std::to_string(kMaxScanChars) +
             " characters of its line that count";
    }
    if (line->offset == member.keyOffset) {
      if (member.valueOffset - line->offset >= kMaxScanChars) {
        return "its number stands past the " + std::to_string(kMaxScanChars) +
               " characters of its line that count";
      }
      if (member.valueEnd - line->offset > kMaxScanChars) {
        return "its number runs past the " + std::to_string(kMaxScanChars) +
               " characters of its line that count, and the start that does is no number";
      }
      return "its key, colon and number are not together on one line";
    }
    if (line->meaning != LineMeaning::NoPair) {
      return "another pair stands before it on the line, and only the first counts";
    }
    const char first = text_[line->offset];
    if (first == '{' || first == '[') {
      return "it stands after a brace on the same line";
    }
    return "its line does not start with its key";
  }

  // Whether a top-level member's key stands at `offset`. The members are
  // in file order, so sorted.
  [[nodiscard]] bool isTopLevel(std::size_t offset) const {
    const auto found = std::lower_bound(
        json_.members.begin(), json_.members.end(), offset,
        [](const JsonMember& member, std::size_t at) { return member.keyOffset < at; });
    return found != json_.members.end() && found->keyOffset == offset;
  }

  // Each row's top-level lines, in file order.
  void findTopLevelLines() {
    for (const ConverterLine& line : converter_.lines) {
      if (line.meaning == LineMeaning::Known && isTopLevel(line.offset)) {
        topLevelLines_[line.row].push_back(line.offset);
      }
    }
  }

  // A pair that the converter takes from a line that holds no top-level key.
  void checkNested(const ConverterLine& line) {
    if (line.meaning != LineMeaning::Known || isTopLevel(line.offset)) {
      return;
    }
    add(line.offset, Severity::Warning,
        "the converter takes " + std::string(line.key) + " from inside a nested value; " +
            relationToTopLevel(line, topLevelLines_[line.row]));
  }

  // How a nested line of a row stands to the row's top-level lines: the
  // converter keeps the last.
  [[nodiscard]] std::string relationToTopLevel(const ConverterLine& nested,
                                               const std::vector<std::size_t>& topLevel) const {
    const auto after = std::upper_bound(topLevel.begin(), topLevel.end(), nested.offset);
    if (after != topLevel.end()) {
      return "the top-level value on line " + std::to_string(lines_.lineOf(*after)) +
             " replaces it";
    }
    if (after != topLevel.begin()) {
      return "it replaces the top-level value on line " +
             std::to_string(lines_.lineOf(*std::prev(after)));
    }
    return "it stands in for a top-level value the patch does not give";
  }

  std::string_view text_;
  PatchCheck& check_;
  const LineIndex& lines_;
  const ConverterReading& converter_;
  const JsonReading& json_;
  LastMembers lastMembers_;
  std::array<std::vector<std::size_t>, kMappingCount> topLevelLines_;
  bool anyPair_ = false;
  const FindingSink* sink_ = nullptr;
  // The findings not yet handed out, in file order, or while the findings
  // about the whole patch are made, those.
  std::vector<Finding> pending_;
  std::vector<Finding>* into_ = &pending_;
};

}  // namespace

std::string formatNumber(double number) {
  char buffer[32];  // NOLINT(modernize-avoid-c-arrays): snprintf's buffer
  // Seventeen digits tell every double apart.
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, number);
    if (std::strtod(buffer, nullptr) == number) {
      break;
    }
  }
  return buffer;
}

LineIndex::LineIndex(std::string_view text) {
  starts_.push_back(0);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') {
      starts_.push_back(at + 1);
    }
  }
}

std::size_t LineIndex::lineOf(std::size_t offset) const {
  // Reports come in file order, so the line asked for is most often the
  // last one or the next: a search of two million lines for each of two
  // million findings, and another for its column, was two fifths of the
  // time their reports took.
  for (std::size_t line = lastLine_; line <= lastLine_ + 1 && line <= starts_.size(); ++line) {
    if (starts_[line - 1] <= offset && (line == starts_.size() || offset < starts_[line])) {
      lastLine_ = line;
      return line;
    }
  }
  lastLine_ = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                       starts_.begin());
  return lastLine_;
}

std::size_t LineIndex::columnOf(std::size_t offset) const {
  return offset - starts_[lineOf(offset) - 1] + 1;
}

void checkPatch(std::string_view text, PatchCheck& check, const FindingSink& sink) {
  // The JSON reading first: its copy of the text is gone before the
  // converter's reading takes its room.
  check.lines = LineIndex(text);
  check.json = readJson(text);
  check.converter = readAsConverter(text, check.lines.lineCount());
  Checker(text, check).run(sink);
}

PatchCheck checkPatch(std::string_view text) {
  PatchCheck check;
  checkPatch(text, check, [&check](const PatchCheck& /*checked*/, const Finding& finding) {
    check.findings.push_back(finding);
  });
  return check;
}
