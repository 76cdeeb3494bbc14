// The patch read as JSON, by a parser of its own, for the checker to hold
// against the converter's reading: where each top-level member's key and
// value stand, and what kind of value it is.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// A byte, so that a member takes 64 bytes.
enum class JsonKind : unsigned char { Number, True, False, Null, String, Object, Array };

// The views point into the text read, or for a key with escapes into the
// reading's own decodedKeys: a member costs no allocation of its own, and a
// million of them no more than the patch's size.
struct JsonMember {
  std::string_view rawKey;      // the bytes between the key's quotes, escapes kept
  std::string_view key;         // the key as JSON means it, escapes decoded
  std::size_t keyOffset = 0;    // of the key's opening quote, which ends
                                // at keyOffset + rawKey.size() + 2
  std::size_t valueOffset = 0;  // of the value's first byte
  std::size_t valueEnd = 0;     // past its last byte, as the parser read it
  JsonKind kind = JsonKind::Null;
};

struct JsonReading {
  // The members are whole: the text is JSON, or reads as JSON where comments
  // and a comma after the last member or element are allowed, which error
  // then tells.
  bool parsed = false;
  bool rootIsObject = false;
  // The members of the root object, in file order; for text that does not
  // parse, those before the fault.
  std::vector<JsonMember> members;
  std::deque<std::string> decodedKeys;  // the keys whose escapes changed them
  std::size_t errorOffset = 0;
  std::string error;  // what the parser found wrong, when it did
};

// Reads `text`, a whole patch, which must outlive the reading. A UTF-8 byte
// order mark before it is passed over; offsets count it all the same.
JsonReading readJson(std::string_view text);

// The end of the JSON number that starts at `start`: of the longest start
// that JSON's grammar takes, or the words the parser takes for numbers
// (NaN, Inf, Infinity, after a minus or not). Where the parser reads a
// number, it ends there too.
std::size_t jsonNumberEnd(std::string_view text, std::size_t start);

// "a string", "true" and so on, for messages.
std::string_view describeKind(JsonKind kind);
