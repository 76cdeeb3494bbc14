#include "check/explain.h"

#include <stdio_ext.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/gathered_output.h"
#include "check/number_text.h"
#include "output/table_writer.h"
#include "params/mapping_table.h"
#include "params/scaling.h"
#include "reading/line_scan.h"

namespace {

// Enough of a line to recognise it; the rest is marked as left out.
constexpr std::size_t kShownChars = 100;

// The listing, gathered in a block and written a block at a time: a stream
// call for each of its pieces, some ten a line, was two thirds of the 166
// million instructions of the listing of 90,000 lines of numbers
// (callgrind), and the check with it took 11 times the converter's time.
// Appended to a std::string instead, the pieces still cost 50 million.
class Listing {
 public:
  explicit Listing(std::FILE* out) : gathered_(out, kBlock) {}

  [[gnu::always_inline]] Listing& put(std::string_view piece) {
    gathered_.put(piece);
    return *this;
  }
  [[gnu::always_inline]] Listing& put(char c) {
    gathered_.put(c);
    return *this;
  }
  Listing& put(std::size_t number) {
    gathered_.put(number);
    return *this;
  }
  // A byte as \xHH.
  Listing& putHex(unsigned char byte) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    const std::array<char, 4> hex = {'\\', 'x', kDigits[byte >> 4U], kDigits[byte & 0xFU]};
    return put(std::string_view(hex.data(), hex.size()));
  }
  // The line that writeRowLine writes for the table, in the same format.
  Listing& putRowLine(const MappingRow& row, int value, const char* mark) {
    char buffer[256];  // NOLINT(modernize-avoid-c-arrays): snprintf's buffer
    const int length =
        std::snprintf(buffer, sizeof buffer, "  0x%02X 0d%-3d              ; %.*s%s\n", row.code,
                      value, static_cast<int>(row.comment.size()), row.comment.data(), mark);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof buffer) {
      return put(std::string_view(buffer, static_cast<std::size_t>(length)));
    }
    gathered_.flush();
    writeRowLine(gathered_.stream(), row, value, mark);
    return *this;
  }
  void endLine() { put('\n'); }
  void flush() { gathered_.flush(); }

 private:
  static constexpr std::size_t kBlock = std::size_t{64} * 1024;
  GatheredOutput gathered_;
};

// A key as "%s" wrote it: to its first NUL byte, if it holds one.
std::string_view cString(std::string_view key) { return key.substr(0, key.find('\0')); }

// The line as it stands, control bytes written as \xHH so that the listing
// stays one line per line.
void putLineText(Listing& out, std::string_view line) {
  const std::string_view shown = line.substr(0, kShownChars);
  // By std::find_if, which libstdc++ unrolls: a loop of its own took 2.8
  // million instructions more on the listing of 1 MB of 1e400 a line.
  const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; };
  const char* run = shown.data();
  const char* const end = run + shown.size();
  for (const char* control = std::find_if(run, end, isControl); control != end;
       control = std::find_if(run, end, isControl)) {
    out.put(std::string_view(run, static_cast<std::size_t>(control - run)))
        .putHex(static_cast<unsigned char>(*control));
    run = control + 1;
  }
  out.put(std::string_view(run, static_cast<std::size_t>(end - run)));
  if (shown.size() < line.size()) {
    out.put("...");
  }
  out.endLine();
}

// The members are in file order, so a search halves them: a search of
// every member for each line took a 1 MB patch of string members 4.5 s.
std::optional<JsonMember> memberAt(const PatchCheck& check, std::size_t offset) {
  const JsonMembers& members = check.json.members;
  const std::size_t found = members.lowerBound(offset);
  if (found == members.size() || members.keyOffset(found) != offset) {
    return std::nullopt;
  }
  return members[found];
}

void explainNoPair(Listing& out, std::string_view text, const PatchCheck& check,
                   const ConverterLine& line) {
  const char first = line.offset < text.size() ? text[line.offset] : '\n';
  if (first == '\n' || line.offset == text.size()) {
    out.put("nothing but white space").endLine();
    return;
  }
  if (first != '"') {
    const auto byte = static_cast<unsigned char>(first);
    if (byte < 0x20 || byte >= 0x7F) {
      out.put("no pair: the line starts with the byte ").putHex(byte).put(", not with a quote");
    } else {
      out.put("no pair: the line starts with '").put(first).put("', not with a quote");
    }
    out.endLine();
    return;
  }
  if (const std::optional<JsonMember> member = memberAt(check, line.offset)) {
    if (member->kind != JsonKind::Number) {
      out.put("no pair: ")
          .put(member->rawKey)
          .put(" is ")
          .put(describeKind(member->kind))
          .put(", not a number")
          .endLine();
      return;
    }
  }
  out.put("no pair: no key, colon and number from the line's start").endLine();
}

// The offset of the last line that sets each row: the converter keeps its
// number.
using LastLines = std::array<std::size_t, kMappingCount>;

void explainLine(Listing& out, std::string_view text, const PatchCheck& check,
                 const LineIndex& lines, const LastLines& lastLines, const ConverterLine& line) {
  switch (line.meaning) {
    case LineMeaning::NoPair:
      explainNoPair(out, text, check, line);
      return;
    case LineMeaning::Ignored:
      out.put(cString(line.keyIn(text))).put(' ').put(formatNumber(line.number));
      out.put(": passed over, the device has no such parameter").endLine();
      return;
    case LineMeaning::Unknown:
      out.put(cString(line.keyIn(text))).put(' ').put(formatNumber(line.number));
      out.put(": unknown field, so the converter refuses the patch").endLine();
      return;
    case LineMeaning::Known: {
      out.put(cString(line.keyIn(text))).put(' ').put(formatNumber(line.number));
      if (const std::size_t last = lastLines[line.row]; last != line.offset) {
        out.put(": replaced by line ").put(lines.lineOf(last)).endLine();
        return;
      }
      const MappingRow& row = mappings[line.row];
      out.put(" gives").putRowLine(row, scaleValue(row.kind, row.low, row.high, line.number), "");
      return;
    }
  }
}

