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

#include "base/ascii.h"
#include "base/text_encoding.h"
#include "check/json_faults.h"

namespace {

// Strict JSON, UTF-8 checked, with the NaN and Infinity that Python's writer
// puts out by default. Numbers come as text: the converter's own scan gives
// the values, and the parser would round some of them differently. Read in
// place, through a stream that writes nothing, because then RapidJSON 1.1
// needs no stack of its own: its first push onto an empty one adds to a
// null pointer, which the sanitizers stop.
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNanAndInfFlag |
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;

// The same with comments and a comma after the last member or element, for
// the second reading of a patch that strict JSON refuses.
constexpr unsigned kLenientFlags =
    kParseFlags | rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;

// The reader recurses once a level; far below the depth at which that would
// run out of stack (some 40,000 levels in 8 MiB, a fifth of that under the
// address sanitizer), far above any patch's, and deeper than the 1,000 of
// Python's reader, as Node's goes.
constexpr int kMostLevels = 5000;

// JSON takes the bytes below a space in a string only escaped.
constexpr unsigned char kFirstUnescapedByte = 0x20;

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

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The byte at `at`, or a NUL byte at `end`.
[[gnu::always_inline]] inline char byteAt(const char* at, const char* end) {
  return at != end ? *at : '\0';
}

[[gnu::always_inline]] inline const char* pastDigits(const char* at, const char* end) {
  while (at != end && isDigit(*at)) {
    ++at;
  }
  return at;
}

// Past as many letters of `word` as stand at `at`, before `end`, in order.
const char* pastLetters(const char* at, const char* end, std::string_view word) {
  for (const char letter : word) {
    if (byteAt(at, end) != letter) {
      break;
    }
    ++at;
  }
  return at;
}

// The length of the word for a number that JSON readers know at `at`,
// before `end`: Infinity, Inf or NaN, longest first; or 0.
std::size_t wordLength(const char* at, const char* end) {
  constexpr std::array<std::string_view, 3> kWords = {"Infinity", "Inf", "NaN"};
  const auto* const word = std::find_if(
      kWords.begin(), kWords.end(),
      [at, end](std::string_view each) { return pastLetters(at, end, each) == at + each.size(); });
  return word != kWords.end() ? word->size() : 0;
}

// The word for a number at `at`, before `end`, as the parser takes it:
// where NaN fails, it reads on from there for Inf or Infinity, so that
// "NInf" passes, which JSON readers then refuse. Past it and true, or at
// the letter refused and false.
std::pair<const char*, bool> parserWord(const char* at, const char* end) {
  const char* const nan = pastLetters(at, end, "NaN");
  if (nan - at == 3) {
    return {nan, true};
  }
  const char* const inf = pastLetters(nan, end, "Inf");
  if (inf - nan != 3 || byteAt(inf, end) != 'i') {
    return {inf, inf - nan == 3};
  }
  const char* const infinity = pastLetters(inf, end, "inity");
  return {infinity, infinity - inf == 5};
}

// What the parser takes for a number: where it ends, or the fault that
// stopped it and where; and past its last whole part.
struct ParsedNumber {
  const char* end = nullptr;  // past the number, or at the byte refused
  rapidjson::ParseErrorCode fault = rapidjson::kParseErrorNone;
  // Past the integer part, the fraction or the exponent, the last that
  // stood whole: of a number without a word, where JSON's grammar ends it.
  const char* whole = nullptr;
};

// Reads the number that starts at `at`, before `end`, as RapidJSON 1.1
// reads one with NaN and infinities and takes it as text: by the same
// grammar, refused with the same fault at the same byte, and never beyond a
// double's range, since no value is worked out. Past `end` reads as a NUL
// byte.
[[gnu::always_inline]] inline ParsedNumber parseNumber(const char* at, const char* end) {
  at += byteAt(at, end) == '-' ? 1 : 0;
  const char* const start = at;
  const char first = byteAt(at, end);
  if (first == '0') {
    ++at;
  } else if (isDigit(first)) {
    at = pastDigits(at + 1, end);
  } else if (first == 'N' || first == 'I') {
    const auto [past, taken] = parserWord(at, end);
    at = past;
    if (!taken) {
      return {at, rapidjson::kParseErrorValueInvalid, start};
    }
  } else {
    return {at, rapidjson::kParseErrorValueInvalid, start};
  }
  if (byteAt(at, end) == '.') {
    const char* const digits = at + 1;
    at = pastDigits(digits, end);
    if (at == digits) {
      return {at, rapidjson::kParseErrorNumberMissFraction, digits - 1};
    }
  }
  const char* const beforeExponent = at;
  if (byteAt(at, end) == 'e' || byteAt(at, end) == 'E') {
    ++at;
    at += byteAt(at, end) == '+' || byteAt(at, end) == '-' ? 1 : 0;
    const char* const digits = at;
    at = pastDigits(digits, end);
    if (at == digits) {
      return {at, rapidjson::kParseErrorNumberMissExponent, beforeExponent};
    }
  }
  return {at, rapidjson::kParseErrorNone, at};
}

// The patch as the parser reads it, in place: the text itself, never
// written, to its first NUL byte, and NUL bytes past that, as the parser's
// own streams end. An escape of half a surrogate pair alone, \uD800 to
// \uDBFF, which JSON's grammar allows, which Python's and Node's writers put
// out for a string cut inside a pair and which RapidJSON 1.1 refuses, is put
// out of its way as the parser comes to it, in bytes placed instead of the
// text's for it to read, with every offset kept where it was. In a key of
// the root object it reads as the escape of a private character, \uE000 to
// \uE3FF (its digits D8 to DB, in either case, become E0 to E3), which keeps
// keys that differ in it apart; in any other string, whose text nothing
// reads, as an escaped backslash, its other four bytes passed over. Only a
// whole escape, its last two hex digits there, is passed over: the parser
// then refuses "\ud8zz" and an escape cut off by the end as it would.
// Numbers the stream reads itself, for the parser (takeNumber).
// The parser's own strings, escapes and values tell where each stands, so
// that up to its first fault it reads what a JSON reader would; nothing
// after that is looked at. The strings are decoded by the parser into
// nothing but the keys of the root object, which alone the check reads.
//
// A copy of the text, smoothed in one pass before the parser read it in
// place, held a second megabyte for each megabyte of patch: on 1 MB of
// \ud800 the check took 23.3 million instructions, 609 page faults and
// 3.8 MB at its peak, now 15.1 million, 362 and 3.1 MB; on 1 MB of 1e400 a
// line 52.5 million, 695 and 4.0 MB, now 52.8 million, 415 and 3.2 MB, and
// 3.34 ms where it took 3.60 (callgrind, /usr/bin/time, hyperfine on two
// cores).
// A type of its own, which RapidJSON's StreamTraits do not copy: the parser
// reads this one object, and the handlers see where it stands.
class PatchStream {
 public:
  using Ch = char;

