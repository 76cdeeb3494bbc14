#include "check/line_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/text_encoding.h"
#include "base/words.h"
#include "reading/byte_masks.h"

namespace {

constexpr std::size_t kCheckpoint = 1024;
constexpr std::size_t kTabStop = 8;

// The code points that take two columns, as East Asian wide and fullwidth
// characters do in a terminal and in GNU tools: the main blocks of Hangul,
// CJK, kana, fullwidth forms and emoji. Combining marks, which take none,
// are counted as one column.
struct WideRange {
  char32_t first;
  char32_t last;
};
constexpr std::array<WideRange, 15> kWideRanges{{
    {0x1100, 0x115F},
    {0x2E80, 0x303E},
    {0x3041, 0x33FF},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
}};
constexpr bool rangesInOrder() {
  for (std::size_t i = 0; i < kWideRanges.size(); ++i) {
    if (kWideRanges[i].first > kWideRanges[i].last ||
        (i > 0 && kWideRanges[i - 1].last >= kWideRanges[i].first)) {
      return false;
    }
  }
  return true;
}
static_assert(rangesInOrder(), "the wide ranges stand in order, apart");

// The columns of the character whose first byte is text[at], 0xE0 or
// above: 2 for a wide one, 1 for any other or for bytes that are no UTF-8.
std::size_t wideCharacterWidth(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xF0 ? 4 : 3;
  char32_t point = lead & (lead >= 0xF0 ? 0x07U : 0x0FU);
  for (std::size_t next = 1; next < length; ++next) {
    if (at + next >= text.size() ||
        (static_cast<unsigned char>(text[at + next]) & 0xC0U) != 0x80U) {
      return 1;
    }
    point = (point << 6U) | (static_cast<unsigned char>(text[at + next]) & 0x3FU);
  }
  const bool wide = std::any_of(
      kWideRanges.begin(), kWideRanges.end(),
      [point](const WideRange& range) { return point >= range.first && point <= range.last; });
  return wide ? 2 : 1;
}

#if defined(__SSE2__)
// The newlines in `text`, sixteen bytes at a time: each byte of a sum
// counts those in its column over at most 255 blocks, and one instruction
// adds the sixteen up. With the bits of each block's mask counted by a
// table, the index of 1 MB of 1e400 a line took 3.5 million instructions,
// now 3.1 (callgrind); std::count, a byte at a time, cost two instructions
// a byte, 100 million on 50 MB.
std::size_t newlineCount(std::string_view text) {
  constexpr std::size_t kBlock = 16;
  constexpr std::size_t kMostBlocks = 255;
  std::size_t count = 0;
  std::size_t at = 0;
  const __m128i newline = _mm_set1_epi8('\n');
  while (text.size() - at >= kBlock) {
    const std::size_t blocks = std::min((text.size() - at) / kBlock, kMostBlocks);
    __m128i sums = _mm_setzero_si128();
    for (std::size_t block = 0; block < blocks; ++block, at += kBlock) {
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(byte_masks::load16(text.data() + at), newline));
    }
    const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(total)) +
             static_cast<std::size_t>(_mm_extract_epi16(total, 4));
  }
  return count + static_cast<std::size_t>(
                     std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\n'));
}
#else
// The newlines in `text`, sixteen bytes at a time: std::count, a byte at a
// time, cost two instructions a byte, 100 million on 50 MB.
std::size_t newlineCount(std::string_view text) {
  std::size_t count = 0;
  std::size_t at = 0;
  for (; at + 16 <= text.size(); at += 16) {
    count += bitsSet(newlineMask(text.data() + at));
  }
  return count + static_cast<std::size_t>(
                     std::count(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), '\n'));
}

#endif

}  // namespace

