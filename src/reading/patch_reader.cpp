#include "reading/patch_reader.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// The unknown-field messages, gathered and written a megabyte at a time:
// writing a million of them one by one costs far more than reading the
// patch, and a file takes large writes faster than small ones. They differ
// only in their key, so the text before it is put together once. What is
// gathered goes out in the order it came, by flush(), before anything else
// is written to the stream.
class UnknownFieldMessages {
 public:
  UnknownFieldMessages(std::FILE* stream, std::string_view patchPath) : stream_(stream) {
    prefix_.append("Tarnvox: ").append(patchPath).append(" has a field this does not know: ");
  }

  void report(std::string_view key) {
    const std::size_t length = prefix_.size() + key.size() + 1;
    if (length > kGatheredBytes - used_) {
      flush();
      if (length > kGatheredBytes) {
        // Only a very long patch path makes one: piece by piece, the same bytes.
        std::fwrite(prefix_.data(), 1, prefix_.size(), stream_);
        std::fwrite(key.data(), 1, key.size(), stream_);
        std::fputc('\n', stream_);
        return;
      }
    }
    if (!gathered_) {
      // Left uninitialised, so that only the pages written to are taken;
      // make_unique would clear them all.
      // NOLINTNEXTLINE(modernize-make-unique)
      gathered_.reset(new char[kGatheredBytes]);
    }
    char* const at = gathered_.get() + used_;
    std::memcpy(at, prefix_.data(), prefix_.size());
    std::memcpy(at + prefix_.size(), key.data(), key.size());
    at[length - 1] = '\n';
    used_ += length;
  }

  void flush() {
    if (used_ != 0) {
      std::fwrite(gathered_.get(), 1, used_, stream_);
    }
    used_ = 0;
  }

 private:
  static constexpr std::size_t kGatheredBytes = std::size_t{1} << 20U;

  std::FILE* stream_;
  std::string prefix_;
  std::unique_ptr<char[]> gathered_;  // NOLINT(modernize-avoid-c-arrays): raw bytes, see above
  std::size_t used_ = 0;
};

}  // namespace

bool isIgnoredField(std::string_view key) {
  return key == "master_volume" || key == "master_pitchBendRange";
}

long long readPatch(std::FILE* patch, const char* patchPath, PatchValues& values,
                    std::FILE* messages) {
  LineReader reader(patch);
  UnknownFieldMessages unknownFieldMessages(messages, patchPath);
  const long long unknownFields =
      readPatchLines(reader, values,
                     [&unknownFieldMessages](std::string_view, const ScannedPair& pair,
                                             LineMeaning meaning, std::size_t) {
                       if (meaning == LineMeaning::Unknown) {
                         unknownFieldMessages.report(pair.key);
                       }
                     });
  unknownFieldMessages.flush();
  return unknownFields;
}