// A line's number in decimal, counted up in place from 1: std::to_chars
// for each line of the listing cost 6.3 million instructions more of the
// 97 million of the check of 1 MB of 1e400 a line with its listing.
class LineNumberText {
 public:
  LineNumberText() { digits_.back() = '1'; }

  [[nodiscard]] std::string_view text() const {
    return {digits_.data() + first_, digits_.size() - first_};
  }

  void countOne() {
    for (std::size_t at = digits_.size(); at-- > first_;) {
      if (digits_[at] != '9') {
        ++digits_[at];
        return;
      }
      digits_[at] = '0';
    }
    digits_[--first_] = '1';
  }

 private:
  std::array<char, 24> digits_{};  // more than the digits of any std::size_t
  std::size_t first_ = digits_.size() - 1;
};

// The converter's windows, line by line in file order.
class WindowsInTurn {
 public:
  WindowsInTurn(std::string_view text, const ConverterReading& reading)
      : text_(text), reading_(reading) {}

  // The window on line `number`, which runs from `start` to its newline or
  // the end of the text at `end`, if it has one. Only a last line of white
  // space with no newline gives the reader no window; a window on a line
  // starts no further than its newline.
  std::optional<ConverterLine> on(std::size_t number, std::size_t start, std::size_t end) {
    return reading_.windowsByLine ? byLine(number, start, end) : apart(end);
  }

 private:
  // The window of each line from its start, and after the first
  // windowCount lines none.
  std::optional<ConverterLine> byLine(std::size_t number, std::size_t start, std::size_t end) {
    if (number > reading_.windowCount) {
      return std::nullopt;
    }
    if (pair_ < reading_.lines.size() && reading_.lines[pair_].offset <= end) {
      return reading_.lines[pair_++];
    }
    ConverterLine window;
    window.offset = windowStart(text_, start);
    return window;
  }

  // The windows with a pair and those without, taken in turn by offset.
  std::optional<ConverterLine> apart(std::size_t end) {
    const OffsetList& noPairs = reading_.noPairWindows;
    const bool noPairLeft = noPair_ < noPairs.size();
    const bool pairNext = pair_ < reading_.lines.size() &&
                          (!noPairLeft || reading_.lines[pair_].offset < noPairs[noPair_]);
    if (pairNext && reading_.lines[pair_].offset <= end) {
      return reading_.lines[pair_++];
    }
    if (!pairNext && noPairLeft && noPairs[noPair_] <= end) {
      ConverterLine window;
      window.offset = noPairs[noPair_++];
      return window;
    }
    return std::nullopt;
  }

  std::string_view text_;
  const ConverterReading& reading_;
  std::size_t pair_ = 0;    // the next window with a pair
  std::size_t noPair_ = 0;  // apart, the next without
};

}  // namespace

void explainPatch(std::FILE* out, std::string_view path, std::string_view text,
                  const PatchCheck& check) {
  // The program writes from one thread, so the stream need not take its
  // lock for each write.
  __fsetlocking(out, FSETLOCKING_BYCALLER);
  const LineIndex& lines = check.lines;
  const auto& reading = check.converter.lines;
  LastLines lastLines{};
  for (const ConverterLine& line : reading) {
    if (line.meaning == LineMeaning::Known) {
      lastLines[line.row] = line.offset;
    }
  }
  Listing listing(out);
  WindowsInTurn windows(text, check.converter);
  const std::size_t lineCount = shownLineCount(lines, text);
  std::size_t start = 0;
  LineNumberText numberText;
  for (std::size_t number = 1; number <= lineCount; ++number, numberText.countOne()) {
    // The lines one after another, each from past the last one's newline.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    listing.put(path).put(':').put(numberText.text()).put(": ");
    putLineText(listing, text.substr(start, end - start));
    listing.put("    ");
    if (const std::optional<ConverterLine> window = windows.on(number, start, end)) {
      explainLine(listing, text, check, lines, lastLines, *window);
    } else {
      listing.put("nothing but white space").endLine();
    }
    start = end + 1;
  }
  listing.flush();
  const PatchValues& values = check.converter.values;
  if (check.converter.unknownFields != 0) {
    std::fprintf(out, "%.*s: %lld unknown field%s, so the converter writes no table\n",
                 static_cast<int>(path.size()), path.data(), check.converter.unknownFields,
                 check.converter.unknownFields == 1 ? "" : "s");
    return;
  }
  if (values.defaultedRow) {
    const std::size_t position = *values.defaultedRow;
    std::fprintf(out, "%.*s: no %.*s, so the converter adds", static_cast<int>(path.size()),
                 path.data(), static_cast<int>(mappings[position].name.size()),
                 mappings[position].name.data());
    writeRowLine(out, mappings[position], values.rows[position].value, kDefaultedMark);
  }
  std::fprintf(out, "%.*s: %d pair%s in the table\n", static_cast<int>(path.size()), path.data(),
               countSetRows(values), countSetRows(values) == 1 ? "" : "s");
}
