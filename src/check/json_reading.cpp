#include "check/json_reading.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cctype>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Strict JSON, UTF-8 checked, with the NaN and Infinity that Python's writer
// puts out by default. Numbers come as text: the converter's own scan gives
// the values, and the parser would round some of them differently.
constexpr unsigned kParseFlags = rapidjson::kParseValidateEncodingFlag |
                                 rapidjson::kParseNanAndInfFlag |
                                 rapidjson::kParseNumbersAsStringsFlag;

// Collects the root object's members. The parser tells each value once it
// has read it, with the stream just past it; where it began is worked out
// from there.
class MemberCollector {
 public:
  MemberCollector(std::string_view text, const rapidjson::MemoryStream& stream, std::size_t base,
                  JsonReading& reading)
      : text_(text), stream_(stream), base_(base), reading_(reading) {}

  bool Null() { return value(JsonKind::Null, 4); }
  bool Bool(bool isTrue) { return isTrue ? value(JsonKind::True, 4) : value(JsonKind::False, 5); }
  bool RawNumber(const char* /*text*/, rapidjson::SizeType length, bool /*copy*/) {
    return value(JsonKind::Number, length);
  }
  bool String(const char* /*text*/, rapidjson::SizeType /*length*/, bool /*copy*/) {
    return value(JsonKind::String, end() - openingQuote());
  }
  bool StartObject() { return open(JsonKind::Object); }
  bool Key(const char* /*text*/, rapidjson::SizeType /*length*/, bool /*copy*/) {
    if (depth_ == 1) {
      const std::size_t quote = openingQuote();
      pending_.keyOffset = quote;
      pending_.rawKey = std::string(text_.substr(quote + 1, end() - quote - 2));
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType /*members*/) { return close(); }
  bool StartArray() { return open(JsonKind::Array); }
  bool EndArray(rapidjson::SizeType /*elements*/) { return close(); }
  // Only RawNumber is called with kParseNumbersAsStringsFlag.
  bool Int(int /*number*/) { return true; }
  bool Uint(unsigned /*number*/) { return true; }
  bool Int64(std::int64_t /*number*/) { return true; }
  bool Uint64(std::uint64_t /*number*/) { return true; }
  bool Double(double /*number*/) { return true; }

 private:
  [[nodiscard]] std::size_t end() const { return base_ + stream_.Tell(); }

  // The quote that opens the string just read: the last quote before its
  // closing one that no backslash escapes.
  [[nodiscard]] std::size_t openingQuote() const {
    std::size_t at = end() - 1;
    for (;;) {
      --at;
      if (text_[at] != '"') {
        continue;
      }
      std::size_t backslashes = 0;
      while (text_[at - 1 - backslashes] == '\\') {
        ++backslashes;
      }
      if (backslashes % 2 == 0) {
        return at;
      }
    }
  }

  bool value(JsonKind kind, std::size_t length) {
    if (depth_ == 1) {
      pending_.kind = kind;
      pending_.valueOffset = end() - length;
      reading_.members.push_back(pending_);
    }
    return true;
  }

  bool open(JsonKind kind) {
    if (depth_ == 0) {
      reading_.rootIsObject = kind == JsonKind::Object;
    }
    value(kind, 1);
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  std::string_view text_;
  const rapidjson::MemoryStream& stream_;
  std::size_t base_;
  JsonReading& reading_;
  int depth_ = 0;
  JsonMember pending_;
};

bool isNumberByte(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+' || c == '.' ||
         c == 'e' || c == 'E';
}

// One reading of `text` from `base` on.
rapidjson::ParseResult parseOnce(std::string_view text, std::size_t base, JsonReading& reading) {
  reading.members.clear();
  reading.rootIsObject = false;
  const std::string_view json = text.substr(base);
  rapidjson::MemoryStream stream(json.data(), json.size());
  MemberCollector collector(text, stream, base, reading);
  rapidjson::Reader reader;
  return reader.Parse<kParseFlags>(stream, collector);
}

std::string describeError(rapidjson::ParseErrorCode code) {
  std::string text = rapidjson::GetParseError_En(code);
  if (!text.empty() && text.back() == '.') {
    text.pop_back();
  }
  if (!text.empty()) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

}  // namespace

JsonReading readJson(std::string_view text) {
  JsonReading reading;
  const std::size_t base =
      text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
  // The parser refuses numbers beyond a double's range, such as 1e400,
  // which JSON allows and the converter reads as infinity. Such a number is
  // put out of its way by a 0 and spaces of the same length, so that every
  // offset stays where it was, and the reading starts again.
  std::string copy;
  std::string_view source = text;
  for (;;) {
    const rapidjson::ParseResult result = parseOnce(source, base, reading);
    if (!result.IsError()) {
      reading.parsed = true;
      return reading;
    }
    const std::size_t at = base + result.Offset();
    if (result.Code() != rapidjson::kParseErrorNumberTooBig) {
      reading.errorOffset = at;
      reading.error = describeError(result.Code());
      return reading;
    }
    if (copy.empty()) {
      copy = text;
      source = copy;
    }
    std::size_t end = at;
    while (end < copy.size() && isNumberByte(copy[end])) {
      copy[end] = ' ';
      ++end;
    }
    copy[at] = '0';
  }
}

std::string_view describeKind(JsonKind kind) {
  switch (kind) {
    case JsonKind::Number:
      return "a number";
    case JsonKind::True:
      return "true";
    case JsonKind::False:
      return "false";
    case JsonKind::Null:
      return "null";
    case JsonKind::String:
      return "a string";
    case JsonKind::Object:
      return "an object";
    case JsonKind::Array:
      return "an array";
  }
  return "a value";
}
