#include "check/explain.h"

#include <stdio_ext.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/gathered_output.h"
#include "check/line_number_text.h"
#include "check/number_text.h"
#include "output/table_writer.h"
#include "params/mapping_table.h"
#include "params/scaling.h"
#include "reading/byte_masks.h"
#include "reading/line_scan.h"

namespace {

// Enough of a line to recognise it; the rest is marked as left out.
constexpr std::size_t kShownChars = 100;

// The listing is written through a cursor: each function below takes the
// place to write at and gives back the place past what it wrote, into room
// taken at once for the most that a piece can need, the head of a line or
// its explanation. Put piece by piece, each testing the room and moving the
// block's end, some ten pieces a line, the listing of 1 MB of 1e400 a line
// took 1.60 ms, through the cursor 1.22 (the median of 300 runs in one
// process, on one core).
[[gnu::always_inline]] inline char* put(char* to, std::string_view piece) {
  std::memcpy(to, piece.data(), piece.size());
  return to + piece.size();
}
[[gnu::always_inline]] inline char* put(char* to, char c) {
  *to = c;
  return to + 1;
}
// At most kMostDigits digits.
constexpr std::size_t kMostDigits = 20;
static_assert(LineNumberText::kMostBytes <= kMostDigits, "a line's number fits its room");
char* putNumber(char* to, std::size_t number) {
  return std::to_chars(to, to + kMostDigits, number).ptr;
}
// A piece followed by kPadding readable bytes, into room with as many
// past it, in blocks of that size: copied by memcpy as one piece of its
// size, the path before each line made that listing take 1.10 ms, not 1.03.
constexpr std::size_t kPadding = 16;
[[gnu::always_inline]] inline char* putPadded(char* to, std::string_view piece) {
  for (std::size_t at = 0; at < piece.size(); at += kPadding) {
    std::memcpy(to + at, piece.data() + at, kPadding);
  }
  return to + piece.size();
}
// A byte as \xHH.
char* putHex(char* to, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  to[0] = '\\';
  to[1] = 'x';
  to[2] = kDigits[byte >> 4U];
  to[3] = kDigits[byte & 0xFU];
  return to + 4;
}

// The listing, gathered in a block and written a block at a time: a stream
// call for each of its pieces, some ten a line, was two thirds of the 166
// million instructions of the listing of 90,000 lines of numbers
// (callgrind), and the check with it took 11 times the converter's time.
class Listing {
 public:
  explicit Listing(std::FILE* out) : gathered_(out, kBlock) {}

  // Writes a piece of at most `most` bytes by `write`, which is given the
  // place to write at and gives back the place past the piece: in the
  // block where it fits, else in room of its own.
  template <typename Write>
  [[gnu::always_inline]] void write(std::size_t most, Write&& write) {
    if (char* const at = gathered_.take(most)) {
      gathered_.giveBack(most - static_cast<std::size_t>(write(at) - at));
      return;
    }
    std::string room(most, '\0');
    const char* const end = write(room.data());
    gathered_.put(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())));
  }
  void flush() { gathered_.flush(); }

 private:
  static constexpr std::size_t kBlock = std::size_t{64} * 1024;
  GatheredOutput gathered_;
};

// A key as "%s" wrote it: to its first NUL byte, if it holds one.
std::string_view cString(std::string_view key) { return key.substr(0, key.find('\0')); }

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }

// The most that a line's head takes: "PATH:", the line's number, ": ", the
// bytes shown, each as \xHH at most, "...", and the newline and indent.
constexpr std::string_view kIndent = "\n    ";
// The bytes of a line copied at once, the most written past the last.
constexpr std::size_t kCopied = 16;
std::size_t mostHead(std::size_t prefix) {
  return prefix + kMostDigits + 2 + 4 * kShownChars + kCopied + 3 + kIndent.size();
}

// What putLineHead wrote, and where the line ends: at its newline, or the
// end of the text.
struct LineHead {
  char* to;
  std::size_t end;
};

