#include "check/check_run.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/gathered_output.h"
#include "base/stream_flush.h"
#include "check/edit_distance.h"
#include "check/explain.h"
#include "check/number_text.h"
#include "check/patch_check.h"
#include "check/patch_layout.h"
#include "output/output_file.h"

#ifndef TARNVOX_VERSION
#error "the build names the version in TARNVOX_VERSION"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: tarnvox-check [options] <patch.json>...\n"
    "       tarnvox-check --fix [--stdout] [options] <patch.json>...\n"
    "\n"
    "Checks mellowDeck patches against what the converter, tarnvox, reads in them.\n"
    "Each patch is read twice: line by line, by the converter's own reader, and as\n"
    "JSON. Every place where the two readings disagree is reported.\n"
    "\n"
    "Options:\n"
    "  --label NAME, --label=NAME\n"
    "                also check that NAME is a label the device's assembler\n"
    "                takes: a letter or an underscore, then only letters, digits\n"
    "                and underscores\n"
    "  --explain     list every line of each patch on standard output, with what\n"
    "                the converter makes of it: its pair and the table line it\n"
    "                gives, or why it gives nothing; implies --verbose\n"
    "  -v, --verbose also report the notes that stand alone, such as the level\n"
    "                source the converter supplies, and the line of counts;\n"
    "                with --fix, also which patches it laid out anew\n"
    "  --fix         lay out each patch in place so that the converter reads what\n"
    "                its JSON means: the root object's members one a line, each\n"
    "                nested value whole on its member's line, keys and values\n"
    "                byte for byte, UTF-8 with LF line ends; then check it. A\n"
    "                patch that the converter reads as JSON does already, text\n"
    "                that is not JSON and a root that is no object are left as\n"
    "                they are\n"
    "  --stdout      with --fix, write each patch laid out, one after another, to\n"
    "                standard output, and leave the patches as they are\n"
    "  -Wno-NAME     do not report the class NAME\n"
    "  -Wno-error=NAME\n"
    "                report the class NAME, but let it pass: it does not fail\n"
    "                the check\n"
    "  -WNAME, -Werror=NAME\n"
    "                undo an earlier -Wno-NAME, or both switches; the last\n"
    "                switch for a class counts\n"
    "  --help        show this text and exit\n"
    "  --version     show the version and exit\n"
    "  --            end the options: every later argument is a patch\n"
    "\n"
    "A patch named - is read from standard input and called <stdin> in reports;\n"
    "with --fix it goes to standard output laid out.\n"
    "\n"
    "Reports go to standard error, one line each, as compilers write them:\n"
    "  PATCH:LINE:COLUMN: error|warning|note: TEXT [-WNAME]\n"
    "with lines counted by newline from 1 and columns as GNU tools count them:\n"
    "display columns from 1, a tab reaching the next multiple of 8, a wide\n"
    "character such as a CJK one taking two, a byte order mark none. A label\n"
    "that the assembler refuses is reported at line 1 of the first patch, with\n"
    "the class -Wlabel. Without --verbose, a patch without an error or a\n"
    "warning gives no output; with it, the report ends in one line with the\n"
    "counts when anything was found:\n"
    "  tarnvox-check: N errors, N warnings, N notes\n"
    "\n"
    "  error    a field that the converter does not know, so that it refuses the\n"
    "           patch; or, with --label, a label that the assembler refuses\n"
    "  warning  a place where the converter reads the patch otherwise than JSON\n"
    "           does: a parameter whose value is not a number, a number that it\n"
    "           does not see or takes from inside a nested value, a key that\n"
    "           comes again, a NaN or an infinity, a value outside its\n"
    "           parameter's range that the saturation gives another byte, a\n"
    "           likely typo in a key, a patch that gives no pair at all, or text\n"
    "           that is not JSON\n"
    "  note     what the converter adds on its own, such as the level source of\n"
    "           an older patch, or where an earlier key stood\n"
    "\n"
    "The classes, by the NAME after each report:\n";

