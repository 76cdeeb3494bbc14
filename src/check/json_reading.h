// The patch read as JSON, by a parser of its own, for the checker to hold
// against the converter's reading: where each top-level member's key and
// value stand, and what kind of value it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class JsonKind : unsigned char { Number, True, False, Null, String, Object, Array };

// A member of the root object, as the reading gives it. The views point
// into the text read, or for a key with escapes into the reading's own
// copy of it.
struct JsonMember {
  std::string_view rawKey;      // the bytes between the key's quotes, escapes kept
  std::string_view key;         // the key as JSON means it, escapes decoded
  std::size_t keyOffset = 0;    // of the key's opening quote, which ends
                                // at keyOffset + rawKey.size() + 2
  std::size_t valueOffset = 0;  // of the value's first byte
  std::size_t valueEnd = 0;     // past its last byte, as the parser read it
  JsonKind kind = JsonKind::Null;
};

// The members of the root object, in file order. Each is kept in 16 bytes
// while the text is shorter than 256 MiB, so that a key's size takes 28
// bits of 32, in 32 bytes beyond, and given whole as a
// JsonMember when asked for: kept whole, a member took 64 bytes, and the
// check of 1 MB of string members, 21,700 of them, peaked at 4.5 MB, 4.65
// times the patch, and at 4.7 MB with --explain; in 24 bytes, with the
// index of a decoded key in each, at 3.95 MB with --explain, 4.05 times
// the patch; in 20, with the kind and whether the key was decoded in a
// byte of their own, at 3.7 to 3.95 MB with --explain, up to 4.04 times;
// so at 3.6 to 3.8 MB with --explain, 3.92 times at most (/usr/bin/time, ten
// runs).
class JsonMembers {
 public:
  // For the members of `text`, which must outlive them.
  explicit JsonMembers(std::string_view text = {});

  void reserve(std::size_t count);
  void clear();
  // Keeps a copy of member.key where it is not member.rawKey.
  void push_back(const JsonMember& member);
  void setLastValueEnd(std::size_t end);

  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] JsonMember operator[](std::size_t index) const;
  [[nodiscard]] std::size_t keyOffset(std::size_t index) const;
  [[nodiscard]] std::string_view key(std::size_t index) const;
  // The first member whose key's quote stands at `offset` or after, or size().
  [[nodiscard]] std::size_t lowerBound(std::size_t offset) const;

  // Each member in turn, made whole, for the algorithms that go through
  // them once.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = JsonMember;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = JsonMember;

    Iterator(const JsonMembers& members, std::size_t index) : members_(&members), index_(index) {}
    JsonMember operator*() const { return (*members_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    const JsonMembers* members_;
    std::size_t index_;
  };
  [[nodiscard]] Iterator begin() const { return {*this, 0}; }
  [[nodiscard]] Iterator end() const { return {*this, size()}; }

  // How a member is kept, with offsets of 32 bits or of 64.
  template <typename Offset>
  struct Record {
    Offset keyOffset;
    // The raw key's size, above kFlagBits bits that hold the JsonKind and
    // kDecoded for a decoded key.
    Offset keySize;
    Offset valueOffset;
    Offset valueEnd;
  };

 private:
  static constexpr unsigned kFlagBits = 4;
  static constexpr std::size_t kKind = 0x7;
  static constexpr std::size_t kDecoded = 0x8;

  std::string_view text_;
  std::variant<std::vector<Record<std::uint32_t>>, std::vector<Record<std::uint64_t>>> records_;
  // The keys whose escapes changed them, and whose they are, in file order.
  std::deque<std::string> decodedKeys_;
  std::vector<std::size_t> decodedOf_;
  [[nodiscard]] std::string_view decodedKey(std::size_t index) const;
  // The raw key and the flags of a record.
  template <typename Offset>
  [[nodiscard]] std::string_view rawKey(const Record<Offset>& record) const {
    return text_.substr(static_cast<std::size_t>(record.keyOffset) + 1,
                        static_cast<std::size_t>(record.keySize >> kFlagBits));
  }
  template <typename Offset>
  [[nodiscard]] static std::size_t flags(const Record<Offset>& record) {
    return static_cast<std::size_t>(record.keySize & (kKind | kDecoded));
  }
};

struct JsonReading {
  // The members are whole: the text is JSON, or reads as JSON where comments
  // and a comma after the last member or element are allowed, which error
  // then tells.
  bool parsed = false;
  bool rootIsObject = false;
  // The members of the root object, in file order; for text that does not
  // parse, those before the fault.
  JsonMembers members;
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