  // Reads `text`, which ends before its first NUL byte, from `base`.
  PatchStream(std::string_view text, std::size_t base) : text_(text), base_(base) { startAt(base); }

  // Both inlined, and the rest of the work kept out of line: called, they
  // took 97 million instructions on 1 MB of 1e400 a line, inlined 76
  // million.
  [[nodiscard, gnu::always_inline]] Ch Peek() const { return *at_; }

  // The parser takes each byte that it reads; a backslash in a string is
  // looked at as it takes it, before it peeks at the byte after.
  [[gnu::always_inline]] Ch Take() {
    const char c = *at_++;
    if (c == '\\' && watching_) {
      lookAtEscape();
    }
    if (at_ == runEnd_) {
      endRun();
    }
    return c;
  }

  [[nodiscard]] std::size_t Tell() const { return offset() - base_; }

  // Reads the number that starts at the byte read next, which stands in the
  // text or past its end: the parser begins a value only there, never in
  // bytes placed. Taken, the reading goes on past it.
  [[gnu::always_inline]] ParsedNumber takeNumber() {
    const ParsedNumber number = parseNumber(at_, runEnd_);
    if (number.fault == rapidjson::kParseErrorNone) {
      at_ = number.end;
      if (at_ == runEnd_) {
        endRun();
      }
    }
    return number;
  }
  // Tell for a byte of the run read now.
  [[nodiscard]] std::size_t tellAt(const char* at) const {
    return runStart_ + static_cast<std::size_t>(at - runBegin_) - base_;
  }