constexpr const char* kHelpEnd =
    "\n"
    "Exit status: 0 when nothing but notes, and reports that -Wno-error lets\n"
    "pass, was found; 1 for any other error or warning; 2 for a usage error or a\n"
    "patch that cannot be read or, with --fix, written.\n";

// Follows a more exact message that parseArguments has already written.
constexpr const char* kTryHelp = "Try 'tarnvox-check --help'.\n";

struct Options {
  const char* label = nullptr;
  bool explain = false;
  RuleSettings rules;
  // Notes that stand alone and the line of counts are written only so: a
  // clean build log stays silent, as a compiler's does.
  bool verbose = false;
  bool fix = false;
  bool fixToStandardOutput = false;  // --stdout
  std::vector<const char*> patches;
};

struct Counts {
  long long errors = 0;
  long long warnings = 0;
  long long notes = 0;
  long long failing = 0;  // the errors and warnings that fail the check

  void add(Severity severity, bool fails) {
    failing += fails ? 1 : 0;
    switch (severity) {
      case Severity::Error:
        ++errors;
        return;
      case Severity::Warning:
        ++warnings;
        return;
      case Severity::Note:
        ++notes;
        return;
    }
  }
};

// What the arguments ask for; Run alone goes on to the patches, the others end the run at once.
enum class Parse { Run, Help, Version, Usage };

bool isStandardInput(const char* argument) { return std::strcmp(argument, "-") == 0; }

// Whether --fix writes the patch named `argument` to standard output.
bool fixesToStandardOutput(const Options& options, const char* argument) {
  return options.fix && (options.fixToStandardOutput || isStandardInput(argument));
}

// --stdout belongs to --fix, and a listing and a patch cannot share
// standard output.
bool fixOptionsAgree(const Options& options) {
  if (options.fixToStandardOutput && !options.fix) {
    std::fputs("tarnvox-check: --stdout goes with --fix\n", stderr);
    return false;
  }
  const bool patchesToStandardOutput =
      std::any_of(options.patches.begin(), options.patches.end(),
                  [&options](const char* patch) { return fixesToStandardOutput(options, patch); });
  if (options.explain && patchesToStandardOutput) {
    std::fputs(
        "tarnvox-check: --explain and a patch laid out by --fix cannot both go to "
        "standard output\n",
        stderr);
    return false;
  }
  return true;
}

// The options besides the warning switches, -W...: what each does, in
// parseArguments.
enum class Option { Help, Version, Explain, Verbose, Fix, Stdout, Label };

struct OptionRow {
  std::string_view name;
  Option option;
};

constexpr std::array<OptionRow, 8> kOptions{{
    {"--help", Option::Help},
    {"--version", Option::Version},
    {"--explain", Option::Explain},
    {"--verbose", Option::Verbose},
    {"-v", Option::Verbose},
    {"--fix", Option::Fix},
    {"--stdout", Option::Stdout},
    {"--label", Option::Label},
}};

const OptionRow* findOption(std::string_view argument) {
  const auto* const found =
      std::find_if(kOptions.begin(), kOptions.end(),
                   [argument](const OptionRow& row) { return row.name == argument; });
  return found == kOptions.end() ? nullptr : &*found;
}

// The long option that `argument` likely means: the one option it begins,
// or the nearest within two edits, as a slip of the keys or of case gives,
// of a name of three letters or more.
std::optional<std::string_view> nearOption(std::string_view argument) {
  const auto begun = [argument](const OptionRow& row) {
    return row.name.size() > 2 && row.name.substr(0, argument.size()) == argument;
  };
  if (std::count_if(kOptions.begin(), kOptions.end(), begun) == 1) {
    return std::find_if(kOptions.begin(), kOptions.end(), begun)->name;
  }
  if (argument.size() < 5) {
    return std::nullopt;
  }
  std::string lowered(argument);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii);
  return nearestName(lowered, kOptions, [](const OptionRow& row) { return row.name; });
}

void writeUnknownOption(const char* argument) {
  if (const auto near = nearOption(argument)) {
    std::fprintf(stderr, "tarnvox-check: unknown option '%s'; did you mean '%.*s'?\n", argument,
                 static_cast<int>(near->size()), near->data());
    return;
  }
  std::fprintf(stderr, "tarnvox-check: unknown option '%s'\n", argument);
}

