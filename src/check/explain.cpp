#include "check/explain.h"

#include <stdio_ext.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <string>

#include "check/number_text.h"
#include "line_scan.h"
#include "params/mapping_table.h"
#include "params/scaling.h"
#include "table_writer.h"

namespace {

// Enough of a line to recognise it; the rest is marked as left out.
constexpr std::size_t kShownChars = 100;

// The line as it stands, control bytes written as \xHH so that the listing
// stays one line per line; the bytes between them in one write each, where
// a write for each byte was a fifth of the listing's instructions.
void writeLineText(std::FILE* out, std::string_view line) {
  const std::string_view shown = line.substr(0, kShownChars);
  std::size_t run = 0;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    const auto byte = static_cast<unsigned char>(shown[at]);
    if (byte < 0x20 && byte != '\t') {
      std::fwrite(shown.data() + run, 1, at - run, out);
      std::fprintf(out, "\\x%02X", byte);
      run = at + 1;
    }
  }
  std::fwrite(shown.data() + run, 1, shown.size() - run, out);
  if (shown.size() < line.size()) {
    std::fputs("...", out);
  }
  std::fputc('\n', out);
}

// The members are in file order, so a search halves them: a search of
// every member for each line took a 1 MB patch of string members 4.5 s.
const JsonMember* memberAt(const PatchCheck& check, std::size_t offset) {
  const auto& members = check.json.members;
  const auto found =
      std::lower_bound(members.begin(), members.end(), offset,
                       [](const JsonMember& m, std::size_t at) { return m.keyOffset < at; });
  return found == members.end() || found->keyOffset != offset ? nullptr : &*found;
}

void explainNoPair(std::FILE* out, std::string_view text, const PatchCheck& check,
                   const ConverterLine& line) {
  const char first = line.offset < text.size() ? text[line.offset] : '\n';
  if (first == '\n' || line.offset == text.size()) {
    std::fputs("nothing but white space\n", out);
    return;
  }
  if (first != '"') {
    const auto byte = static_cast<unsigned char>(first);
    if (byte < 0x20 || byte >= 0x7F) {
      std::fprintf(out, "no pair: the line starts with the byte \\x%02X, not with a quote\n", byte);
    } else {
      // The commonest line of a listing, without printf: it was half of
      // the instructions of the listing of 90,000 lines of numbers.
      std::fputs("no pair: the line starts with '", out);
      std::fputc(first, out);
      std::fputs("', not with a quote\n", out);
    }
    return;
  }
  if (const JsonMember* member = memberAt(check, line.offset)) {
    if (member->kind != JsonKind::Number) {
      const std::string_view kind = describeKind(member->kind);
      std::fprintf(out, "no pair: %.*s is %.*s, not a number\n",
                   static_cast<int>(member->rawKey.size()), member->rawKey.data(),
                   static_cast<int>(kind.size()), kind.data());
      return;
    }
  }
  std::fputs("no pair: no key, colon and number from the line's start\n", out);
}

// The offset of the last line that sets each row: the converter keeps its
// number.
using LastLines = std::array<std::size_t, kMappingCount>;

void explainLine(std::FILE* out, std::string_view text, const PatchCheck& check,
                 const LineIndex& lines, const LastLines& lastLines, const ConverterLine& line) {
  switch (line.meaning) {
    case LineMeaning::NoPair:
      explainNoPair(out, text, check, line);
      return;
    case LineMeaning::Ignored:
      std::fprintf(out, "%s %s: passed over, the device has no such parameter\n",
                   std::string(line.key).c_str(), formatNumber(line.number).c_str());
      return;
    case LineMeaning::Unknown:
      std::fprintf(out, "%s %s: unknown field, so the converter refuses the patch\n",
                   std::string(line.key).c_str(), formatNumber(line.number).c_str());
      return;
    case LineMeaning::Known: {
      if (const std::size_t last = lastLines[line.row]; last != line.offset) {
        std::fprintf(out, "%s %s: replaced by line %zu\n", std::string(line.key).c_str(),
                     formatNumber(line.number).c_str(), lines.lineOf(last));
        return;
      }
      const MappingRow& row = mappings[line.row];
      std::fprintf(out, "%s %s gives", std::string(line.key).c_str(),
                   formatNumber(line.number).c_str());
      writeRowLine(out, row, scaleValue(row.kind, row.low, row.high, line.number), "");
      return;
    }
  }
}

}  // namespace

void explainPatch(std::FILE* out, std::string_view path, std::string_view text,
                  const PatchCheck& check) {
  // The program writes from one thread, so the stream need not take its
  // lock for each of the listing's many small writes: with it, the
  // listing of 90,000 lines took 174 million instructions.
  __fsetlocking(out, FSETLOCKING_BYCALLER);
  const LineIndex& lines = check.lines;
  const auto& reading = check.converter.lines;
  LastLines lastLines{};
  for (const ConverterLine& line : reading) {
    if (line.meaning == LineMeaning::Known) {
      lastLines[line.row] = line.offset;
    }
  }
  auto next = reading.begin();
  // A file that ends in a newline has no line after it.
  const std::size_t lineCount =
      !text.empty() && text.back() == '\n' ? lines.lineCount() - 1 : lines.lineCount();
  for (std::size_t number = 1; number <= lineCount; ++number) {
    const std::size_t start = lines.startOf(number);
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::fwrite(path.data(), 1, path.size(), out);
    char digits[24];  // NOLINT(modernize-avoid-c-arrays): to_chars's buffer
    *digits = ':';
    char* const numberEnd = std::to_chars(digits + 1, std::end(digits), number).ptr;
    std::fwrite(digits, 1, static_cast<std::size_t>(numberEnd - digits), out);
    std::fputs(": ", out);
    writeLineText(out, text.substr(start, end - start));
    std::fputs("    ", out);
    // Only a last line of white space with no newline gives the reader no
    // window.
    if (next == reading.end() || lines.lineOf(next->offset) != number) {
      std::fputs("nothing but white space\n", out);
      continue;
    }
    explainLine(out, text, check, lines, lastLines, *next);
    ++next;
  }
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