// "PATH:NUMBER: ", where `prefix` is "PATH:", the line from `start` as it
// stands, control bytes written as \xHH so that the listing stays one line
// per line, and the indent of the explanation on the next. The line is
// copied sixteen bytes at a time up to its first byte below ' ', which ends
// it as a newline or is written on its own, so that its end is found as it
// is copied: looked for first by memchr, its bytes then searched for a
// control byte and copied, that listing took 1.22 ms; copied so eight bytes
// at a time, 1.10, and 1.01 once the path was copied in blocks (above);
// sixteen at a time, by the line reader's masks, 0.93; inlined where the
// listing calls it, 0.81 (callgrind: the check with its listing took 68.6
// million instructions, now 66.7).
[[gnu::always_inline]] inline LineHead putLineHead(char* to, std::string_view prefix,
                                                   const LineNumberText& number,
                                                   std::string_view text, std::size_t start) {
  to = put(number.put(putPadded(to, prefix)), ": ");
  const std::size_t shownEnd = std::min(text.size(), start + kShownChars);
  std::size_t at = start;
  while (at < shownEnd) {
    if (at + kCopied <= text.size()) {
      const std::uint32_t low = controlMask(text.data() + at);
      const std::size_t plain = std::min<std::size_t>(
          low == 0 ? kCopied : static_cast<std::size_t>(__builtin_ctz(low)), shownEnd - at);
      std::memcpy(to, text.data() + at, kCopied);  // the room holds what lies past the plain bytes
      to += plain;
      at += plain;
      if (plain == kCopied || at == shownEnd) {
        continue;
      }
    }
    const char c = text[at];
    if (c == '\n') {
      break;
    }
    to = isControl(c) ? putHex(to, static_cast<unsigned char>(c)) : put(to, c);
    ++at;
  }
  std::size_t end = at;
  if (at == shownEnd && at < text.size() && text[at] != '\n') {
    end = std::min(text.find('\n', at), text.size());
    to = put(to, "...");
  }
  return {put(to, kIndent), end};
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

// The longest comment of a table line.
constexpr std::size_t kLongestComment = [] {
  std::size_t longest = 0;
  for (const MappingRow& row : mappings) {
    longest = std::max(longest, row.comment.size());
  }
  return longest;
}();

// The most that an explanation takes beyond its key: its longest words, a
// number of either kind, and a table line with its comment.
constexpr std::size_t kMostExplanation = 256 + kLongestComment;

// The line that writeRowLine writes for the table; `room` holds it.
char* putRowLine(char* to, std::size_t room, const MappingRow& row, int value) {
  const int length = std::snprintf(to, room, kRowLineFormat, row.code, value,
                                   static_cast<int>(row.comment.size()), row.comment.data(), "");
  return to + std::min(static_cast<std::size_t>(std::max(length, 0)), room - 1);
}

// A window that gives no pair: why not. `member` is the member whose key
// starts the window, if one does.
char* explainNoPair(char* to, std::string_view text, const ConverterLine& line,
                    const std::optional<JsonMember>& member) {
  const char first = line.offset < text.size() ? text[line.offset] : '\n';
  if (first == '\n' || line.offset == text.size()) {
    return put(to, "nothing but white space\n");
  }
  if (first != '"') {
    const auto byte = static_cast<unsigned char>(first);
    if (byte < 0x20 || byte >= 0x7F) {
      return put(putHex(put(to, "no pair: the line starts with the byte "), byte),
                 ", not with a quote\n");
    }
    return put(put(put(to, "no pair: the line starts with '"), first), "', not with a quote\n");
  }
  if (member && member->kind != JsonKind::Number) {
    return put(
        put(put(put(put(to, "no pair: "), member->rawKey), " is "), describeKind(member->kind)),
        ", not a number\n");
  }
  return put(to, "no pair: no key, colon and number from the line's start\n");
}

// The offset of the last line that sets each row: the converter keeps its
// number.
using LastLines = std::array<std::size_t, kMappingCount>;

// A pair's key and number, as the converter read them.
char* putPair(char* to, std::string_view text, const ConverterLine& line) {
  return put(put(put(to, cString(line.keyIn(text))), ' '), formatNumber(line.number));
}

// A known pair, which `room` holds: the table line it gives, or the line
// that replaces it.
char* explainKnown(char* to, std::size_t room, std::string_view text, const LineIndex& lines,
                   const LastLines& lastLines, const ConverterLine& line) {
  char* const at = to;
  to = putPair(to, text, line);
  if (const std::size_t last = lastLines[line.row]; last != line.offset) {
    return put(putNumber(put(to, ": replaced by line "), lines.lineOf(last)), '\n');
  }
  const MappingRow& row = mappings[line.row];
  to = put(to, " gives");
  return putRowLine(to, room - static_cast<std::size_t>(to - at), row,
                    scaleValue(row.kind, row.low, row.high, line.number));
}

// What the converter makes of a window.
void explainLine(Listing& out, std::string_view text, const PatchCheck& check,
                 const LineIndex& lines, const LastLines& lastLines, const ConverterLine& line) {
  const std::size_t most = kMostExplanation + line.keySize;
  switch (line.meaning) {
    case LineMeaning::NoPair: {
      const bool quoted = line.offset < text.size() && text[line.offset] == '"';
      const std::optional<JsonMember> member = quoted ? memberAt(check, line.offset) : std::nullopt;
      out.write(kMostExplanation + (member ? member->rawKey.size() : 0),
                [&](char* to) { return explainNoPair(to, text, line, member); });
      return;
    }
    case LineMeaning::Ignored:
      out.write(most, [&](char* to) {
        return put(putPair(to, text, line), ": passed over, the device has no such parameter\n");
      });
      return;
    case LineMeaning::Unknown:
      out.write(most, [&](char* to) {
        return put(putPair(to, text, line),
                   ": unknown field, so the converter refuses the patch\n");
      });
      return;
    case LineMeaning::Known:
      out.write(most,
                [&](char* to) { return explainKnown(to, most, text, lines, lastLines, line); });
      return;
  }
}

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
  // "PATH:", and its padding.
  std::string padded = std::string(path) + ':';
  const std::size_t prefixSize = padded.size();
  padded.append(kPadding, '\0');
  const std::string_view prefix(padded.data(), prefixSize);
  std::size_t start = 0;
  for (LineNumberText number; number.value() <= lineCount; number.next()) {
    // The lines one after another, each from past the last one's newline.
    std::size_t end = 0;
    listing.write(mostHead(prefix.size()), [&](char* to) {
      const LineHead head = putLineHead(to, prefix, number, text, start);
      end = head.end;
      return head.to;
    });
    if (const std::optional<ConverterLine> window = windows.on(number.value(), start, end)) {
      explainLine(listing, text, check, lines, lastLines, *window);
    } else {
      listing.write(kMostExplanation,
                    [](char* to) { return put(to, "nothing but white space\n"); });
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