  // White space is never looked at, nor placed: passed over in one loop,
  // not a byte at a time through Peek and Take, the 540,000 bytes of it in
  // 1 MB of 1e400 a line took 3.3 million instructions, not 9.5. Inlined
  // where the parser skips white space, the end of a run out of line: as a
  // call, twice an element, the check of that patch took 43.8 million, now
  // 42.3, and of 1 MB of three-byte lines 103.5, now 97.8 (callgrind).
  [[gnu::always_inline]] void skipWhiteSpace() {
    const char* at = at_;
    while (at != runEnd_ && kWhiteSpace[static_cast<unsigned char>(*at)]) {
      ++at;
    }
    at_ = at;
    if (at_ == runEnd_) {
      endRun();
    }
  }

  // The parser begins a string's decoding just past its opening quote; a
  // number it leaves to takeNumber.
  Ch* PutBegin() {
    const std::size_t start = offset();
    watch(true);
    stringStart_ = start;
    key_.clear();
    if (!decoding_ && run_ == Run::Text) {
      passPlainBytes();
    }
    return nullptr;
  }
  void Put(Ch c) {
    if (decoding_) {
      key_.push_back(c);
    }
  }
  // What was decoded, with the NUL that ends it; 1 for a string that was
  // not, its length then 0.
  std::size_t PutEnd(Ch* /*begin*/) {
    watch(false);
    return decoding_ ? key_.size() : 1;
  }

  // Whether the next string is decoded: a key of the root object.
  void decodeNext(bool decode) { decoding_ = decode; }
  // The offset in the text of the byte read next.
  [[nodiscard]] std::size_t offset() const {
    return runStart_ + static_cast<std::size_t>(at_ - runBegin_);
  }
  [[nodiscard]] std::size_t stringStart() const { return stringStart_; }
  [[nodiscard]] std::string_view key(std::size_t length) const { return {key_.data(), length}; }

 private:
  // Whether a backslash is looked at: in a string, as the parser begins and
  // ends strings in the text, never in bytes placed.
  void watch(bool inString) {
    watching_ = inString;
    watchedInText_ = inString;
  }

  static constexpr std::array<bool, 256> kWhiteSpace = [] {
    std::array<bool, 256> space{};
    for (const char c : std::string_view(" \n\r\t")) {
      space[static_cast<unsigned char>(c)] = true;
    }
    return space;
  }();

  // The bytes are read in runs: of the text as it stands, of bytes placed
  // instead of some of it, and of NUL bytes past its end.
  enum class Run { Text, Placed, PastEnd };

  // The end of a run, and a backslash, each out of line and called from
  // Take itself, which the parser's every byte goes through: there only
  // their tests are inlined.
  [[gnu::noinline]] void endRun() { startAt(run_ == Run::Placed ? resume_ : offset()); }

  // The backslash that the parser has just taken in a string.
  [[gnu::noinline]] void lookAtEscape() {
    const std::size_t at = offset() - 1;
    // The backslash that a backslash escapes starts no escape.
    if (at != escapedAt_) {
      escapedAt_ = at + 1;
      placeLoneHalf(at);
    }
  }

