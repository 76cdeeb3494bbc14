#include "reading/patch_reader.h"

#include <cstring>
#include <string>

#include "base/gathered_output.h"

namespace {

// The unknown-field messages, gathered and written a megabyte at a time:
// writing a million of them one by one costs far more than reading the
// patch, and a file takes large writes faster than small ones. They differ
// only in their key, so the text before it is put together once. What is
// gathered goes out when the reading ends, before the caller writes more.
class UnknownFieldMessages {
 public:
  UnknownFieldMessages(std::FILE* stream, std::string_view patchPath)
      : gathered_(stream, kGatheredBytes) {
    prefix_.append("Tarnvox: ").append(patchPath).append(" has a field this does not know: ");
  }

  void report(std::string_view key) {
    const std::size_t length = prefix_.size() + key.size() + 1;
    char* const at = gathered_.take(length);
    if (at == nullptr) {
      // Only a very long patch path makes one: piece by piece, the same bytes.
      gathered_.put(prefix_).put(key).put('\n');
      return;
    }
    std::memcpy(at, prefix_.data(), prefix_.size());
    std::memcpy(at + prefix_.size(), key.data(), key.size());
    at[length - 1] = '\n';
  }

 private:
  static constexpr std::size_t kGatheredBytes = std::size_t{1} << 20U;

  std::string prefix_;
  GatheredOutput gathered_;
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
  return unknownFields;
}
