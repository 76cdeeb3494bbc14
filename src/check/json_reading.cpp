#include "check/json_reading.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Strict JSON, UTF-8 checked, with the NaN and Infinity that Python's writer
// puts out by default. Numbers come as text: the converter's own scan gives
// the values, and the parser would round some of them differently. Read in
// place, because then RapidJSON 1.1 needs no stack of its own: its first
// push onto an empty one adds to a null pointer, which the sanitizers stop.
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNanAndInfFlag |
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;

// The reader recurses once a level; far below the depth at which that would
// run out of stack, and far above any patch's.
constexpr int kMostLevels = 1000;

// JSON takes the bytes below a space in a string only escaped.
constexpr unsigned char kFirstUnescapedByte = 0x20;

// The in-place stream under a name of its own, so that the parser reads
// this one object rather than a local copy (RapidJSON's StreamTraits copy
// its own string streams): the handlers then see where it stands.
struct PlacedStream : rapidjson::InsituStringStream {
  explicit PlacedStream(char* text) : rapidjson::InsituStringStream(text) {}
};

// Collects the root object's members. The parser tells each value once it
// has read it, with the stream just past it; where it began is worked out
// from there.
class MemberCollector {
 public:
  MemberCollector(std::string_view text, PlacedStream& stream, std::size_t base,
                  JsonReading& reading)
      : text_(text), stream_(stream), base_(base), reading_(reading) {}

  bool Null() { return value(JsonKind::Null, 4); }
  bool Bool(bool isTrue) { return isTrue ? value(JsonKind::True, 4) : value(JsonKind::False, 5); }
  bool RawNumber(const char* /*text*/, rapidjson::SizeType length, bool /*copy*/) {
    const std::string_view number = text_.substr(end() - length, length);
    // The parser also takes Inf, -Inf and -NaN, which Python's reader
    // refuses; the converter reads them all the same.
    if (number == "Inf" || number == "-Inf" || number == "-NaN") {
      refusedWord_ = true;
      return false;
    }
    return value(JsonKind::Number, length);
  }
  bool String(const char* /*text*/, rapidjson::SizeType /*length*/, bool /*copy*/) {
    return value(JsonKind::String, end() - openingQuote());
  }
  bool StartObject() { return open(JsonKind::Object); }
  bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    if (depth_ == 1) {
      const std::size_t quote = openingQuote();
      pending_.keyOffset = quote;
      pending_.rawKey = std::string(text_.substr(quote + 1, end() - quote - 2));
      pending_.key = std::string(text, length);
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType /*members*/) { return close(); }
  bool StartArray() { return open(JsonKind::Array); }
  bool EndArray(rapidjson::SizeType /*elements*/) { return close(); }
  // Only RawNumber is called with kParseNumbersAsStringsFlag.
  static bool Int(int /*number*/) { return true; }
  static bool Uint(unsigned /*number*/) { return true; }
  static bool Int64(std::int64_t /*number*/) { return true; }
  static bool Uint64(std::uint64_t /*number*/) { return true; }
  static bool Double(double /*number*/) { return true; }

 private:
  [[nodiscard]] std::size_t end() const { return base_ + stream_.Tell(); }

  // The quote that opens the string just read: the last quote before its
  // closing one with no backslash before it. Inside a string every quote
  // has one, and what comes before a string's opening quote is never one.
  [[nodiscard]] std::size_t openingQuote() const {
    std::size_t at = end() - 1;
    do {
      --at;
    } while (text_[at] != '"' || (at > 0 && text_[at - 1] == '\\'));
    return at;
  }