  // Reads on from the text's byte at `at`, or past its end.
  void startAt(std::size_t at) {
    watching_ = watchedInText_;
    if (at < text_.size()) {
      run_ = Run::Text;
      runBegin_ = text_.data();
      runStart_ = 0;
      at_ = text_.data() + at;
      runEnd_ = text_.data() + text_.size();
      return;
    }
    static constexpr std::array<char, 8> kNuls{};
    run_ = Run::PastEnd;
    runBegin_ = kNuls.data();
    runStart_ = at;
    at_ = kNuls.data();
    runEnd_ = kNuls.data() + kNuls.size();
  }

  // Reads the `size` bytes at `bytes` for the text's bytes from `at`, then
  // the text from `resume`. Nothing in them is looked at: each stands inside
  // what was looked at already: a backslash placed there is escaped.
  void placeFrom(std::size_t at, std::size_t resume, const char* bytes, std::size_t size) {
    watchedInText_ = watching_;
    watching_ = false;
    run_ = Run::Placed;
    runBegin_ = bytes;
    runStart_ = at;
    at_ = bytes;
    runEnd_ = bytes + size;
    resume_ = resume;
  }

  // The bytes from which a string not decoded starts, as far as they are
  // plain, printable ASCII without a quote or a backslash: nothing reads
  // such a string's text, and those bytes are valid UTF-8 and need no
  // escape, so they read as one. Read a byte at a time, they took the
  // parser 36 instructions each, and the check of 1 MB of string members
  // 157.3 million instructions; so 149.7 (callgrind).
  [[gnu::noinline]] void passPlainBytes() {
    const char* end = at_;
    while (end != runEnd_ && kPlain[static_cast<unsigned char>(*end)]) {
      ++end;
    }
    const auto length = static_cast<std::size_t>(end - at_);
    if (length >= 2) {
      const std::size_t at = offset();
      placeFrom(at, at + length, kPassedOver.data() + 1, 1);
    }
  }
  static constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x80; ++byte) {
      plain[byte] = byte != '"' && byte != '\\';
    }
    return plain;
  }();

  // Whether `escape` is one of half a surrogate pair alone; and that with
  // its last two hex digits there.
  [[nodiscard]] bool isLoneHalf(std::size_t escape) const {
    return isSurrogateEscape(text_, escape, Half::First) &&
           !isSurrogateEscape(text_, escape + 6, Half::Second);
  }
  [[nodiscard]] bool isWholeLoneHalf(std::size_t escape) const {
    return isLoneHalf(escape) && escape + 5 < text_.size() && isHexDigit(text_[escape + 4]) &&
           isHexDigit(text_[escape + 5]);
  }

  // The escape at `escape`, if it is of half a surrogate pair alone; the
  // parser has taken its backslash. In a string whose text nothing reads,
  // such escapes in a row are passed over together, in blocks: the first
  // reads as an escaped backslash, each other as one byte. One at a time,
  // each cost two calls here and the check of 1 MB of \ud800 took 33.6
  // million instructions; so 15.1.
  [[gnu::noinline]] void placeLoneHalf(std::size_t escape) {
    if (!decoding_ && isWholeLoneHalf(escape)) {
      std::size_t count = 1;
      while (count < kPassedOver.size() && isWholeLoneHalf(escape + 6 * count)) {
        ++count;
      }
      placeFrom(escape + 1, escape + 6 * count, kPassedOver.data(), count);
      return;
    }
    if (!isLoneHalf(escape)) {
      return;
    }
    const char second = text_[escape + 3];
    privateCharacter_ = {
        'u', 'E',
        static_cast<char>(
            '0' + (second == '8' || second == '9' ? second - '8' : (second | 0x20) - 'a' + 2))};
    placeFrom(escape + 1, escape + 4, privateCharacter_.data(), privateCharacter_.size());
  }

  // What a block of escapes passed over reads as.
  static constexpr std::array<char, 4096> kPassedOver = [] {
    std::array<char, 4096> bytes{};
    for (char& byte : bytes) {
      byte = 'x';
    }
    bytes[0] = '\\';
    return bytes;
  }();

  std::string_view text_;
  std::size_t base_;
  bool watching_ = false;       // whether a backslash is looked at
  bool watchedInText_ = false;  // what watching_ is back in the text
  Run run_ = Run::Text;
  const char* at_ = nullptr;      // the byte read next, in the run
  const char* runEnd_ = nullptr;  // past the run's last byte
  const char* runBegin_ = nullptr;
  std::size_t runStart_ = 0;                // the offset in the text of the run's first byte
  std::size_t resume_ = 0;                  // where the text is read on after bytes placed
  std::array<char, 3> privateCharacter_{};  // the bytes after a backslash placed for one
  std::size_t escapedAt_ = static_cast<std::size_t>(-1);  // the byte after an escape's backslash
  std::size_t stringStart_ = 0;
  bool decoding_ = false;
  std::string key_;  // the key decoded last
};

