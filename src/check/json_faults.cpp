/*
 * Turns the place and code at which RapidJSON stopped into a message that names the likely mistake
 * and often its correction. describeJsonFault tries its cases in a fixed order and the first that
 * fits wins: first what the code or the bytes at the stop settle, then the number mistakes, and
 * last a text that simply ends too soon. The helpers work only on the text and an offset into it
 * and keep no state. Offsets count from the start of the whole text, and the one reported may lie
 * before the stop.
 */
#include "check/json_faults.h"

#include <cstdlib>
#include <optional>

#include "base/ascii.h"
#include "check/number_text.h"

namespace {

// Compares plain ASCII ranges, so the locale has no say and a byte of a multi-byte UTF-8 letter
// does not count.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What a number, or something meant as one, may hold, for showing it whole.
bool isNumberish(char c) { return isDigit(c) || isLetter(c) || c == '.' || c == '+' || c == '-'; }

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The last byte before `at` that is no white space, or npos.
std::size_t lastBefore(std::string_view text, std::size_t at) {
  // `at` itself is not looked at, since it is lowered before each read; with 0, or only white
  // space before, the loop runs out and npos is returned.
  while (at > 0) {
    --at;
    if (!isSpace(text[at])) {
      return at;
    }
  }
  return std::string_view::npos;
}

// The start of the number whose byte at `at` the parser stopped at or just
// after: back over its digits, points and signs.
std::size_t numberStart(std::string_view text, std::size_t at) {
  // Only bytes before `at` are read, so `at` may equal the size of the text.
  while (at > 0 && (isDigit(text[at - 1]) || text[at - 1] == '.' || text[at - 1] == '-' ||
                    text[at - 1] == '+' || text[at - 1] == 'e' || text[at - 1] == 'E')) {
    --at;
  }
  return at;
}

// Runs to the first byte that no number could hold, such as a comma, a space or a bracket, or to
// the end of the text; letters count, so 0x1F comes out whole.
std::string_view numberAt(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && isNumberish(text[end])) {
    ++end;
  }
  return text.substr(start, end - start);
}

// A number written with a leading zero, such as 01 or -007.5, without it.
std::string withoutLeadingZeros(std::string_view number) {
  const bool negative = !number.empty() && number[0] == '-';
  std::string_view digits = number.substr(negative ? 1 : 0);
  // Stops while a digit is still left before a point or the end: 007.5 becomes 7.5, 00 becomes 0,
  // and 0.5 stays as it is.
  while (digits.size() > 1 && digits[0] == '0' && isDigit(digits[1])) {
    digits.remove_prefix(1);
  }
  return (negative ? "-" : "") + std::string(digits);
}

// The faults that a number's first bytes tell, at `at`, where the parser
// stopped.
std::optional<JsonFault> numberFault(std::string_view text, std::size_t at) {
  const char c = text[at];
  // The zero must begin its number: in 0x1F it does, but in 10x a digit stands before it and in
  // 1.0x a point, so neither counts.
  const bool afterZero =
      at > 0 && text[at - 1] == '0' && (at == 1 || (!isDigit(text[at - 2]) && text[at - 2] != '.'));
  if (afterZero && (c == 'x' || c == 'X')) {
    // Steps back over the zero, and over a minus before it. In [-0x1F] the parser stops at the x,
    // offset 3, so the number starts at 1 and strtod, which reads hexadecimal, gives -31.
    const std::size_t start = at >= 2 && text[at - 2] == '-' ? at - 2 : at - 1;
    const std::string_view number = numberAt(text, start);
    return JsonFault{start,
                     quoted(number) +
                         " is a hexadecimal number, which JSON does not allow; write it in "
                         "decimal, " +
                         shortestDecimal(std::strtod(std::string(number).c_str(), nullptr), 1),
                     false};
  }
  // JSON's grammar ends an integer part after a leading zero, so the parser stops at the next
  // digit: for -007.5 that is the second zero, and the advice is -7.5.
  if (afterZero && isDigit(c)) {
    const std::size_t start = at >= 2 && text[at - 2] == '-' ? at - 2 : at - 1;
    const std::string_view number = numberAt(text, start);
    return JsonFault{start,
                     quoted(number) + " has a leading zero, which JSON does not allow; write " +
                         withoutLeadingZeros(number),
                     false};
  }
  if (c == '+' && at + 1 < text.size() && (isDigit(text[at + 1]) || text[at + 1] == '.')) {
    const std::string_view number = numberAt(text, at);
    return JsonFault{at,
                     quoted(number) + " has a leading plus, which JSON does not allow; write " +
                         std::string(number.substr(1)),
                     false};
  }
  if (c == '.' && at + 1 < text.size() && isDigit(text[at + 1])) {
    const std::string_view number = numberAt(text, at);
    return JsonFault{at,
                     quoted(number) +
                         " has no digit before its point, which JSON requires; write 0" +
                         std::string(number),
                     false};
  }
  return std::nullopt;
}

