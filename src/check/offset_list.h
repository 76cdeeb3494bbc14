// Offsets into one text, in file order, in 32 bits each while the text is
// shorter than 4 GiB and in 64 beyond: the check keeps one or two for every
// line, and in 64 bits they were 16 bytes for each 11 of a patch of
// numbers, one a line: on 1 MB of that, 177 more pages to fault in, and
// 4.4 ms where the check now takes 4.2.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

class OffsetList {
 public:
  // For offsets of at most `largest`.
  explicit OffsetList(std::size_t largest = 0) {
    // Above 32 bits, in two shifts, which a std::size_t of 32 bits takes
    // too: a comparison with UINT32_MAX is always false there, and the
    // compiler says so.
    if ((largest >> 16U >> 16U) != 0) {
      offsets_ = std::vector<std::uint64_t>();
    }
  }

  void reserve(std::size_t count) {
    std::visit([count](auto& offsets) { offsets.reserve(count); }, offsets_);
  }

  void push_back(std::size_t offset) {
    std::visit(
        [offset](auto& offsets) {
          using Offset = typename std::decay_t<decltype(offsets)>::value_type;
          offsets.push_back(static_cast<Offset>(offset));
        },
        offsets_);
  }

  [[nodiscard]] std::size_t size() const {
    return std::visit([](const auto& offsets) { return offsets.size(); }, offsets_);
  }

  [[nodiscard]] bool empty() const { return size() == 0; }

  [[nodiscard]] std::size_t operator[](std::size_t index) const {
    return std::visit(
        [index](const auto& offsets) { return static_cast<std::size_t>(offsets[index]); },
        offsets_);
  }

  // The index of the first offset of [first, last) that is above `offset`,
  // or `last`.
  [[nodiscard]] std::size_t upperBound(std::size_t first, std::size_t last,
                                       std::size_t offset) const {
    return std::visit(
        [first, last, offset](const auto& offsets) {
          const auto begin = offsets.begin();
          const auto found = std::upper_bound(begin + static_cast<std::ptrdiff_t>(first),
                                              begin + static_cast<std::ptrdiff_t>(last), offset,
                                              [](std::size_t at, auto each) { return at < each; });
          return static_cast<std::size_t>(found - begin);
        },
        offsets_);
  }

  // The index of the first offset that is `offset` or above, or size().
  [[nodiscard]] std::size_t lowerBound(std::size_t offset) const {
    return std::visit(
        [offset](const auto& offsets) {
          const auto found = std::lower_bound(offsets.begin(), offsets.end(), offset,
                                              [](auto each, std::size_t at) { return each < at; });
          return static_cast<std::size_t>(found - offsets.begin());
        },
        offsets_);
  }

 private:
  std::variant<std::vector<std::uint32_t>, std::vector<std::uint64_t>> offsets_;
};