LineIndex::LineIndex(std::string_view text) : text_(text) {
  // No width worked out here: measuring each byte as the index was built
  // was a ninth of the time the checker took on 50 MB of findings, and made
  // it slower than `jq empty` on them. The widths at the checkpoints come
  // when a column first needs them. The
  // newlines are counted first, so that the starts take their room once:
  // grown by doubling, they held up to twice that, and three times while
  // they moved, 1.9 MB of the 15.4 MB that 1 MB of three-byte lines took.
  starts_.reserve(newlineCount(text) + 1);
  starts_.push_back(0);
  // Sixteen bytes at a time, each newline by its bit; the line of each
  // checkpoint is the count of newlines before it. With memchr for each
  // newline and the checkpoints' lines found afterwards, the index of 1 MB
  // of 1e400 a line took 6.3 million instructions, now 3.0 (callgrind).
  blockLines_.reserve(text.size() / kCheckpoint + 1);
  const auto addNewline = [this](std::size_t at) { starts_.push_back(at + 1); };
  std::size_t at = 0;
  for (std::size_t block = 0; block <= text.size(); block += kCheckpoint) {
    blockLines_.push_back(starts_.size() - 1);
    const std::size_t blockEnd = std::min(block + kCheckpoint, text.size());
    for (; at + 16 <= blockEnd; at += 16) {
      for (std::uint32_t mask = newlineMask(text.data() + at); mask != 0; mask &= mask - 1) {
        addNewline(at + static_cast<std::size_t>(__builtin_ctz(mask)));
      }
    }
    for (; at < blockEnd; ++at) {
      if (text[at] == '\n') {
        addNewline(at);
      }
    }
  }
  starts_.finish();
  checkpoints_.push_back(0);
}

std::size_t LineIndex::checkpointWidth(std::size_t checkpoint) const {
  // Each missing one from the last known on, in file order as the reports
  // ask: from the one before when its line began before that, else from the
  // start of its line, which is fewer bytes than kCheckpoint.
  for (std::size_t next = checkpoints_.size(); next <= checkpoint; ++next) {
    const std::size_t at = next * kCheckpoint;
    const std::size_t start = starts_[blockLines_[next]];
    const std::size_t before = at - kCheckpoint;
    checkpoints_.push_back(start <= before ? widthAfter(before, at, checkpoints_.back())
                                           : widthAfter(start, at, 0));
  }
  return checkpoints_[checkpoint];
}

std::size_t LineIndex::widthAfter(std::size_t from, std::size_t to, std::size_t width) const {
  if (from == 0 && text_.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
    from = std::min(to, kUtf8ByteOrderMark.size());
  }
  constexpr unsigned char kContinuationMask = 0xC0;
  constexpr unsigned char kContinuation = 0x80;
  constexpr unsigned char kFirstOfThree = 0xE0;
  for (std::size_t at = from; at < to; ++at) {
    const auto byte = static_cast<unsigned char>(text_[at]);
    if (byte == '\t') {
      width = (width / kTabStop + 1) * kTabStop;
    } else if (byte >= kFirstOfThree) {
      width += wideCharacterWidth(text_, at);
    } else if ((byte & kContinuationMask) != kContinuation) {
      ++width;
    }
  }
  return width;
}

std::size_t LineIndex::lineOf(std::size_t offset) const {
  // A search only among the lines that meet the offset's block: a search
  // of all lines, each time a note sent the reports back to the top of the
  // file, was a twelfth of the instructions on 5 MB of findings.
  const std::size_t block = std::min(offset / kCheckpoint, blockLines_.size() - 1);
  const std::size_t last =
      block + 1 < blockLines_.size() ? blockLines_[block + 1] + 1 : starts_.size();
  return starts_.upperBound(blockLines_[block], last, offset);
}

std::size_t LineIndex::columnOf(std::size_t offset) const {
  const std::size_t start = starts_[lineOf(offset) - 1];
  const std::size_t checkpoint = offset / kCheckpoint * kCheckpoint;
  // A width is the sum of its bytes', a tab's by the width before it, so it
  // may be counted on from any offset. From the checkpoint each time, the
  // columns of the 83,000 reports on the one line of 1 MB of minified
  // members took 654 million of the check's 1.2 billion instructions.
  std::size_t width = 0;
  if (start == lastLineStart_ && lastOffset_ <= offset && lastOffset_ >= checkpoint) {
    width = widthAfter(lastOffset_, offset, lastWidth_);
  } else if (checkpoint > start) {
    width = widthAfter(checkpoint, offset, checkpointWidth(checkpoint / kCheckpoint));
  } else {
    width = widthAfter(start, offset, 0);
  }
  lastLineStart_ = start;
  lastOffset_ = offset;
  lastWidth_ = width;
  return width + 1;
}

std::size_t shownLineCount(const LineIndex& lines, std::string_view text) {
  return !text.empty() && text.back() == '\n' ? lines.lineCount() - 1 : lines.lineCount();
}