Parse parseArguments(int argc, const char* const* argv, Options& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || argument == "-" || argument.substr(0, 1) != "-") {
      options.patches.push_back(argv[i]);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument.substr(0, 8) == "--label=") {
      options.label = argv[i] + 8;
      continue;
    }
    if (isRuleSwitch(argument)) {
      if (!readRuleSwitch(argument, options.rules)) {
        return Parse::Usage;
      }
      continue;
    }
    const OptionRow* row = findOption(argument);
    if (row == nullptr) {
      writeUnknownOption(argv[i]);
      return Parse::Usage;
    }
    switch (row->option) {
      case Option::Help:
        return Parse::Help;
      case Option::Version:
        return Parse::Version;
      case Option::Explain:
        options.explain = true;
        options.verbose = true;
        break;
      case Option::Verbose:
        options.verbose = true;
        break;
      case Option::Fix:
        options.fix = true;
        break;
      case Option::Stdout:
        options.fixToStandardOutput = true;
        break;
      case Option::Label:
        if (i + 1 == argc) {
          std::fputs("tarnvox-check: --label needs a name\n", stderr);
          return Parse::Usage;
        }
        options.label = argv[++i];
        break;
    }
  }
  if (options.patches.empty()) {
    std::fputs("tarnvox-check: no patch named\n", stderr);
    return Parse::Usage;
  }
  // Standard input is read once: named again, it would be checked as empty.
  if (std::count_if(options.patches.begin(), options.patches.end(), isStandardInput) > 1) {
    std::fputs("tarnvox-check: '-' names standard input more than once\n", stderr);
    return Parse::Usage;
  }
  return fixOptionsAgree(options) ? Parse::Run : Parse::Usage;
}

// Compares with ASCII ranges, so the locale has no say and bytes from 0x80 on are refused.
bool isLabelStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isLabelChar(char c) { return isLabelStart(c) || (c >= '0' && c <= '9'); }

// The assembler's label rule, taken narrow: what it takes beyond this is
// not known, and a table it refuses breaks the build later and further
// from the patch.
bool isAssemblerLabel(std::string_view label) {
  // The empty label must be ruled out before label[0] is read.
  if (label.empty() || !isLabelStart(label[0])) {
    return false;
  }
  for (const char c : label) {
    if (!isLabelChar(c)) {
      return false;
    }
  }
  return true;
}

// Has the kernel map the pages of [at, at + size) at once: the read then
// fills them without a fault for each. Faulted one by one as the read
// filled them, the 245 pages of 1 MB of 1e400 a line cost its check
// 0.1 ms of 2.8 (hyperfine, pinned to two cores). A kernel older than 5.14
// refuses, and the pages are faulted as before.
void prefault(char* at, std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t skip = (page - reinterpret_cast<std::uintptr_t>(at) % page) % page;
  if (size >= skip + page) {
    madvise(at + skip, (size - skip) / page * page, MADV_POPULATE_WRITE);
  }
}

