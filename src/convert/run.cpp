#include "convert/run.h"

#include <sys/stat.h>

#include <cstdlib>

#include "base/stream_flush.h"
#include "output/output_file.h"
#include "output/table_writer.h"
#include "reading/level_source_default.h"
#include "reading/patch_reader.h"

namespace {

constexpr const char* kUsage =
    "Usage: %s <patch.json> <label> [output.asm]\n"
    "\n"
    "Turns a mellowDeck patch into a table for the sound device: a count, then that\n"
    "many parameter and value pairs. Hand the label to playPatch.\n";

ExitStatus writeToStandardOutput(const char* label, const char* patchPath,
                                 const PatchValues& values, int pairCount) {
  writeTable(stdout, label, patchPath, values, pairCount);
  if (!flushedCleanly(stdout)) {
    std::fputs("Tarnvox: cannot write standard output\n", stderr);
    return kExitFailure;
  }
  return kExitSuccess;
}

// Why an output was not written, after "Tarnvox: cannot write <output>".
const char* whyNotWritten(OutputOutcome outcome) {
  switch (outcome) {
    case OutputOutcome::Written:
    case OutputOutcome::Failed:
    case OutputOutcome::Changed:  // only for a patch laid out anew
    case OutputOutcome::Mixed:
      return "";
    case OutputOutcome::IsThePatch:
      return ": it is the patch being converted";
    case OutputOutcome::HoldsJson:
      return ": it holds JSON, so it may be a patch";
    case OutputOutcome::Emptied:
      return ", and its old bytes could not be put back: it was emptied and dated 1970";
    case OutputOutcome::Removed:
      return ", and its old bytes could not be put back: it was emptied and removed";
  }
  return "";
}

// The table is put together in memory before the output is touched: a
// write in place must know its length to reserve it, and a replacement
// that cannot be put in place is written in place from the same bytes.
ExitStatus writeToFile(const char* outputPath, const char* label, const char* patchPath,
                       const struct stat* patchStatus, const PatchValues& values, int pairCount) {
  char* table = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&table, &size);
  OutputOutcome outcome = OutputOutcome::Failed;
  if (memory != nullptr) {
    writeTable(memory, label, patchPath, values, pairCount);
    const bool made = flushedCleanly(memory);
    if (std::fclose(memory) == 0 && made) {
      outcome = writeOutput(outputPath, table, size, patchStatus);
    }
  }
  std::free(table);
  if (outcome != OutputOutcome::Written) {
    std::fprintf(stderr, "Tarnvox: cannot write %s%s\n", outputPath, whyNotWritten(outcome));
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

PatchVerdict acceptPatch(std::FILE* patch, const char* patchPath, PatchValues& values,
                         std::FILE* messages) {
  const long long unknownFields = readPatch(patch, patchPath, values, messages);
  if (std::ferror(patch) != 0) {
    std::fprintf(messages, "Tarnvox: cannot read %s\n", patchPath);
    return PatchVerdict::Unreadable;
  }
  if (unknownFields != 0) {
    std::fprintf(messages, "Tarnvox: %lld unknown field%s, so nothing was written.\n",
                 unknownFields, unknownFields == 1 ? "" : "s");
    return PatchVerdict::Refused;
  }
  applyLevelSourceDefault(values);
  return PatchVerdict::Accepted;
}

ExitStatus runTarnvox(int argc, const char* const* argv) {
  if (argc < 3) {
    // argv[0] may be missing when the program is started with no arguments
    // at all; printing a null pointer is undefined.
    std::fprintf(stderr, kUsage, argc > 0 && argv[0] != nullptr ? argv[0] : "tarnvox");
    return kExitUsage;
  }
  const char* patchPath = argv[1];
  const char* label = argv[2];

  std::FILE* patch = std::fopen(patchPath, "r");
  if (patch == nullptr) {
    std::fprintf(stderr, "Tarnvox: cannot read %s\n", patchPath);
    return kExitFailure;
  }
  PatchValues values;
  const PatchVerdict verdict = acceptPatch(patch, patchPath, values, stderr);
  // Which file the patch is, so that no name of it is taken for the output.
  struct stat patchStatus {};
  const bool patchKnown = fstat(fileno(patch), &patchStatus) == 0;
  std::fclose(patch);
  switch (verdict) {
    case PatchVerdict::Accepted:
      break;
    case PatchVerdict::Refused:
    case PatchVerdict::Unreadable:
      return kExitFailure;
  }

  const int pairCount = countSetRows(values);
  if (argc == 3) {
    return writeToStandardOutput(label, patchPath, values, pairCount);
  }
  return writeToFile(argv[3], label, patchPath, patchKnown ? &patchStatus : nullptr, values,
                     pairCount);
}
