// Output gathered in memory and written to its stream a block at a time:
// both programs write many short messages, and one stream call each costs
// far more than putting them together (the converter's million unknown
// fields, the checker's reports and its --explain listing). What is
// gathered goes out in the order it came, by flush(), which the owner calls
// before it writes anything else to the stream, and at the end.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>

class GatheredOutput {
 public:
  GatheredOutput(std::FILE* stream, std::size_t blockBytes)
      : stream_(stream), blockBytes_(blockBytes) {}
  GatheredOutput(const GatheredOutput&) = delete;
  GatheredOutput& operator=(const GatheredOutput&) = delete;
  GatheredOutput(GatheredOutput&&) = delete;
  GatheredOutput& operator=(GatheredOutput&&) = delete;
  ~GatheredOutput() { flush(); }

  // Always inlined, so that the copy of a piece whose size is known, such
  // as a literal's, is a move or two: called, the pieces cost 10 million
  // instructions more of the 90 million that the check of 1 MB of 1e400 a
  // line takes with its listing (callgrind). The block is taken at the
  // first piece, so that a run that writes nothing takes none: until then
  // it has no room, and every piece goes the slow way.
  [[gnu::always_inline]] GatheredOutput& put(std::string_view piece) {
    if (piece.size() > room_ - used_) {
      return putInNewBlock(piece);
    }
    std::memcpy(block_.get() + used_, piece.data(), piece.size());
    used_ += piece.size();
    return *this;
  }
  [[gnu::always_inline]] GatheredOutput& put(char c) { return put(std::string_view(&c, 1)); }
  GatheredOutput& put(std::size_t number) {
    char digits[24];  // NOLINT(modernize-avoid-c-arrays): to_chars's buffer
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    return put(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
  }

  // Room for `length` bytes, which count as put once the caller has
  // written them there; nullptr for more than a block holds, which the
  // caller then puts in pieces. One test of the room for a message of
  // several pieces: a test for each piece cost the converter 10 of the 228
  // instructions a line of a patch of unknown fields takes (callgrind).
  [[gnu::always_inline]] char* take(std::size_t length) {
    if (length > room_ - used_ && !makeRoom(length)) {
      return nullptr;
    }
    char* const at = block_.get() + used_;
    used_ += length;
    return at;
  }

  // Gives back the last `unused` bytes of what take() gave: room taken for
  // the most that a piece can need, of which it used less.
  [[gnu::always_inline]] void giveBack(std::size_t unused) { used_ -= unused; }

  void flush() {
    if (used_ != 0) {
      std::fwrite(block_.get(), 1, used_, stream_);
    }
    used_ = 0;
  }

  [[nodiscard]] std::FILE* stream() const { return stream_; }

 private:
  [[gnu::noinline]] GatheredOutput& putInNewBlock(std::string_view piece) {
    if (!makeRoom(piece.size())) {
      std::fwrite(piece.data(), 1, piece.size(), stream_);
      return *this;
    }
    std::memcpy(block_.get(), piece.data(), piece.size());
    used_ = piece.size();
    return *this;
  }

  // Writes out what is gathered; whether an empty block holds `length`.
  [[gnu::noinline]] bool makeRoom(std::size_t length) {
    flush();
    if (length > blockBytes_) {
      return false;
    }
    if (!block_) {
      // Left uninitialised, so that only the pages written to are taken;
      // make_unique would clear them all.
      // NOLINTNEXTLINE(modernize-make-unique)
      block_.reset(new char[blockBytes_]);
      room_ = blockBytes_;
    }
    return true;
  }

  std::FILE* stream_;
  std::size_t blockBytes_;
  std::unique_ptr<char[]> block_;  // NOLINT(modernize-avoid-c-arrays): raw bytes, see above
  std::size_t room_ = 0;           // blockBytes_ once the block is taken
  std::size_t used_ = 0;
};