// The bytes of a patch, in room that is not cleared before the read fills
// it: std::string's resize cleared each byte first, a million instructions
// for each megabyte read. A NUL follows them, as it does a std::string's.
class PatchBytes {
 public:
  [[nodiscard]] std::string_view view() const { return {bytes_.get(), size_}; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::size_t room() const { return capacity_ - size_; }

  // Room for `capacity` bytes in all, besides the NUL.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_ && bytes_) {
      return;
    }
    // NOLINTNEXTLINE(modernize-avoid-c-arrays): left uncleared
    std::unique_ptr<char[]> moved(new char[capacity + 1]);
    prefault(moved.get(), capacity + 1);
    std::copy(bytes_.get(), bytes_.get() + size_, moved.get());
    bytes_ = std::move(moved);
    capacity_ = capacity;
    bytes_[size_] = '\0';
  }

  // Where `count` more bytes go, after the room grew to take them: to
  // twice what it was at least, so that a stream of unknown length is
  // copied a few times only.
  char* roomFor(std::size_t count) {
    if (count > room()) {
      reserve(std::max(size_ + count, capacity_ * 2));
    }
    return bytes_.get() + size_;
  }

  void added(std::size_t count) {
    size_ += count;
    bytes_[size_] = '\0';
  }

 private:
  std::unique_ptr<char[]> bytes_;  // NOLINT(modernize-avoid-c-arrays)
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The whole of `stream`, or false after a read error. A buffer of 64 KiB,
// cleared when made, cost a typical check a fifth of its instructions
// (callgrind: 131,000 of 706,000); the room grows instead by pieces that
// double, so that only what the patch needs is taken. A regular file's
// size is known, and the room is made that large at once: grown by
// doubling, a 50 MB patch held 100 MB, and 150 MB while it was copied.
bool readAll(std::FILE* stream, PatchBytes& text) {
  struct stat status {};
  if (fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    text.reserve(static_cast<std::size_t>(status.st_size) + 1);
  }
  for (std::size_t piece = 4096;; piece = std::min(piece * 2, std::size_t{1} << 20U)) {
    // What was reserved is filled first, to its end: a file that did not
    // grow is then read whole, and its end found, by the first piece.
    piece = std::max(piece, text.room());
    const std::size_t got = std::fread(text.roomFor(piece), 1, piece, stream);
    text.added(got);
    if (got < piece) {
      return std::ferror(stream) == 0;
    }
  }
}

const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    case Severity::Note:
      return "note";
  }
  return "note";
}

// The reports, gathered and written a block at a time: one fprintf for
// each was 35 % of a run over a 10 MB patch with a finding on every line.
// 64 KiB: gathered a megabyte at a time, the reports took 1.9 of the 10.9 MB
// that the check of 1 MB of minified members, each of them reported, took
// at most.
GatheredOutput& pendingReports() {
  static GatheredOutput reports(stderr, std::size_t{64} << 10U);
  return reports;
}

void writeReports() { pendingReports().flush(); }

// Every report ends here, after its place and a colon: the severity, the
// text, and for all but a note that follows another report, the name of its
// class.
void write(const Diagnostic& diagnostic, bool named, const RuleSettings& rules, Counts& counts) {
  GatheredOutput& out = pendingReports();
  out.put(' ').put(severityName(diagnostic.severity)).put(": ").put(diagnostic.text);
  if (named) {
    out.put(" [-W").put(ruleRow(diagnostic.rule).name).put(']');
  }
  out.put('\n');
  counts.add(diagnostic.severity, rules.fails(diagnostic.rule, diagnostic.severity));
}

void report(const char* path, const LineIndex& lines, const Diagnostic& diagnostic, bool named,
            const RuleSettings& rules, Counts& counts) {
  pendingReports()
      .put(path)
      .put(':')
      .put(lines.lineOf(diagnostic.offset))
      .put(':')
      .put(lines.columnOf(diagnostic.offset))
      .put(':');
  write(diagnostic, named, rules, counts);
}

// What reports call the patch named `argument`.
const char* displayName(const char* argument) {
  return isStandardInput(argument) ? "<stdin>" : argument;
}

// Why --fix could not write a patch, after "cannot write PATCH".
const char* whyNotRewritten(OutputOutcome outcome) {
  switch (outcome) {
    case OutputOutcome::Written:
    case OutputOutcome::Failed:
    // Only a table's: a patch laid out anew is its own output, and is
    // never emptied.
    case OutputOutcome::IsThePatch:
    case OutputOutcome::HoldsJson:
    case OutputOutcome::Emptied:
    case OutputOutcome::Removed:
      return "; it is left as it was";
    case OutputOutcome::Changed:
      return ": it changed since it was read, and is left as it is now; fix it again";
    case OutputOutcome::Mixed:
      return ", and its old bytes could not be put back: it holds its new layout in part and "
             "its old one in the rest";
  }
  return "";
}

