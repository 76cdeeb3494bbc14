#include "check/patch_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

#include "base/line_format.h"
#include "base/text_encoding.h"
#include "check/edit_distance.h"
#include "check/number_text.h"
#include "check/patch_layout.h"
#include "params/mapping_table.h"
#include "params/scaling.h"
#include "reading/level_source_default.h"
#include "reading/line_scan.h"

namespace {

// The converter's reading of `text`, by the library's own loop.
// The reader gives a window for each line, so `lineCount` windows at most.
// Whether `offset` stands on the line `line` of `lines`, from 0.
bool isOnLine(const LineIndex& lines, std::size_t line, std::size_t offset) {
  return lines.startOf(line + 1) <= offset &&
         (line + 1 == lines.lineCount() || offset < lines.startOf(line + 2));
}

// Follows the reader's windows line by line, while each stands where
// windowStart puts it, one a line. The line's bounds move along with the
// windows: looked up anew for each, with the window's start worked out
// whole, the check of its place cost 110 instructions a line, now 50.
class WindowsByLine {
 public:
  WindowsByLine(std::string_view text, const LineIndex& lines)
      : text_(text), lines_(lines), end_(nextStart()) {}

  // Whether the next window, at `offset`, stands so.
  bool holds(std::size_t offset, bool noPair) {
    const std::size_t start = start_;
    start_ = end_;
    ++line_;
    end_ = nextStart();
    return offset >= start && offset < start_ && (!noPair || isWindowStart(start, offset));
  }

 private:
  // The start of the line after line_, from 0, or past every offset.
  [[nodiscard]] std::size_t nextStart() const {
    return line_ + 1 < lines_.lineCount() ? lines_.startOf(line_ + 2)
                                          : static_cast<std::size_t>(-1);
  }

  // Whether windowStart(text_, start) is `offset`.
  [[nodiscard]] bool isWindowStart(std::size_t start, std::size_t offset) const {
    // Mostly spaces, which the first loop passes at a few instructions each.
    while (start < offset && text_[start] == ' ') {
      ++start;
    }
    for (std::size_t at = start; at < offset; ++at) {
      if (text_[at] == '\n' || !isScanSpace(text_[at])) {
        return false;
      }
    }
    return offset == text_.size() || text_[offset] == '\n' || !isScanSpace(text_[offset]);
  }