// A decimal comma, as in "osc0_gain": 1,5: the parser takes the comma for
// the end of the member and stops at the 5.
std::optional<JsonFault> decimalComma(std::string_view text, std::size_t at) {
  // A digit must touch the comma on both sides, so "a": true,5 and "a": 1, 5 are left to the other
  // cases.
  if (at == 0 || text[at - 1] != ',' || !isDigit(text[at]) || at < 2 || !isDigit(text[at - 2])) {
    return std::nullopt;
  }
  const std::size_t comma = at - 1;
  // In {"a": 1,5} the stop is at offset 8 and the comma at 7; going back from 6 finds the 1, so
  // the advice is 1.5, reported at the comma.
  const std::size_t start = numberStart(text, comma - 1);
  const std::string_view before = text.substr(start, comma - start);
  const std::string_view after = numberAt(text, at);
  return JsonFault{comma,
                   quoted(std::string(before) + "," + std::string(after)) +
                       " has a decimal comma, which JSON takes for the end of the member, and "
                       "the converter reads " +
                       std::string(before) + "; write " + std::string(before) + "." +
                       std::string(after),
                   false};
}

// A number cut short after its point or its exponent's letter.
std::optional<JsonFault> cutNumber(std::string_view text, std::size_t at,
                                   rapidjson::ParseErrorCode code) {
  // The stop lies just past the point, or past the exponent's letter and sign, so the text up to
  // it is the cut number: 1. becomes 1.0 and 1e+ becomes 1e+0.
  const std::size_t start = numberStart(text, at);
  const std::string_view number = text.substr(start, at - start);
  if (code == rapidjson::kParseErrorNumberMissFraction) {
    return JsonFault{start,
                     quoted(number) +
                         " ends at its point, and JSON wants a digit after it; write " +
                         std::string(number) + "0",
                     false};
  }
  return JsonFault{start,
                   quoted(number) +
                       " has an exponent without digits, which JSON does not allow; write " +
                       std::string(number) + "0",
                   false};
}