// Puts the patch read from `argument`, laid out by --fix, where it goes:
// over the patch, or to standard output, where a patch left as it was goes
// too. Null where it went there, or had nowhere to go; otherwise why it
// could not be written, for after "cannot write PATCH".
const char* putLaidOut(const char* argument, std::string_view patch, const Layout& layout,
                       const struct stat& read, const Options& options) {
  const bool laidOut = layout.verdict == LayoutVerdict::LaidOut;
  if (fixesToStandardOutput(options, argument)) {
    const std::string_view text = laidOut ? std::string_view(layout.text) : patch;
    std::fwrite(text.data(), 1, text.size(), stdout);
    return nullptr;
  }
  if (!laidOut) {
    return nullptr;  // its time stays
  }
  if (!S_ISREG(read.st_mode)) {
    return ": it is no regular file; --stdout writes the patch laid out to standard output";
  }
  const OutputOutcome outcome =
      rewritePatch(argument, layout.text.data(), layout.text.size(), read);
  return outcome == OutputOutcome::Written ? nullptr : whyNotRewritten(outcome);
}

// Reports a finding, and the notes that follow it, unless the switches or
// the lack of --verbose keep it back.
void reportFinding(const char* path, const PatchCheck& check, const Finding& finding,
                   const Options& options, Counts& counts) {
  if (options.rules.isSilenced(finding.main.rule) ||
      (finding.main.severity == Severity::Note && !options.verbose)) {
    return;
  }
  report(path, check.lines, finding.main, true, options.rules, counts);
  for (const Diagnostic& note : finding.notes) {
    report(path, check.lines, note, false, options.rules, counts);
  }
}

// Checks `text`, reporting each finding as soon as it is known.
void checkAndReport(const char* path, std::string_view text, const Options& options,
                    Counts& counts) {
  PatchCheck check;
  checkPatch(text, check,
             [path, &counts, &options](const PatchCheck& checked, const Finding& finding) {
               reportFinding(path, checked, finding, options, counts);
             });
  if (options.explain) {
    explainPatch(stdout, path, text, check);
  }
}

// Why --fix left a patch as it is, where it had a layout to mend; null
// where it had none, or mended it.
const char* whyLeftAlone(LayoutVerdict verdict) {
  switch (verdict) {
    case LayoutVerdict::LaidOut:
    case LayoutVerdict::AlreadyLaidOut:
      return nullptr;
    case LayoutVerdict::NotJson:
      return "it is not JSON; mend what is reported, then --fix lays it out";
    case LayoutVerdict::NotObject:
      return "its root is no object, so it names no parameter";
    case LayoutVerdict::BadUtf16:
      return "it is UTF-16 with a surrogate that pairs with nothing, which UTF-8 cannot hold; "
             "mend that unit, then --fix lays it out";
  }
  return nullptr;
}

// --fix on one patch read as `text`: a patch that the converter reads as
// its JSON means already is left as it is, in whatever layout it has, so
// that a team's own indent stays; one with a finding that layout alone
// gives is laid out and put where it goes, and the result checked. False
// where it could not be written.
bool fixAndReport(const char* argument, std::string_view text, const struct stat& read,
                  const Options& options, Counts& counts) {
  const char* path = displayName(argument);
  const PatchCheck before = checkPatch(text);
  Layout layout;
  layout.verdict = LayoutVerdict::AlreadyLaidOut;
  if (before.mendedByLayout) {
    layout = layOutPatch(text, before.json);
  }
  const bool laidOut = layout.verdict == LayoutVerdict::LaidOut;
  const char* const unwritten = putLaidOut(argument, text, layout, read, options);
  // The patch as it stands, where it stays so, is what the reports tell of.
  if (!laidOut || unwritten != nullptr) {
    for (const Finding& finding : before.findings) {
      reportFinding(path, before, finding, options, counts);
    }
  }
  if (const char* why = whyLeftAlone(layout.verdict)) {
    writeReports();
    std::fprintf(stderr, "tarnvox-check: %s is left as it is: %s\n", path, why);
  }
  if (unwritten != nullptr) {
    writeReports();
    std::fprintf(stderr, "tarnvox-check: cannot write %s%s\n", argument, unwritten);
    return false;
  }
  if (!laidOut) {
    if (options.explain) {
      explainPatch(stdout, path, text, before);
    }
    return true;
  }
  if (options.verbose) {
    writeReports();
    std::fprintf(stderr, "tarnvox-check: %s laid out anew\n", path);
  }
  checkAndReport(path, layout.text, options, counts);
  return true;
}