  bool value(JsonKind kind, std::size_t length) {
    // The elements of a root array are no members.
    if (depth_ == 1 && reading_.rootIsObject) {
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
    if (depth_ > kMostLevels) {
      tooDeep_ = true;
      return false;
    }
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  std::string_view text_;
  PlacedStream& stream_;
  std::size_t base_;
  JsonReading& reading_;
  int depth_ = 0;
  JsonMember pending_;

 public:
  // The reading was stopped at kMostLevels.
  bool tooDeep_ = false;
  // The reading was stopped at a word for a number that JSON readers refuse.
  bool refusedWord_ = false;
};

bool isNumberByte(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+' || c == '.' ||
         c == 'e' || c == 'E';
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

// What stopped a reading: a fault in the text, or something that JSON
// allows and the parser refuses, which is put out of its way.
enum class FaultKind { NotJson, TooBig, LoneSurrogate };

struct Fault {
  std::size_t offset = 0;
  FaultKind kind = FaultKind::NotJson;
  // cppcheck-suppress unusedStructMember ; read as fault->text
  std::string text;  // for NotJson
};

// One reading of `json`, a copy of `text` from its start, from `base` on.
// Gives the fault, or nothing.
std::optional<Fault> parseOnce(std::string_view text, std::string& json, std::size_t base,
                               JsonReading& reading) {
  reading.members.clear();
  reading.rootIsObject = false;
  PlacedStream stream(json.data() + base);
  MemberCollector collector(text, stream, base, reading);
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, collector);
  if (!result.IsError()) {
    return std::nullopt;
  }
  const std::size_t at = base + result.Offset();
  if (collector.tooDeep_) {
    return Fault{at, FaultKind::NotJson,
                 "nested deeper than " + std::to_string(kMostLevels) +
                     " levels, further than the checker reads"};
  }
  if (collector.refusedWord_) {
    return Fault{at, FaultKind::NotJson,
                 "invalid value: of the words for numbers, only NaN, Infinity and -Infinity are "
                 "taken"};
  }
  if (result.Code() == rapidjson::kParseErrorNumberTooBig) {
    return Fault{at, FaultKind::TooBig, {}};
  }
  // The parser calls a raw control character in a string an invalid
  // escape; most often it is the line break after a string whose closing
  // quote was forgotten.
  if (result.Code() == rapidjson::kParseErrorStringEscapeInvalid && at < text.size() &&
      static_cast<unsigned char>(text[at]) < kFirstUnescapedByte) {
    if (text[at] == '\n' || text[at] == '\r') {
      return Fault{at, FaultKind::NotJson,
                   "a line break in a string; is its closing quote missing?"};
    }
    return Fault{at, FaultKind::NotJson,
                 "a control character, such as a tab, in a string, which JSON takes only "
                 "escaped"};
  }
  if (result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid) {
    return Fault{at, FaultKind::LoneSurrogate, {}};
  }
  return Fault{at, FaultKind::NotJson, describeError(result.Code())};
}

// Turns the escape at `escape` of half a surrogate pair, \uD800 to \uDBFF,
// into one of a private character, \uE000 to \uE3FF: its digits D8 to DB,
// in either case, become E0 to E3.
void toPrivateCharacter(std::string& json, std::size_t escape) {
  const char second = json[escape + 3];
  json[escape + 2] = 'E';
  json[escape + 3] = static_cast<char>(
      '0' + (second == '8' || second == '9' ? second - '8' : std::tolower(second) - 'a' + 2));
}

}  // namespace

JsonReading readJson(std::string_view text) {
  JsonReading reading;
  const std::size_t base =
      text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
  // JSON holds no NUL byte, in a string or out of one, and the reading in
  // place ends at the first: it is the fault, unless one comes before it.
  const std::size_t nul = std::min(text.find('\0'), text.size());
  // The parser refuses numbers beyond a double's range, such as 1e400,
  // which JSON allows and the converter reads as infinity. Such a number is
  // put out of its way by a 0 and spaces of the same length, so that every
  // offset stays where it was, and the reading starts again.
  std::vector<std::size_t> tooBig;
  // It also refuses an escape of half a surrogate pair alone, such as
  // "\ud800", which JSON's grammar allows and which Python's and Node's
  // writers put out for such a string. It becomes a private character of
  // its own, \uE000 to \uE3FF, so that keys that differ in it stay apart.
  std::vector<std::size_t> loneSurrogates;
  for (;;) {
    std::string json(text.substr(0, nul));
    // The UTF-8 check takes a sequence's three bytes after its first before
    // it looks at them, past the NUL that ends the text when the sequence
    // is cut short; they land on these.
    json.append(3, '\0');
    for (const std::size_t start : tooBig) {
      for (std::size_t at = start; at < json.size() && isNumberByte(json[at]); ++at) {
        json[at] = ' ';
      }
      json[start] = '0';
    }
    for (const std::size_t escape : loneSurrogates) {
      toPrivateCharacter(json, escape);
    }
    const auto fault = parseOnce(text, json, base, reading);
    if (fault && fault->kind == FaultKind::TooBig) {
      tooBig.push_back(fault->offset);
      continue;
    }
    if (fault && fault->kind == FaultKind::LoneSurrogate) {
      loneSurrogates.push_back(fault->offset);
      continue;
    }
    if (nul != text.size() && (!fault || fault->offset >= nul)) {
      reading.errorOffset = nul;
      reading.error = "a NUL byte, which JSON does not allow";
      return reading;
    }
    if (fault) {
      reading.errorOffset = fault->offset;
      reading.error = fault->text;
      return reading;
    }
    reading.parsed = true;
    return reading;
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