// The text ends inside an object or an array.
std::optional<JsonFault> cutShort(std::string_view text, std::size_t at,
                                  rapidjson::ParseErrorCode code) {
  // Anything but white space or NUL bytes from the stop on means that the text goes on, so it was
  // not cut short. With `at` at the end, the loop does not run.
  for (std::size_t rest = at; rest < text.size(); ++rest) {
    if (!isSpace(text[rest]) && text[rest] != '\0') {
      return std::nullopt;
    }
  }
  switch (code) {
    case rapidjson::kParseErrorStringMissQuotationMark:
      return JsonFault{at, "the patch ends inside a string; is its closing quote missing?", false};
    case rapidjson::kParseErrorObjectMissName:
    case rapidjson::kParseErrorObjectMissColon:
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      return JsonFault{at, "the patch ends inside an object; is its closing '}' missing?", false};
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      return JsonFault{at, "the patch ends inside an array; is its closing ']' missing?", false};
    case rapidjson::kParseErrorValueInvalid:
      return JsonFault{at, "the patch ends where a value should follow", false};
    // The other codes are listed rather than left to a default, so that a compiler can warn when
    // the enumeration gains one.
    case rapidjson::kParseErrorNone:
    case rapidjson::kParseErrorDocumentEmpty:
    case rapidjson::kParseErrorDocumentRootNotSingular:
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
    case rapidjson::kParseErrorStringEscapeInvalid:
    case rapidjson::kParseErrorStringInvalidEncoding:
    case rapidjson::kParseErrorNumberTooBig:
    case rapidjson::kParseErrorNumberMissFraction:
    case rapidjson::kParseErrorNumberMissExponent:
    case rapidjson::kParseErrorTermination:
    case rapidjson::kParseErrorUnspecificSyntaxError:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

JsonFault describeJsonFault(std::string_view text, std::size_t at, rapidjson::ParseErrorCode code) {
  // The code alone settles this case, so it comes before any look at the bytes.
  if (code == rapidjson::kParseErrorStringInvalidEncoding) {
    return {at,
            "a byte that is not UTF-8, as a patch saved as Latin-1 or Windows-1252 holds for a "
            "letter such as 'ö'; save the patch as UTF-8",
            false};
  }
  // Guards every read of text[at] below, since a text that ends too soon stops the parser at its
  // very end; such a stop goes straight to cutShort.
  if (at < text.size()) {
    const char c = text[at];
    const std::string_view two = text.substr(at, 2);
    if (two == "//" || two == "/*") {
      return {at, "a comment, which JSON does not allow; remove it", true};
    }
    // The parser complains at the bracket, but the fault is the comma, perhaps lines earlier: for
    // {"a":1 , } the offset reported is the comma's, 7, not the bracket's, 9.
    const std::size_t before = lastBefore(text, at);
    if ((c == '}' || c == ']') && before != std::string_view::npos && text[before] == ',') {
      return {before,
              std::string("a comma after the last ") + (c == '}' ? "member" : "element") +
                  ", which JSON does not allow; remove it",
              true};
    }
    if (c == '\'') {
      return {at, "a string in single quotes, which JSON does not allow; write double quotes",
              false};
    }
    // Asked only where a member's name was due: in an array, 1,5 is two valid elements and no
    // fault.
    if (code == rapidjson::kParseErrorObjectMissName) {
      if (auto fault = decimalComma(text, at)) {
        return *std::move(fault);
      }
    }
    if (code == rapidjson::kParseErrorNumberMissFraction ||
        code == rapidjson::kParseErrorNumberMissExponent) {
      // Dereferenced without a test, because cutNumber returns a fault on both its paths; it takes
      // any code but the missing fraction for a missing exponent, so the condition above must
      // admit only these two.
      return *cutNumber(text, at, code);
    }
    // Judges by the bytes alone, whatever the code, so it follows the cases that are more
    // specific.
    if (auto fault = numberFault(text, at)) {
      return *std::move(fault);
    }
  }
  if (auto fault = cutShort(text, at, code)) {
    return *std::move(fault);
  }
  // An empty text tells the caller that no case fits; parseOnce then falls back on RapidJSON's own
  // message.
  return {at, "", false};
}

std::string describeRefusedNumber(std::string_view number) {
  return quoted(number) +
         " is no number that JSON readers take: of the words for numbers, they take NaN, "
         "Infinity and -Infinity, and only alone";
}

bool isNumberJsonReadersTake(std::string_view number) {
  // Looks past one minus, so that -NaN is seen to be a word too.
  const std::string_view unsigned_ = number.substr(!number.empty() && number[0] == '-' ? 1 : 0);
  // Without a letter in front, the parser's grammar has already vouched for the number, so only
  // words are checked further.
  if (unsigned_.empty() || !isLetter(unsigned_[0])) {
    return true;
  }
  // Compares the whole text, sign included, so -Infinity passes while -NaN, Inf and NaN.0 do not.
  return number == "NaN" || number == "Infinity" || number == "-Infinity";
}