// Checks one patch, after laying it out with --fix; false when it cannot
// be read, or laid out where it lies.
bool checkOne(const char* argument, const Options& options, Counts& counts) {
  const bool fromStandardInput = isStandardInput(argument);
  const char* path = displayName(argument);
  std::FILE* stream = fromStandardInput ? stdin : std::fopen(argument, "rb");
  PatchBytes bytes;
  struct stat read {};
  const bool wasRead =
      stream != nullptr && fstat(fileno(stream), &read) == 0 && readAll(stream, bytes);
  const int error = errno;
  if (stream != nullptr && !fromStandardInput) {
    std::fclose(stream);
  }
  if (!wasRead) {
    writeReports();
    std::fprintf(stderr, "tarnvox-check: cannot read %s: %s\n", path, std::strerror(error));
    return false;
  }
  if (options.fix) {
    return fixAndReport(argument, bytes.view(), read, options, counts);
  }
  checkAndReport(path, bytes.view(), options, counts);
  return true;
}

void writeHelp() {
  std::fputs(kHelp, stdout);
  for (const RuleRow& row : kRules) {
    std::fprintf(stdout, "  %-15.*s %s: %.*s%s\n", static_cast<int>(row.name.size()),
                 row.name.data(), severityName(row.severity), static_cast<int>(row.summary.size()),
                 row.summary.data(), row.mayPass ? "" : "; never silenced");
  }
  std::fputs(kHelpEnd, stdout);
}

// Adds the s for any count but one: "0 errors", "1 error", "2 errors".
std::string counted(long long count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

CheckStatus runCheck(int argc, const char* const* argv) {
  Options options;
  switch (parseArguments(argc, argv, options)) {
    case Parse::Run:
      break;
    case Parse::Help:
      writeHelp();
      return flushedCleanly(stdout) ? kCheckClean : kCheckUnusable;
    case Parse::Version:
      std::fputs("tarnvox-check " TARNVOX_VERSION "\n", stdout);
      return flushedCleanly(stdout) ? kCheckClean : kCheckUnusable;
    case Parse::Usage:
      std::fputs(kTryHelp, stderr);
      return kCheckUnusable;
  }
  Counts counts;
  if (options.label != nullptr && !isAssemblerLabel(options.label) &&
      !options.rules.isSilenced(Rule::Label)) {
    const Diagnostic label{0, Severity::Error,
                           "the label '" + std::string(options.label) +
                               "' is not one the assembler takes: a label starts with a letter "
                               "or an underscore and holds only letters, digits and underscores",
                           Rule::Label};
    // At the start of the first patch, the one place the label belongs to
    // that an editor can open: a report without a location is not listed.
    pendingReports().put(displayName(options.patches.front())).put(":1:1:");
    write(label, true, options.rules, counts);
  }
  bool allRead = true;
  for (const char* patch : options.patches) {
    allRead = checkOne(patch, options, counts) && allRead;
  }
  writeReports();
  if (options.verbose && counts.errors + counts.warnings + counts.notes != 0) {
    std::fprintf(stderr, "tarnvox-check: %s, %s, %s\n", counted(counts.errors, "error").c_str(),
                 counted(counts.warnings, "warning").c_str(),
                 counted(counts.notes, "note").c_str());
  }
  if (!flushedCleanly(stdout)) {
    std::fputs("tarnvox-check: cannot write standard output\n", stderr);
    std::fflush(stderr);
    return kCheckUnusable;
  }
  std::fflush(stderr);
  if (!allRead) {
    return kCheckUnusable;
  }
  return counts.failing == 0 ? kCheckClean : kCheckFindings;
}
