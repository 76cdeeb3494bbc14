#include "check/patch_layout.h"

#include <rapidjson/encodings.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_format.h"
#include "base/text_encoding.h"
#include "check/json_reading.h"
#include "params/mapping_table.h"

namespace {

// UTF-16 units, one at a time, for RapidJSON's decoder; a zero unit past
// the last, so that a high surrogate at the end pairs with nothing.
struct UnitStream {
  using Ch = char16_t;
  const std::vector<char16_t>& units;
  std::size_t at = 0;

  Ch Take() { return at < units.size() ? units[at++] : u'\0'; }  // NOLINT: RapidJSON's name
};

struct StringOutput {
  using Ch = char;
  std::string& text;

  void Put(char c) { text.push_back(c); }  // NOLINT(readability-identifier-naming)
};

// `patch` as UTF-8, decoded and encoded by the JSON parser's own rules, so
// that a surrogate that pairs with nothing is refused as the parser would;
// false for such a unit or an odd byte at the end.
bool fromUtf16(std::string_view patch, bool bigEndian, std::string& text) {
  if (patch.size() % 2 != 0) {
    return false;
  }
  std::vector<char16_t> units;
  units.reserve(patch.size() / 2);
  for (std::size_t i = 0; i < patch.size(); i += 2) {
    const auto first = static_cast<unsigned char>(patch[i]);
    const auto second = static_cast<unsigned char>(patch[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? first << 8U | second : second << 8U | first));
  }
  // A mark comes out as UTF-8's, which the layout drops as it drops any.
  UnitStream stream{units};
  StringOutput output{text};
  text.reserve(patch.size());
  while (stream.at < units.size()) {
    unsigned codePoint = 0;
    if (!rapidjson::UTF16<char16_t>::Decode(stream, &codePoint)) {
      return false;
    }
    rapidjson::UTF8<char>::Encode(output, codePoint);
  }
  return true;
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Puts `value`, a nested object or array that parsed as JSON, on one line,
// spaced as one-line JSON is by custom: a space after each colon and comma,
// none inside brackets. Strings keep every byte.
void putOnOneLine(std::string_view value, std::string& out) {
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (isJsonSpace(c)) {
      continue;
    }
    out.push_back(c);
    if (c == ',' || c == ':') {
      out.push_back(' ');
    } else if (c == '"') {
      for (++at; value[at] != '"'; ++at) {
        out.push_back(value[at]);
        if (value[at] == '\\') {
          out.push_back(value[++at]);
        }
      }
      out.push_back('"');
    }
  }
}

// The members of `reading`, a root object read from `text`, one a line.
std::string laidOut(std::string_view text, const JsonReading& reading) {
  if (reading.members.empty()) {
    return "{}\n";
  }
  std::string out;
  out.reserve(text.size() + 2 * reading.members.size() + 4);
  out += "{\n";
  for (std::size_t i = 0; i < reading.members.size(); ++i) {
    const JsonMember& member = reading.members[i];
    out += "  ";
    out += text.substr(member.keyOffset, member.rawKey.size() + 2);
    out += ": ";
    const std::string_view value =
        text.substr(member.valueOffset, member.valueEnd - member.valueOffset);
    switch (member.kind) {
      case JsonKind::Object:
      case JsonKind::Array:
        putOnOneLine(value, out);
        break;
      case JsonKind::Number:
      case JsonKind::True:
      case JsonKind::False:
      case JsonKind::Null:
      case JsonKind::String:
        out += value;
        break;
    }
    out += i + 1 < reading.members.size() ? ",\n" : "\n";
  }
  out += "}\n";
  return out;
}

}  // namespace

bool layoutCanMend(const JsonMember& member) {
  // Only a number gives the converter a pair, so only a number's key
  // counts. A key longer than the converter reads is never a key to it,
  // and the check holds that no fault: no field has so long a name.
  if (member.kind != JsonKind::Number) {
    return true;
  }
  if (member.rawKey.empty() || member.rawKey.find('"') != std::string::npos) {
    return false;
  }
  // Laid out, the line from the key's quote holds the key, its quotes, a
  // colon and a space, then the number. Only a parameter's number cut short
  // reads as another value: any other is unknown or passed over, cut or not.
  const std::size_t lineEnd = member.rawKey.size() + 4 + (member.valueEnd - member.valueOffset);
  return lineEnd <= kMaxScanChars || !findMappingByName(member.rawKey);
}

bool layoutCanMend(const JsonReading& reading) {
  return std::all_of(reading.members.begin(), reading.members.end(),
                     [](const JsonMember& member) { return layoutCanMend(member); });
}

namespace {

// Lays out `text`, the patch `patch` as UTF-8, from its JSON reading.
Layout layOutText(std::string_view patch, std::string_view text, const JsonReading& reading) {
  Layout layout;
  if (!reading.parsed || !reading.error.empty()) {
    layout.verdict = LayoutVerdict::NotJson;
    return layout;
  }
  if (!reading.rootIsObject) {
    layout.verdict = LayoutVerdict::NotObject;
    return layout;
  }
  layout.text = laidOut(text, reading);
  layout.verdict = layout.text == patch ? LayoutVerdict::AlreadyLaidOut : LayoutVerdict::LaidOut;
  if (layout.verdict == LayoutVerdict::AlreadyLaidOut) {
    layout.text.clear();
  }
  return layout;
}

}  // namespace

Layout layOutPatch(std::string_view patch, const JsonReading& reading) {
  const TextEncoding encoding = encodingOf(patch);
  switch (encoding) {
    case TextEncoding::Utf8:
      return layOutText(patch, patch, reading);
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian: {
      std::string decoded;
      if (!fromUtf16(patch, encoding == TextEncoding::Utf16BigEndian, decoded)) {
        Layout layout;
        layout.verdict = LayoutVerdict::BadUtf16;
        return layout;
      }
      return layOutText(patch, decoded, readJson(decoded));
    }
  }
  return {};
}

Layout layOutPatch(std::string_view patch) { return layOutPatch(patch, readJson(patch)); }