// Found by the parser's unqualified call, and taken before its own template.
[[gnu::always_inline]] inline void SkipWhitespace(PatchStream& stream) { stream.skipWhiteSpace(); }

}  // namespace

// The parser's skip of white space and comments, for the strict reading,
// which takes no comment: the white space alone, always inlined. Left to
// the inliner, it stood out of line once the program grew, a call twice an
// element, and the check of 1 MB of 1e400 a line took 41.7 million
// instructions, not 41.0 (callgrind).
template <>
template <>
[[gnu::always_inline]] inline void rapidjson::GenericReader<
    rapidjson::UTF8<>, rapidjson::UTF8<>,
    rapidjson::CrtAllocator>::SkipWhitespaceAndComments<kParseFlags, PatchStream>(PatchStream& is) {
  is.skipWhiteSpace();
}

namespace {

// Collects the root object's members. The parser tells each value once it
// has read it, with the stream just past it; where it began is worked out
// from there.
class MemberCollector {
 public:
  MemberCollector(std::string_view text, PatchStream& stream, JsonReading& reading)
      : text_(text), stream_(stream), reading_(reading) {}

  bool Null() { return value(JsonKind::Null, 4); }
  bool Bool(bool isTrue) { return isTrue ? value(JsonKind::True, 4) : value(JsonKind::False, 5); }
  bool RawNumber(const char* /*text*/, rapidjson::SizeType length, bool /*copy*/) {
    // Mostly a digit comes first, and the number is one that JSON readers
    // take, which costs no further look.
    const std::size_t start = end() - length;
    if (isDigit(text_[start])) {
      return value(JsonKind::Number, length);
    }
    return signedNumber(start, length);
  }
  bool String(const char* /*text*/, rapidjson::SizeType /*length*/, bool /*copy*/) {
    return value(JsonKind::String, end() - openingQuote());
  }
  bool StartObject() { return open(JsonKind::Object); }
  bool Key(const char* /*text*/, rapidjson::SizeType length, bool /*copy*/) {
    if (depth_ == 1) {
      const std::size_t quote = openingQuote();
      pending_.keyOffset = quote;
      pending_.rawKey = text_.substr(quote + 1, end() - quote - 2);
      const std::string_view key = stream_.key(length);
      if (key == pending_.rawKey) {
        pending_.key = pending_.rawKey;
      } else {
        pendingKey_.assign(key);
        pending_.key = pendingKey_;
      }
      stream_.decodeNext(false);
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType /*members*/) { return close(); }
  bool StartArray() { return open(JsonKind::Array); }
  bool EndArray(rapidjson::SizeType /*elements*/) { return close(); }
  // Numbers come only to RawNumber, from the stream's own reading of them.
  static bool Int(int /*number*/) { return true; }
  static bool Uint(unsigned /*number*/) { return true; }
  static bool Int64(std::int64_t /*number*/) { return true; }
  static bool Uint64(std::uint64_t /*number*/) { return true; }
  static bool Double(double /*number*/) { return true; }

 private:
  [[nodiscard]] std::size_t end() const { return stream_.offset(); }

  // A number that starts with a minus or a letter. Out of line, so that the
  // reading of the others keeps no room for its look: inlined, it gave every
  // number a frame with a guard of the stack, 16 instructions more on 1 MB
  // of 1e400 a line (callgrind).
  [[gnu::noinline]] bool signedNumber(std::size_t start, std::size_t length) {
    const std::string_view number = text_.substr(start, length);
    // The parser also takes Inf, -Inf, -NaN and NaN.0, which Python's
    // reader refuses; the converter reads them all the same.
    if (!isNumberJsonReadersTake(number)) {
      refusedWord_ = number;
      return false;
    }
    return value(JsonKind::Number, length);
  }

  // The quote that opens the string just read: the parser begins to decode
  // it just past that quote.
  [[nodiscard]] std::size_t openingQuote() const { return stream_.stringStart() - 1; }

  bool value(JsonKind kind, std::size_t length) {
    // The elements of a root array are no members.
    if (depth_ == 1 && reading_.rootIsObject) {
      pending_.kind = kind;
      pending_.valueOffset = end() - length;
      pending_.valueEnd = end();
      reading_.members.push_back(pending_);
      // A key of the root object comes next, once this value is read.
      stream_.decodeNext(kind != JsonKind::Object && kind != JsonKind::Array);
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
    if (depth_ == 1) {
      stream_.decodeNext(reading_.rootIsObject);
    }
    return true;
  }

  bool close() {
    --depth_;
    if (depth_ == 1 && reading_.rootIsObject) {
      reading_.members.setLastValueEnd(end());
      stream_.decodeNext(true);
    }
    return true;
  }

  std::string_view text_;
  PatchStream& stream_;
  JsonReading& reading_;
  int depth_ = 0;
  JsonMember pending_;
  std::string pendingKey_;  // its key, where escapes changed it

 public:
  // The reading was stopped at kMostLevels.
  bool tooDeep_ = false;
  // The word for a number, JSON readers refuse, at which the reading stopped.
  std::string_view refusedWord_;
};

// A fault of the parser's and its offset, as Tell counts offsets.
struct Refusal {
  rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
  std::size_t offset = 0;
};

// Reads the number at the stream's place and hands it to `collector` as
// text; or gives the fault, as the parser would.
[[gnu::always_inline]] inline Refusal readNumberAsText(PatchStream& stream,
                                                       MemberCollector& collector) {
  const std::size_t start = stream.Tell();
  const ParsedNumber number = stream.takeNumber();
  if (number.fault != rapidjson::kParseErrorNone) {
    return {number.fault, stream.tellAt(number.end)};
  }
  const auto length = static_cast<rapidjson::SizeType>(stream.Tell() - start);
  if (!collector.RawNumber(nullptr, length, false)) {
    return {rapidjson::kParseErrorTermination, start};
  }
  return {};
}

}  // namespace

// The parser's reading of a number, in both readings: the stream's own, in
// place. RapidJSON's own works out each number's value, which the check
// never reads, and refuses one beyond a double's range, such as 1e400,
// which the stream then had to put out of its way. On 1 MB of 1e400 a
// line, that reading and the stream's looks at exponents took 18.0 million
// instructions of the check's 41.1, this one 9.5 of 32.3 (callgrind); the
// check with its listing took 3.06 times the converter's time, now 2.85
// (bench/run on two cores). Out of line, as the parser's own is: inlined
// where the parser reads any value, it gave every value a larger frame, and
// the check took 2 % more time.
template <>
template <>
[[gnu::noinline]] void
rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator>::
    ParseNumber<kParseFlags, PatchStream, MemberCollector>(PatchStream& is,
                                                           MemberCollector& handler) {
  const Refusal refusal = readNumberAsText(is, handler);
  if (refusal.code != kParseErrorNone) {
    SetParseError(refusal.code, refusal.offset);
  }
}
template <>
template <>
[[gnu::noinline]] void
rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator>::
    ParseNumber<kLenientFlags, PatchStream, MemberCollector>(PatchStream& is,
                                                             MemberCollector& handler) {
  const Refusal refusal = readNumberAsText(is, handler);
  if (refusal.code != kParseErrorNone) {
    SetParseError(refusal.code, refusal.offset);
  }
}

namespace {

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

// How a reading by the parser ended.
struct ParseEnd {
  rapidjson::ParseResult result;
  bool tooDeep = false;          // stopped at kMostLevels
  std::string_view refusedWord;  // the word for a number that stopped it
};

template <unsigned kFlags>
ParseEnd parseWith(std::string_view text, std::size_t nul, std::size_t base, JsonReading& reading) {
  PatchStream stream(text.substr(0, nul), base);
  MemberCollector collector(text, stream, reading);
  rapidjson::Reader reader;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, collector);
  return {result, collector.tooDeep_, collector.refusedWord_};
}

// The reading of `text` to its first NUL byte, at `nul`, from `base` on.
// Gives the fault, or nothing.
template <unsigned kFlags = kParseFlags>
std::optional<Fault> parseOnce(std::string_view text, std::size_t nul, std::size_t base,
                               JsonReading& reading) {
  const ParseEnd end = parseWith<kFlags>(text, nul, base, reading);
  const rapidjson::ParseResult& result = end.result;
  if (!result.IsError()) {
    return std::nullopt;
  }
  const std::size_t at = base + result.Offset();
  if (end.tooDeep) {
    return Fault{at, "nested deeper than " + std::to_string(kMostLevels) +
                         " levels, further than the checker reads"};
  }
  if (!end.refusedWord.empty()) {
    return Fault{at, describeRefusedNumber(end.refusedWord)};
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

// Reads `text` again, once, allowing comments and a comma after the last
// member or element, after a strict reading stopped at one: the members
// are then compared all the same, so that a pair that a comment puts out
// of the converter's sight is still reported.
void readLeniently(std::string_view text, std::size_t base, std::size_t nul, JsonReading& reading) {
  JsonReading lenient;
  lenient.members = JsonMembers(text);
  if (parseOnce<kLenientFlags>(text, nul, base, lenient) || nul != text.size()) {
    return;
  }
  reading.members = std::move(lenient.members);
  reading.rootIsObject = lenient.rootIsObject;
  reading.parsed = true;
}

}  // namespace

std::size_t jsonNumberEnd(std::string_view text, std::size_t start) {
  const char* const at = text.data() + start;
  const char* const end = text.data() + text.size();
  const char* const unsignedAt = at + (byteAt(at, end) == '-' ? 1 : 0);
  // A word ends JSON's number, whatever the parser takes after it; one that
  // only the parser takes, such as NInf, is none of JSON's.
  const char* const past = byteAt(unsignedAt, end) == 'N' || byteAt(unsignedAt, end) == 'I'
                               ? unsignedAt + wordLength(unsignedAt, end)
                               : parseNumber(at, end).whole;
  return start + static_cast<std::size_t>(past - at);
}

JsonReading readJson(std::string_view text) {
  JsonReading reading;
  reading.members = JsonMembers(text);
  const std::size_t base = text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark
                               ? kUtf8ByteOrderMark.size()
                               : 0;
  // JSON holds no NUL byte, in a string or out of one, and the reading in
  // place ends at the first: it is the fault, unless one comes before it.
  const std::size_t nul = std::min(text.find('\0'), text.size());
  // Every member's key is followed by a colon, so there are no more members
  // than colons. Room for that many is taken at once and filled only as far
  // as the members reach; the rest is never touched, so it takes no
  // memory, where growth by doubling held up to twice the members and
  // copied them.
  std::size_t colons = 0;
  for (const char *at = text.data(), *end = at + nul;
       (at = static_cast<const char*>(std::memchr(at, ':', static_cast<std::size_t>(end - at)))) !=
       nullptr;
       ++at) {
    ++colons;
  }
  reading.members.reserve(colons);
  const auto fault = parseOnce(text, nul, base, reading);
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

static_assert(sizeof(JsonMembers::Record<std::uint32_t>) == 16, "a member in 16 bytes");

JsonMembers::JsonMembers(std::string_view text) : text_(text) {
  // A key is shorter than the text, so its size and the flags fit in 32
  // bits while the text is shorter than 2^(32 - kFlagBits) bytes.
  if ((text.size() >> (32 - kFlagBits)) != 0) {
    records_ = std::vector<Record<std::uint64_t>>();
  }
}

void JsonMembers::reserve(std::size_t count) {
  std::visit([count](auto& records) { records.reserve(count); }, records_);
}

void JsonMembers::clear() {
  std::visit([](auto& records) { records.clear(); }, records_);
  decodedKeys_.clear();
  decodedOf_.clear();
}

void JsonMembers::push_back(const JsonMember& member) {
  auto kindAndDecoded = static_cast<std::size_t>(member.kind);
  if (member.key != member.rawKey) {
    kindAndDecoded |= kDecoded;
    decodedOf_.push_back(size());
    decodedKeys_.emplace_back(member.key);
  }
  std::visit(
      [&member, kindAndDecoded](auto& records) {
        using Offset = decltype(records.front().keyOffset);
        records.push_back(
            {static_cast<Offset>(member.keyOffset),
             static_cast<Offset>(static_cast<Offset>(member.rawKey.size()) << kFlagBits |
                                 kindAndDecoded),
             static_cast<Offset>(member.valueOffset), static_cast<Offset>(member.valueEnd)});
      },
      records_);
}

std::string_view JsonMembers::decodedKey(std::size_t index) const {
  const auto found = std::lower_bound(decodedOf_.begin(), decodedOf_.end(), index);
  return decodedKeys_[static_cast<std::size_t>(found - decodedOf_.begin())];
}

void JsonMembers::setLastValueEnd(std::size_t end) {
  std::visit(
      [end](auto& records) {
        records.back().valueEnd = static_cast<decltype(records.back().valueEnd)>(end);
      },
      records_);
}

std::size_t JsonMembers::size() const {
  return std::visit([](const auto& records) { return records.size(); }, records_);
}

JsonMember JsonMembers::operator[](std::size_t index) const {
  return std::visit(
      [this, index](const auto& records) {
        const auto& record = records[index];
        JsonMember member;
        member.keyOffset = static_cast<std::size_t>(record.keyOffset);
        member.rawKey = rawKey(record);
        member.key = (flags(record) & kDecoded) == 0 ? member.rawKey : decodedKey(index);
        member.valueOffset = static_cast<std::size_t>(record.valueOffset);
        member.valueEnd = static_cast<std::size_t>(record.valueEnd);
        member.kind = static_cast<JsonKind>(flags(record) & kKind);
        return member;
      },
      records_);
}

std::size_t JsonMembers::keyOffset(std::size_t index) const {
  return std::visit(
      [index](const auto& records) { return static_cast<std::size_t>(records[index].keyOffset); },
      records_);
}

std::string_view JsonMembers::key(std::size_t index) const {
  return std::visit(
      [this, index](const auto& records) {
        const auto& record = records[index];
        return (flags(record) & kDecoded) != 0 ? decodedKey(index) : rawKey(record);
      },
      records_);
}

std::size_t JsonMembers::lowerBound(std::size_t offset) const {
  return std::visit(
      [offset](const auto& records) {
        const auto found = std::lower_bound(
            records.begin(), records.end(), offset,
            [](const auto& record, std::size_t at) { return record.keyOffset < at; });
        return static_cast<std::size_t>(found - records.begin());
      },
      records_);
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