  std::string_view text_;
  const LineIndex& lines_;
  std::size_t line_ = 0;  // the windows followed, so the line of the next
  std::size_t start_ = 0;
  std::size_t end_;
};

// Gives up telling the windows by the lines, at the window of line `line`,
// from 0, which stands elsewhere: the windows without a pair before it are
// put in noPairWindows, each line before it having had one window.
void keepWindowsApart(ConverterReading& reading, std::string_view text, const LineIndex& lines,
                      std::size_t line) {
  reading.windowsByLine = false;
  reading.noPairWindows.reserve(lines.lineCount());
  std::size_t pair = 0;
  for (std::size_t before = 0; before < line; ++before) {
    if (pair < reading.lines.size() && isOnLine(lines, before, reading.lines[pair].offset)) {
      ++pair;
    } else {
      reading.noPairWindows.push_back(windowStart(text, lines.startOf(before + 1)));
    }
  }
}

ConverterReading readAsConverter(std::string_view text, const LineIndex& lines) {
  ConverterReading reading;
  // Room for every line in both: what is not filled is never touched, so
  // it takes no memory.
  reading.lines.reserve(lines.lineCount());
  reading.noPairWindows = OffsetList(text.size());
  // fmemopen wants a writable buffer even to read; "r" never writes to it.
  static char empty = '\0';
  char* bytes = text.empty() ? &empty : const_cast<char*>(text.data());  // NOLINT
  std::FILE* stream = fmemopen(bytes, text.size(), "r");
  if (stream == nullptr) {
    return reading;  // only with no memory left, when nothing can be told
  }
  LineReader reader(stream);
  WindowsByLine byLine(text, lines);
  reading.unknownFields = readPatchLines(
      reader, reading.values,
      [&reader, &reading, text, &lines, &byLine](std::string_view window, const ScannedPair& pair,
                                                 LineMeaning meaning, std::size_t row) {
        const std::size_t offset = reader.offsetOf(window.data());
        const std::size_t windowLine = reading.windowCount++;
        if (reading.windowsByLine && !byLine.holds(offset, meaning == LineMeaning::NoPair)) {
          keepWindowsApart(reading, text, lines, windowLine);
        }
        if (meaning == LineMeaning::NoPair) {
          if (!reading.windowsByLine) {
            reading.noPairWindows.push_back(offset);
          }
          return;
        }
        ConverterLine line;
        line.offset = offset;
        line.meaning = meaning;
        line.keySize = static_cast<std::uint16_t>(pair.key.size());
        line.number = pair.number;
        line.row = static_cast<std::uint16_t>(row);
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

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

// The parameter that `key` likely means: its name in other capitals, such
// as OSC0_GAIN, or one or two edits from it.
std::optional<std::size_t> nearName(std::string_view key) {
  for (std::size_t row = 0; row < kMappingCount; ++row) {
    if (equalIgnoringCase(key, mappings[row].name) && key != mappings[row].name) {
      return row;
    }
  }
  return nearestParameter(key);
}

std::string didYouMean(std::string_view key) {
  const auto nearest = nearName(key);
  if (!nearest) {
    return "";
  }
  return "; did you mean " + quoted(mappings[*nearest].name) + "?";
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A byte as a message shows it: itself when printable, else \xHH.
std::string shownByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  if (byte < kFirstPrintable || byte >= kDelete) {
    char buffer[8];  // NOLINT(modernize-avoid-c-arrays): snprintf's buffer
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    return buffer;
  }
  std::string shown;
  shown += c;
  return shown;
}

// Where each key stood last, for the next time it comes: member indices in
// one array, found by open addressing. A node of std::unordered_map for
// each of a million members cost 60 MB and a quarter of the check's time.
// Indices of 16 bits while they fit, else of 32: a patch of 2^32 members
// would be some 24 GB. With 32 bits alone, the check of 1 MB of string
// members, 21,700 of them, whose two tables then took 128 KiB each, peaked
// at 3,712 to 3,932 KiB with its listing over 20 runs, now 3,584 to 3,820.
class LastMembers {
 public:
  explicit LastMembers(const JsonMembers& members) : members_(members) {
    const std::size_t count = slotCount(members.size());
    if (members.size() < kEmpty<std::uint16_t>) {
      narrow_.assign(count, kEmpty<std::uint16_t>);
    } else {
      wide_.assign(count, kEmpty<std::uint32_t>);
    }
  }

  // The member that had the key of member `index` last, which is now that
  // member; or none the first time.
  std::optional<JsonMember> replace(std::size_t index) {
    return narrow_.empty() ? replaceIn(wide_, index) : replaceIn(narrow_, index);
  }

 private:
  template <typename Slot>
  static constexpr Slot kEmpty = std::numeric_limits<Slot>::max();

  template <typename Slot>
  std::optional<JsonMember> replaceIn(std::vector<Slot>& slots, std::size_t index) {
    const std::string_view key = members_.key(index);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(key)&mask;; slot = (slot + 1) & mask) {
      const Slot held = slots[slot];
      if (held == kEmpty<Slot> || members_.key(held) == key) {
        slots[slot] = static_cast<Slot>(index);
        if (held == kEmpty<Slot>) {
          return std::nullopt;
        }
        return members_[held];
      }
    }
  }

  // A power of two, with a third of the slots or more left empty.
  static std::size_t slotCount(std::size_t members) {
    std::size_t count = 1;
    while (count < members + members / 2 + 1) {
      count *= 2;
    }
    return count;
  }

  const JsonMembers& members_;
  std::vector<std::uint16_t> narrow_;
  std::vector<std::uint32_t> wide_;
};

class Checker {
 public:
  Checker(std::string_view text, PatchCheck& check)
      : text_(text),
        check_(check),
        lines_(check.lines),
        converter_(check.converter),
        json_(check.json),
        kept_(keptMembers(check.json.members)),
        lastMembers_(check.json.members) {
    for (const ConverterLine& line : converter_.lines) {
      if (line.meaning == LineMeaning::Known) {
        keptLines_[line.row] = &line;
      }
    }
    for (std::size_t at = text.find('\r'); at != std::string_view::npos;
         at = text.find('\r', at + 1)) {
      if (at + 1 < text.size() && text[at + 1] != '\n') {
        loneReturns_.push_back(at);
      }
    }
  }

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
    anyPair_ = !converter_.lines.empty();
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
          member < memberCount ? json_.members.keyOffset(member) : kEnd,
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
          // A root that is no object is one finding, not one for each pair
          // the converter takes from inside it.
          if (json_.parsed && json_.rootIsObject) {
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
    // One fault, one report: an empty patch is not JSON and gives no pair
    // for the same reason.
    if (std::all_of(text_.begin(), text_.end(), isJsonSpace)) {
      add(0, Rule::Empty,
          std::string(text_.empty() ? "the patch is empty" : "the patch holds only white space") +
              ", so it is not JSON, and the converter's table holds the older-patch default "
              "alone");
      return;
    }
    // UTF-16 is one fault, which the converter's lack of pairs tells
    // below with the way out; the JSON reading's fault is that one again.
    const bool utf16 = encodingOf(text_) != TextEncoding::Utf8;
    if (!json_.error.empty() && !utf16) {
      // A comment or a trailing comma, past which the members read as JSON
      // all the same, is a class of its own: a team may let its patches
      // hold them. A fault after one leaves the text no JSON at all.
      add(json_.errorOffset, json_.parsed ? Rule::LenientJson : Rule::NotJson,
          "this is not JSON: " + json_.error);
    }
    const bool anyPair = anyPair_;
    // A patch without a number for the converter, such as one that holds
    // only its name, gives the same table either way.
    if (!anyPair && (!json_.parsed ||
                     std::any_of(json_.members.begin(), json_.members.end(), readableNumber))) {
      const std::string cause = noPairCause();
      add(0, Rule::Pairless,
          "the converter finds no pair in this patch, so its table holds the older-patch "
          "default alone" +
              (cause.empty() ? "" : ": " + cause));
    }
    if (json_.parsed && !json_.rootIsObject) {
      checkRootThatIsNoObject(anyPair);
    }
  }

  // A root that is an array, a string or a number names no parameter: one
  // report for it, not one for each pair the converter takes from inside.
  void checkRootThatIsNoObject(bool anyPair) {
    std::size_t root = text_.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark
                           ? kUtf8ByteOrderMark.size()
                           : 0;
    while (root < text_.size() && isJsonSpace(text_[root])) {
      ++root;
    }
    const char first = root < text_.size() ? text_[root] : ' ';
    const char* kind = first == '['   ? "an array"
                       : first == '"' ? "a string"
                       : first == 't' ? "true"
                       : first == 'f' ? "false"
                       : first == 'n' ? "null"
                                      : "a number";
    std::string text =
        std::string("this JSON is ") + kind + ", not an object, so it names no parameter";
    if (anyPair) {
      const auto pairs = std::count_if(
          converter_.lines.begin(), converter_.lines.end(),
          [](const ConverterLine& line) { return line.meaning == LineMeaning::Known; });
      if (pairs != 0) {
        text += "; the converter takes " + std::to_string(pairs) +
                (pairs == 1 ? " pair" : " pairs") + " from inside it";
      }
    }
    add(root, Rule::NotObject, std::move(text));
  }

  void checkDefaulted() {
    if (const auto defaulted = converter_.values.defaultedRow) {
      add(0, Rule::LevelSource,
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

  Finding& add(std::size_t offset, Rule rule, std::string text) {
    return insert({{offset, ruleRow(rule).severity, std::move(text), rule}, {}});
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
      if (ruleRow(each->main.rule).byLayout) {
        check_.mendedByLayout = true;
        hintFix(*each);
      }
      (*sink_)(check_, *each);
    }
    pending_.erase(pending_.begin(), end);
  }

  // The first finding that --fix mends tells of it, once. It lays out JSON
  // whose root is an object, and mends what a key that the converter
  // cannot read leaves unseen.
  void hintFix(Finding& finding) {
    if (fixHinted_ || !json_.parsed || !json_.error.empty() || !json_.rootIsObject) {
      return;
    }
    const std::optional<JsonMember> member = memberAt(finding.main.offset);
    const bool mended = finding.main.rule == Rule::Pairless ? layoutCanMend(json_)
                                                            : !member || layoutCanMend(*member);
    if (!mended) {
      return;
    }
    fixHinted_ = true;
    finding.notes.push_back({finding.main.offset, Severity::Note,
                             "'tarnvox-check --fix' lays the patch out so that the converter "
                             "reads what its JSON means",
                             finding.main.rule});
  }

  // Whether the pair line at `offset` stands inside a nested value: JSON
  // whose root is an object has no member's key there.
  [[nodiscard]] bool isNestedLine(std::size_t offset) const {
    return json_.parsed && json_.rootIsObject && !memberAt(offset);
  }

  void checkConverterLine(const ConverterLine& line) {
    switch (line.meaning) {
      case LineMeaning::Unknown:
        check_.mendedByLayout = check_.mendedByLayout || isNestedLine(line.offset);
        add(line.offset, Rule::UnknownField,
            "unknown field " + quoted(line.keyIn(text_)) +
                ": the converter refuses the whole patch" +
                unknownFieldHint(line.offset, line.keyIn(text_)));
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

  // The hint after an unknown field at `offset`: where an escape spells a
  // name the converter knows, it takes the escape as it stands; elsewhere a
  // near name.
  [[nodiscard]] std::string unknownFieldHint(std::size_t offset, std::string_view key) const {
    if (isNestedLine(offset)) {
      return "; it stands inside a nested value, which 'tarnvox-check --fix' puts whole on its "
             "member's line";
    }
    const std::optional<JsonMember> member = memberAt(offset);
    if (member && member->key != member->rawKey &&
        (findMappingByName(member->key) || isIgnoredField(member->key))) {
      return ", for it takes the escapes of a key as they stand, where JSON reads " +
             quoted(member->key) + "; write the name without escapes";
    }
    return didYouMean(key);
  }

  // The top-level member whose key starts at `offset`, if any.
  [[nodiscard]] std::optional<JsonMember> memberAt(std::size_t offset) const {
    const std::size_t found = json_.members.lowerBound(offset);
    if (found == json_.members.size() || json_.members.keyOffset(found) != offset) {
      return std::nullopt;
    }
    return json_.members[found];
  }

  // The number of a pair line as the patch writes it, as far as the
  // converter reads it: strtod's reach within the characters that count.
  [[nodiscard]] std::string_view writtenNumber(const ConverterLine& line) const {
    const std::size_t start = numberOffset(line);
    const std::size_t limit = std::min(text_.size(), line.offset + kMaxScanChars);
    const std::string characters(text_.substr(start, limit - start));
    char* end = nullptr;
    std::strtod(characters.c_str(), &end);
    return text_.substr(start, static_cast<std::size_t>(end - characters.c_str()));
  }

  void checkRange(const ConverterLine& line) {
    const MappingRow& row = mappings[line.row];
    const auto range = scaleRange(row.kind, row.low, row.high);
    if (!range || (line.number >= range->lowest && line.number <= range->highest)) {
      return;
    }
    const std::string byte = std::to_string(scaleValue(row.kind, row.low, row.high, line.number));
    const std::string_view written = writtenNumber(line);
    const std::string named = std::string(line.keyIn(text_)) + " " + std::string(written);
    if (std::isnan(line.number)) {
      add(numberOffset(line), Rule::NonFinite,
          named + " is no number that a law can scale, so the device gets " + byte);
      return;
    }
    if (std::isinf(line.number)) {
      // Infinity as a word, or a number too large for a double, such as
      // 1e400, which the converter reads as infinity.
      const std::string_view digits = written.substr(written.find_first_not_of("+-") == 1 ? 1 : 0);
      const bool isWord =
          !digits.empty() && std::isalpha(static_cast<unsigned char>(digits[0])) != 0;
      add(numberOffset(line), Rule::NonFinite,
          named +
              (isWord ? std::string(" is infinite, so the device gets ")
                      : std::string(" lies beyond a double's range, so the converter reads it "
                                    "as ") +
                            (line.number < 0 ? "minus " : "") + "infinity and the device gets ") +
              byte);
      return;
    }
    // Past a bound the device gets the bound's byte. Where the law's own
    // number rounds as the bound's does, that is what the patch means, and
    // rounding noise such as 4.0000001 must not fail a build. The bound, not
    // the byte: a bipolar law's upper bound itself gives 256, which
    // saturates to 255.
    const double bound = line.number > range->highest ? range->highest : range->lowest;
    if (unsaturatedByte(row.kind, row.low, row.high, line.number) ==
        unsaturatedByte(row.kind, row.low, row.high, bound)) {
      return;
    }
    add(numberOffset(line), Rule::Range,
        named + " lies outside " + formatNumber(range->lowest) + " to " +
            formatNumber(range->highest) + ", so the device gets " + byte);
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
    add(start, Rule::CutShort,
        "the converter reads only " + quoted(text_.substr(start, limit - start)) + " of " +
            std::string(line.keyIn(text_)) + "'s " + quoted(text_.substr(start, end - start)) +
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
    std::size_t at = line.offset + line.keySize + 2;
    while (at < text_.size() && (isScanSpace(text_[at]) || text_[at] == ':')) {
      ++at;
    }
    return at;
  }

  // Why the converter finds no pair, where one cause holds for the whole
  // patch; elsewhere the reports at the members tell.
  [[nodiscard]] std::string noPairCause() const {
    if (encodingOf(text_) != TextEncoding::Utf8) {
      return "it is UTF-16, and the converter reads UTF-8; 'tarnvox-check --fix' writes it as "
             "UTF-8";
    }
    if (text_.find('\0') != std::string_view::npos) {
      return "it holds NUL bytes, as a UTF-16 file does";
    }
    const bool oneLine = shownLineCount(lines_, text_) == 1;
    if (oneLine && !loneReturns_.empty()) {
      return "its lines end in a carriage return alone, which the converter does not take for a "
             "line end";
    }
    if (oneLine) {
      return "it is all on one line, and the converter reads one pair a line, from the line's "
             "start";
    }
    if (!json_.parsed && json_.members.empty()) {
      return "it is not JSON";
    }
    return "";
  }

  // Whether the converter read a pair from a line that starts at `offset`.
  [[nodiscard]] bool seenByConverter(std::size_t offset) const {
    const auto found = std::lower_bound(
        converter_.lines.begin(), converter_.lines.end(), offset,
        [](const ConverterLine& line, std::size_t at) { return line.offset < at; });
    return found != converter_.lines.end() && found->offset == offset;
  }

  // The converter's window on the line of `offset`, if any began there.
  // The first of the windows with a pair and those without.
  [[nodiscard]] std::optional<ConverterLine> converterLineOn(std::size_t offset) const {
    const std::size_t line = lines_.lineOf(offset);
    const std::size_t start = lines_.startOf(line);
    if (converter_.windowsByLine) {
      if (line > converter_.windowCount) {
        return std::nullopt;
      }
      const auto pair = std::lower_bound(
          converter_.lines.begin(), converter_.lines.end(), start,
          [](const ConverterLine& each, std::size_t at) { return each.offset < at; });
      if (pair != converter_.lines.end() && lines_.lineOf(pair->offset) == line) {
        return *pair;
      }
      ConverterLine window;
      window.offset = windowStart(text_, start);
      return window;
    }
    std::optional<ConverterLine> first;
    const auto pair = std::lower_bound(
        converter_.lines.begin(), converter_.lines.end(), start,
        [](const ConverterLine& each, std::size_t at) { return each.offset < at; });
    if (pair != converter_.lines.end()) {
      first = *pair;
    }
    const OffsetList& noPairs = converter_.noPairWindows;
    const std::size_t noPair = noPairs.lowerBound(start);
    if (noPair != noPairs.size() && (!first || noPairs[noPair] < first->offset)) {
      first = ConverterLine{};
      first->offset = noPairs[noPair];
    }
    if (!first || lines_.lineOf(first->offset) != line) {
      return std::nullopt;
    }
    return first;
  }

  // Keys are compared as JSON means them: "osc0\u005fgain" comes again
  // after "osc0_gain", and a JSON reader keeps its value.
  void checkMember(std::size_t index) {
    const JsonMember& member = json_.members[index];
    if (const std::optional<JsonMember> earlier = lastMembers_.replace(index)) {
      Finding& finding =
          add(member.keyOffset, Rule::Duplicate, quoted(member.rawKey) + " comes again");
      finding.notes.push_back({earlier->keyOffset, Severity::Note,
                               "the earlier " + quoted(earlier->rawKey) + " is here",
                               Rule::Duplicate});
    }
    // The value a JSON reader keeps: a member that comes again later is
    // replaced, and what the converter makes of it does not matter.
    const bool kept = kept_[index];
    if (const auto row = findMappingByName(member.rawKey)) {
      if (kept) {
        checkParameter(index, *row);
      }
    } else if (member.kind == JsonKind::Number) {
      checkUnseenUnknown(index);
    } else if (const auto meant = findMappingByName(member.key)) {
      // An escape spells the name: JSON means the parameter, and the
      // converter passes the value over, as it does any value that is no
      // number.
      if (kept) {
        checkParameter(index, *meant);
      }
    } else {
      checkLikelyTypo(member);
    }
  }

  // Whether a JSON reader keeps each member: the last of its key.
  static std::vector<bool> keptMembers(const JsonMembers& members) {
    std::vector<bool> kept(members.size());
    LastMembers later(members);
    for (std::size_t index = members.size(); index-- > 0;) {
      kept[index] = !later.replace(index);
    }
    return kept;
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
    const auto nearest = nearName(member.rawKey);
    if (!nearest) {
      return;
    }
    add(member.keyOffset, Rule::Typo,
        quoted(member.rawKey) + " is no parameter, and its value is " +
            std::string(describeKind(member.kind)) +
            ", so the converter passes it over in silence; did you mean " +
            quoted(mappings[*nearest].name) + "?");
  }

  // A numeric field that no parameter has makes the converter refuse the
  // patch, but only where it sees it; elsewhere, a typo passes in silence.
  void checkUnseenUnknown(std::size_t index) {
    const JsonMember& member = json_.members[index];
    if (!readableNumber(member) || seenByConverter(member.keyOffset)) {
      return;
    }
    add(member.keyOffset, Rule::UnseenUnknown,
        "the converter does not see " + quoted(member.rawKey) +
            ", an unknown field that it would refuse: " + whyUnseen(index) +
            didYouMean(member.rawKey));
  }

  // A parameter's member that a JSON reader keeps.
  void checkParameter(std::size_t index, std::size_t row) {
    const JsonMember& member = json_.members[index];
    switch (member.kind) {
      case JsonKind::Number:
        if (!seenByConverter(member.keyOffset)) {
          add(member.keyOffset, Rule::Unseen,
              "the converter does not see " + std::string(member.rawKey) + ": " + whyUnseen(index));
        }
        return;
      case JsonKind::True:
        add(member.valueOffset, Rule::NotANumber, notANumber(member, row) + "; write 1 for true");
        return;
      case JsonKind::False:
        add(member.valueOffset, Rule::NotANumber, notANumber(member, row) + "; write 0 for false");
        return;
      case JsonKind::Null:
      case JsonKind::String:
      case JsonKind::Object:
      case JsonKind::Array:
        add(member.valueOffset, Rule::NotANumber, notANumber(member, row));
        return;
    }
  }

  // What the converter makes of a row whose value JSON gives as no number:
  // a number that it read elsewhere, the older-patch default, or nothing.
  [[nodiscard]] std::string notANumber(const JsonMember& member, std::size_t row) const {
    std::string text = std::string(member.rawKey) + " is " +
                       std::string(describeKind(member.kind)) + ", not a number, so the converter ";
    if (const ConverterLine* kept = keptLines_[row]) {
      return text + "keeps the " + std::string(writtenNumber(*kept)) + " of line " +
             std::to_string(lines_.lineOf(kept->offset));
    }
    if (converter_.values.defaultedRow == row) {
      return text + "supplies " + std::to_string(converter_.values.rows[row].value) +
             ", as for a patch that predates the parameter";
    }
    return text + "leaves the row out";
  }

  [[nodiscard]] std::string whyUnseen(std::size_t index) const {
    const JsonMember& member = json_.members[index];
    const std::optional<ConverterLine> line = converterLineOn(member.keyOffset);
    if (!line || member.keyOffset - line->offset >= kMaxScanChars) {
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
      if (member.rawKey.find('"') != std::string::npos) {
        return "its key holds an escaped quote, where the converter ends the key";
      }
      return "its key, colon and number are not together on one line";
    }
    const auto lone = std::lower_bound(loneReturns_.begin(), loneReturns_.end(), line->offset);
    if (lone != loneReturns_.end() && *lone < member.keyOffset) {
      return "a carriage return alone ends the line before it, which the converter does not "
             "take for a line end";
    }
    if (line->meaning != LineMeaning::NoPair) {
      return "another pair stands before it on the line, and only the first counts";
    }
    if (index > 0 && json_.members.keyOffset(index - 1) >= line->offset) {
      return "another member stands before it on the line, and the converter reads a line "
             "only from its start";
    }
    // A byte order mark is no part of the line for JSON.
    const std::size_t start =
        line->offset == 0 && text_.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark
            ? kUtf8ByteOrderMark.size()
            : line->offset;
    const char first = text_[start];
    if (first == '{' || first == '[') {
      return "it stands after a brace on the same line";
    }
    return "its line starts with '" + shownByte(first) + "', not with its key";
  }

  // Whether a top-level member's key stands at `offset`. The members are
  // in file order, so sorted.
  [[nodiscard]] bool isTopLevel(std::size_t offset) const {
    const std::size_t found = json_.members.lowerBound(offset);
    return found != json_.members.size() && json_.members.keyOffset(found) == offset;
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
    // One string grown in place: the sum of six temporaries was a sixth of
    // the instructions on 5 MB of such lines (callgrind).
    std::string text;
    text.reserve(kNestedTextRoom + line.keySize);
    text.append("the converter takes ")
        .append(line.keyIn(text_))
        .append(" from inside a nested value; ");
    appendRelationToTopLevel(text, line, topLevelLines_[line.row]);
    add(line.offset, Rule::Nested, std::move(text));
  }

  // Room for the words of a nested line's warning, its key aside.
  static constexpr std::size_t kNestedTextRoom = 128;

  // How a nested line of a row stands to the row's other lines: the
  // converter keeps the last, as --explain says.
  void appendRelationToTopLevel(std::string& text, const ConverterLine& nested,
                                const std::vector<std::size_t>& topLevel) const {
    const ConverterLine* kept = keptLines_[nested.row];
    if (kept != &nested) {
      text.append(isTopLevel(kept->offset) ? "the top-level" : "the nested")
          .append(" value on line ");
      appendNumber(text, lines_.lineOf(kept->offset));
      text.append(" replaces it");
      return;
    }
    // The line kept is the row's last, so every top-level line is before it.
    const auto after = topLevel.end();
    if (after != topLevel.begin()) {
      text.append("it replaces the top-level value on line ");
      appendNumber(text, lines_.lineOf(*std::prev(after)));
      return;
    }
    text.append("it stands in for a top-level value the patch does not give");
  }

  std::string_view text_;
  PatchCheck& check_;
  const LineIndex& lines_;
  const ConverterReading& converter_;
  const JsonReading& json_;
  std::vector<bool> kept_;  // whether a JSON reader keeps each member
  // After kept_, whose own table is gone by then: made first, it stood
  // beside that one, and the check of 20 MB of minified members peaked at
  // 159 MB, not 145.
  LastMembers lastMembers_;
  // The line whose number the converter keeps for each row: its last.
  std::array<const ConverterLine*, kMappingCount> keptLines_{};
  // Where a carriage return stands that no newline follows, in order.
  std::vector<std::size_t> loneReturns_;
  std::array<std::vector<std::size_t>, kMappingCount> topLevelLines_;
  bool anyPair_ = false;
  bool fixHinted_ = false;
  const FindingSink* sink_ = nullptr;
  // The findings not yet handed out, in file order, or while the findings
  // about the whole patch are made, those.
  std::vector<Finding> pending_;
  std::vector<Finding>* into_ = &pending_;
};

}  // namespace

void checkPatch(std::string_view text, PatchCheck& check, const FindingSink& sink) {
  // The JSON reading first: its copy of the text is gone before the
  // converter's reading takes its room.
  check.lines = LineIndex(text);
  check.json = readJson(text);
  check.converter = readAsConverter(text, check.lines);
  Checker(text, check).run(sink);
}

PatchCheck checkPatch(std::string_view text) {
  PatchCheck check;
  checkPatch(text, check, [&check](const PatchCheck& /*checked*/, const Finding& finding) {
    check.findings.push_back(finding);
  });
  return check;
}
