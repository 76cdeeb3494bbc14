// What is wrong where a patch is not JSON, in the words of a patch's author
// and with the fix, rather than in the parser's own words.
#pragma once

#include <rapidjson/error/error.h>

#include <cstddef>
#include <string>
#include <string_view>

struct JsonFault {
  std::size_t offset = 0;  // where the fault is, for the report
  std::string text;
  // A comment or a comma after the last member or element: a reader that
  // allows them reads the rest all the same, and so does the converter.
  bool lenientlyReadable = false;
};

// The fault at `at` in `text`, where the parser stopped with `code`.
JsonFault describeJsonFault(std::string_view text, std::size_t at, rapidjson::ParseErrorCode code);

// Whether `number`, as the parser read it, is one that JSON readers take:
// a number of JSON's grammar, or NaN, Infinity or -Infinity as Python
// writes them, alone. The parser also takes Inf, -NaN, and letters or
// digits after the words, such as NaN.0.
bool isNumberJsonReadersTake(std::string_view number);

// The fault of such a number.
std::string describeRefusedNumber(std::string_view number);
