#include "check/json_reading.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "check/json_faults.h"

namespace {

// Strict JSON, UTF-8 checked, with the NaN and Infinity that Python's writer
// puts out by default. Numbers come as text: the converter's own scan gives
// the values, and the parser would round some of them differently. Read in
// place, because then RapidJSON 1.1 needs no stack of its own: its first
// push onto an empty one adds to a null pointer, which the sanitizers stop.
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNanAndInfFlag |
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;

// The reader recurses once a level; far below the depth at which that would
// run out of stack (some 40,000 levels in 8 MiB, a fifth of that under the
// address sanitizer), far above any patch's, and deeper than the 1,000 of
// Python's reader, as Node's goes.
constexpr int kMostLevels = 5000;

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
  MemberCollector(std::string_view text, const char* copy, PlacedStream& stream, std::size_t base,
                  JsonReading& reading)
      : text_(text), copy_(copy), stream_(stream), base_(base), reading_(reading) {}

  bool Null() { return value(JsonKind::Null, 4); }
  bool Bool(bool isTrue) { return isTrue ? value(JsonKind::True, 4) : value(JsonKind::False, 5); }
  bool RawNumber(const char* /*text*/, rapidjson::SizeType length, bool /*copy*/) {
    const std::string_view number = text_.substr(end() - length, length);
    // The parser also takes Inf, -Inf, -NaN and NaN.0, which Python's
    // reader refuses; the converter reads them all the same.
    if (!isNumberJsonReadersTake(number)) {
      refusedWord_ = number;
      return false;
    }
    return value(JsonKind::Number, length);
  }
  bool String(const char* text, rapidjson::SizeType /*length*/, bool /*copy*/) {
    return value(JsonKind::String, end() - openingQuote(text));
  }
  bool StartObject() { return open(JsonKind::Object); }
  bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    if (depth_ == 1) {
      const std::size_t quote = openingQuote(text);
      pending_.keyOffset = quote;
      pending_.rawKey = text_.substr(quote + 1, end() - quote - 2);
      const std::string_view key(text, length);
      if (key == pending_.rawKey) {
        pending_.key = pending_.rawKey;
      } else {
        pending_.key = reading_.decodedKeys.emplace_back(key);
      }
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

  // The quote that opens the string just read. Read in place, the parser
  // decodes a string over its own bytes from just past that quote, and
  // hands that place to the handler.
  [[nodiscard]] std::size_t openingQuote(const char* decoded) const {
    return static_cast<std::size_t>(decoded - copy_) - 1;
  }

  bool value(JsonKind kind, std::size_t length) {
    // The elements of a root array are no members.
    if (depth_ == 1 && reading_.rootIsObject) {
      pending_.kind = kind;
      pending_.valueOffset = end() - length;
      pending_.valueEnd = end();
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
    if (depth_ == 1 && reading_.rootIsObject) {
      reading_.members.back().valueEnd = end();
    }
    return true;
  }

  std::string_view text_;
  const char* copy_;  // the copy read in place, whose offsets are the text's
  PlacedStream& stream_;
  std::size_t base_;
  JsonReading& reading_;
  int depth_ = 0;
  JsonMember pending_;

 public:
  // The reading was stopped at kMostLevels.
  bool tooDeep_ = false;
  // The word for a number, JSON readers refuse, at which the reading stopped.
  std::string_view refusedWord_;
};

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

// What stopped the reading: a fault in the text.
struct Fault {
  std::size_t offset = 0;
  // cppcheck-suppress unusedStructMember ; read as fault->text
  std::string text;
  // cppcheck-suppress unusedStructMember ; read as fault->lenientlyReadable
  bool lenientlyReadable = false;
};

// The reading of `json`, a copy of `text` from its start, from `base` on.
// Gives the fault, or nothing.
template <unsigned kFlags = kParseFlags>
std::optional<Fault> parseOnce(std::string_view text, std::string& json, std::size_t base,
                               JsonReading& reading) {
  PlacedStream stream(json.data() + base);
  MemberCollector collector(text, json.data(), stream, base, reading);
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, collector);
  if (!result.IsError()) {
    return std::nullopt;
  }
  const std::size_t at = base + result.Offset();
  if (collector.tooDeep_) {
    return Fault{at, "nested deeper than " + std::to_string(kMostLevels) +
                         " levels, further than the checker reads"};
  }
  if (!collector.refusedWord_.empty()) {
    return Fault{at, describeRefusedNumber(collector.refusedWord_)};
  }
  // The parser calls a raw control character in a string an invalid
  // escape; most often it is the line break after a string whose closing
  // quote was forgotten.
  if (result.Code() == rapidjson::kParseErrorStringEscapeInvalid && at < text.size() &&
      static_cast<unsigned char>(text[at]) < kFirstUnescapedByte) {
    if (text[at] == '\n' || text[at] == '\r') {
      return Fault{at, "a line break in a string; is its closing quote missing?"};
    }
    return Fault{at,
                 "a control character, such as a tab, in a string, which JSON takes only "
                 "escaped"};
  }
  JsonFault fault = describeJsonFault(text, at, result.Code());
  if (fault.text.empty()) {
    return Fault{at, describeError(result.Code())};
  }
  return Fault{fault.offset, std::move(fault.text), fault.lenientlyReadable};
}

// The halves of a surrogate pair, by the second hex digit of their escape.
enum class Half { First, Second };

// Whether `json` holds at `at` the escape \uXXXX of a UTF-16 unit that is
// the `half` of a surrogate pair: D8 to DB, or DC to DF, in either case.
bool isSurrogateEscape(std::string_view json, std::size_t at, Half half) {
  if (at + 4 > json.size() || json[at] != '\\' || json[at + 1] != 'u' ||
      (json[at + 2] != 'd' && json[at + 2] != 'D')) {
    return false;
  }
  const char second = json[at + 3];
  const auto letter = static_cast<char>(second | 0x20);  // in small letters
  switch (half) {
    case Half::First:
      return second == '8' || second == '9' || letter == 'a' || letter == 'b';
    case Half::Second:
      return letter >= 'c' && letter <= 'f';
  }
  return false;
}

// Turns the escape at `escape` of half a surrogate pair, \uD800 to \uDBFF,
// into one of a private character, \uE000 to \uE3FF: its digits D8 to DB,
// in either case, become E0 to E3. RapidJSON 1.1 refuses such an escape
// alone, which JSON's grammar allows and which Python's and Node's writers
// put out for a string cut inside a pair; a private character of its own
// keeps keys that differ in it apart.
void toPrivateCharacter(std::string& json, std::size_t escape) {
  const char second = json[escape + 3];
  json[escape + 2] = 'E';
  json[escape + 3] = static_cast<char>(
      '0' + (second == '8' || second == '9' ? second - '8' : std::tolower(second) - 'a' + 2));
}

// Turns the escape at `escape` of half a surrogate pair into three escaped
// backslashes, for a string that is a member's value, whose text nothing
// reads: RapidJSON decodes them in 60 instructions, a private character's
// escape in 99, and on 1 MB of \ud800 alone the check took 23 million
// instructions where it took 28.5 (callgrind).
void toBackslashes(std::string& json, std::size_t escape) {
  constexpr std::string_view kBackslashes = R"(\\\\\\)";
  static_assert(kBackslashes.size() == 6, "as long as the escape");
  std::memcpy(json.data() + escape, kBackslashes.data(), kBackslashes.size());
}

// The copy ends in NUL bytes, so that the two bytes after the first four of
// an escape of half a pair are there to look at.
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the string whose opening quote is at `quote` is a member's value
// beyond doubt: a colon before it, and only spaces or tabs between. After
// a newline, a comma or anything else, it is taken for a key, whose text
// counts, as it may be after a comment that ends in a colon.
bool isValueString(std::string_view json, std::size_t quote) {
  std::size_t at = quote;
  while (at > 0 && (json[at - 1] == ' ' || json[at - 1] == '\t')) {
    --at;
  }
  return at > 0 && json[at - 1] == ':';
}

// Smooths the string whose first byte after the opening quote is at `at`;
// gives the offset past its closing quote.
std::size_t smoothString(std::string& json, std::size_t at) {
  const bool isValue = isValueString(json, at - 1);
  while (at < json.size()) {
    const char c = json[at];
    if (c == '"') {
      return at + 1;
    }
    if (c != '\\') {
      ++at;
    } else if (!isSurrogateEscape(json, at, Half::First)) {
      at += 2;
    } else if (isSurrogateEscape(json, at + 6, Half::Second)) {
      at += 12;
    } else {
      // Only a whole escape, its last two hex digits there: the parser then
      // refuses "\ud8zz" and an escape cut off by the end as it would.
      if (isValue && isHexDigit(json[at + 4]) && isHexDigit(json[at + 5])) {
        toBackslashes(json, at);
      } else {
        toPrivateCharacter(json, at);
      }
      at += 6;
    }
  }
  return at;
}

// What the grammar of a JSON number takes from `start`, for the smoothing
// and for jsonNumberEnd.
struct NumberShape {
  std::size_t end = 0;
  std::size_t integerDigits = 0;
  std::size_t exponentDigits = 0;
  bool exponentNegative = false;
};

bool isDigitAt(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

std::size_t pastDigits(std::string_view text, std::size_t at) {
  while (isDigitAt(text, at)) {
    ++at;
  }
  return at;
}

// The end of the word for a number that the parser takes at `at`, or `at`.
std::size_t pastNumberWord(std::string_view text, std::size_t at) {
  if (at < text.size() && (text[at] == 'I' || text[at] == 'N')) {
    // Longest first.
    constexpr std::array<std::string_view, 3> kWords = {"Infinity", "Inf", "NaN"};
    const auto* const word = std::find_if(
        kWords.begin(), kWords.end(),
        [text, at](std::string_view each) { return text.substr(at, each.size()) == each; });
    if (word != kWords.end()) {
      return at + word->size();
    }
  }
  return at;
}

// Reads the exponent at `at`, if one stands there, into `shape`.
std::size_t pastExponent(std::string_view text, std::size_t at, NumberShape& shape) {
  if (at >= text.size() || (text[at] != 'e' && text[at] != 'E')) {
    return at;
  }
  std::size_t digits = at + 1;
  const bool negative = digits < text.size() && text[digits] == '-';
  const bool sign = digits < text.size() && (text[digits] == '+' || text[digits] == '-');
  digits += sign ? 1 : 0;
  const std::size_t end = pastDigits(text, digits);
  if (end == digits) {
    return at;
  }
  shape.exponentDigits = end - digits;
  shape.exponentNegative = negative;
  return end;
}

NumberShape readNumber(std::string_view text, std::size_t start) {
  NumberShape shape;
  std::size_t at = start < text.size() && text[start] == '-' ? start + 1 : start;
  if (const std::size_t word = pastNumberWord(text, at); word != at) {
    shape.end = word;
    return shape;
  }
  const std::size_t digits = at;
  at = isDigitAt(text, at) && text[at] == '0' ? at + 1 : pastDigits(text, at);
  shape.integerDigits = at - digits;
  if (shape.integerDigits == 0) {
    shape.end = at;
    return shape;
  }
  if (at < text.size() && text[at] == '.' && isDigitAt(text, at + 1)) {
    at = pastDigits(text, at + 1);
  }
  shape.end = pastExponent(text, at, shape);
  return shape;
}

// The number of decimal digits before the point, or of the exponent, from
// which RapidJSON 1.1 may find a number beyond a double's range, as 1e400
// (it refuses an integer part of 309 digits, or an exponent above 308 and
// the fraction's digits); a smaller number is never smoothed.
constexpr std::size_t kManyIntegerDigits = 300;
constexpr std::size_t kManyExponentDigits = 3;

// Smooths the number at `start`; gives the offset past it. RapidJSON 1.1
// refuses a number beyond a double's range, which JSON allows and the
// converter reads as an infinity. Such a number becomes 1e0, 1e00 and so on
// to the same length, its sign kept: a number all the same, whose length
// the parser then gives.
std::size_t smoothNumber(std::string& json, std::size_t start) {
  const NumberShape shape = readNumber(json, start);
  const bool mayBeTooBig = shape.integerDigits >= kManyIntegerDigits ||
                           (shape.exponentDigits >= kManyExponentDigits && !shape.exponentNegative);
  if (!mayBeTooBig) {
    return std::max(shape.end, start + 1);
  }
  const std::size_t first = json[start] == '-' ? start + 1 : start;
  json[first] = '1';
  json[first + 1] = 'e';
  // A byte at a time: the few bytes of an exponent such as 400 cost a call
  // of memset each, 2.3 million instructions on 90,000 of 1e400, where the
  // loop takes 0.7 (callgrind).
  for (std::size_t at = first + 2; at < shape.end; ++at) {
    json[at] = '0';
  }
  return shape.end;
}

// Gives the offset past the comment at `at`, or past the slash when none
// starts there: in strict JSON a slash is a fault all the same, and the
// comments that a lenient reading takes are no strings.
std::size_t pastComment(std::string_view json, std::size_t at) {
  if (json.substr(at, 2) == "//") {
    return std::min(json.find('\n', at), json.size());
  }
  if (json.substr(at, 2) == "/*") {
    const std::size_t close = json.find("*/", at + 2);
    return close == std::string_view::npos ? json.size() : close + 2;
  }
  return at + 1;
}

// The bytes that start a string, a number or a comment; a table, since
// every byte of the text outside strings is looked up in it.
constexpr std::array<bool, 256> kStartsSomething = [] {
  std::array<bool, 256> starts{};
  for (const char c : std::string_view("\"-/0123456789")) {
    starts[static_cast<unsigned char>(c)] = true;
  }
  return starts;
}();

// Puts out of the parser's way, in one pass over `json` from `at`, what
// JSON allows and RapidJSON 1.1 refuses, each byte changed in place so that
// every offset stays where it was. Strings and comments are followed as
// the parser follows them, so that up to its first fault the pass sees
// what the parser sees; what comes after that is never read. Smoothing
// each such thing where the parser stopped and reading again cost time
// that grew with the square of their count: 90,000 1e400 took 107 s.
void smoothOver(std::string& json, std::size_t at) {
  for (;;) {
    while (at < json.size() && !kStartsSomething[static_cast<unsigned char>(json[at])]) {
      ++at;
    }
    if (at == json.size()) {
      return;
    }
    if (json[at] == '"') {
      at = smoothString(json, at + 1);
    } else if (const char c = json[at]; c == '/') {
      at = pastComment(json, at);
    } else {
      at = smoothNumber(json, at);
    }
  }
}

// A copy of `text` to `nul`, put out of the parser's way, to read in place.
std::string placedCopy(std::string_view text, std::size_t base, std::size_t nul) {
  // The UTF-8 check takes a sequence's three bytes after its first before
  // it looks at them, past the NUL that ends the text when the sequence
  // is cut short; they land on these. Their room is taken with the copy's:
  // appended after it, they moved the copy into twice its room, 1 MB more
  // to clear and copy for a 1 MB patch.
  constexpr std::size_t kPastEnd = 3;
  std::string json;
  json.reserve(nul + kPastEnd);
  json.append(text.substr(0, nul)).append(kPastEnd, '\0');
  smoothOver(json, base);
  return json;
}

// Reads `text` again, once, allowing comments and a comma after the last
// member or element, after a strict reading stopped at one: the members
// are then compared all the same, so that a pair that a comment puts out
// of the converter's sight is still reported.
void readLeniently(std::string_view text, std::size_t base, std::size_t nul, JsonReading& reading) {
  constexpr unsigned kLenientFlags =
      kParseFlags | rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;
  JsonReading lenient;
  std::string json = placedCopy(text, base, nul);
  if (parseOnce<kLenientFlags>(text, json, base, lenient) || nul != text.size()) {
    return;
  }
  reading.members = std::move(lenient.members);
  reading.decodedKeys = std::move(lenient.decodedKeys);
  reading.rootIsObject = lenient.rootIsObject;
  reading.parsed = true;
}

}  // namespace

std::size_t jsonNumberEnd(std::string_view text, std::size_t start) {
  return readNumber(text, start).end;
}

JsonReading readJson(std::string_view text) {
  JsonReading reading;
  const std::size_t base = text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark
                               ? kUtf8ByteOrderMark.size()
                               : 0;
  // JSON holds no NUL byte, in a string or out of one, and the reading in
  // place ends at the first: it is the fault, unless one comes before it.
  const std::size_t nul = std::min(text.find('\0'), text.size());
  std::string json = placedCopy(text, base, nul);
  // Every member's key is followed by a colon, so there are no more members
  // than colons. Room for that many is taken at once and filled only as far
  // as the members reach; the rest is never touched, so it takes no
  // memory, where growth by doubling held up to twice the members and
  // copied them.
  std::size_t colons = 0;
  for (const char *at = json.data(), *end = at + json.size();
       (at = static_cast<const char*>(std::memchr(at, ':', static_cast<std::size_t>(end - at)))) !=
       nullptr;
       ++at) {
    ++colons;
  }
  reading.members.reserve(colons);
  const auto fault = parseOnce(text, json, base, reading);
  if (nul != text.size() && (!fault || fault->offset >= nul)) {
    reading.errorOffset = nul;
    reading.error = "a NUL byte, which JSON does not allow";
    return reading;
  }
  if (fault) {
    reading.errorOffset = fault->offset;
    reading.error = fault->text;
    if (fault->lenientlyReadable) {
      readLeniently(text, base, nul, reading);
    }
    return reading;
  }
  reading.parsed = true;
  return reading;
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
