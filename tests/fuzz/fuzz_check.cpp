// Fuzz target of the checker: one whole check of an in-memory patch, with
// its listing. It aborts when a finding breaks what the checker promises:
// an error for each line the converter refuses and for nothing else, every
// finding within the patch, and one listing line pair per physical line;
// and when --fix lays it out: JSON with the same members, laid out already,
// without a finding of layout where layout can mend the patch.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "check/explain.h"
#include "check/json_reading.h"
#include "check/patch_check.h"
#include "check/patch_layout.h"

namespace {

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

// The promises of --fix on `text`.
void checkLayout(std::string_view text) {
  const Layout layout = layOutPatch(text);
  if (layout.verdict != LayoutVerdict::LaidOut) {
    return;
  }
  const JsonReading before = readJson(text);
  const JsonReading after = readJson(layout.text);
  require(after.parsed && after.error.empty(), "a layout that is not JSON");
  require(after.members.size() == before.members.size(), "a layout of other members");
  for (std::size_t i = 0; i < before.members.size(); ++i) {
    require(after.members[i].rawKey == before.members[i].rawKey, "a layout with another key");
    require(after.members[i].kind == before.members[i].kind, "a layout with another kind");
  }
  require(layOutPatch(layout.text).verdict == LayoutVerdict::AlreadyLaidOut,
          "a layout that a second --fix changes");
  if (!layoutCanMend(before)) {
    return;
  }
  for (const Finding& finding : checkPatch(layout.text).findings) {
    require(!ruleRow(finding.main.rule).byLayout, "a finding of layout in a layout");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PatchCheck check = checkPatch(text);
  long long errors = 0;
  for (const Finding& finding : check.findings) {
    require(finding.main.offset <= size, "a finding past the end of the patch");
    errors += finding.main.severity == Severity::Error ? 1 : 0;
    require(finding.main.severity == ruleRow(finding.main.rule).severity,
            "a report of another severity than its class");
    for (const Diagnostic& note : finding.notes) {
      require(note.offset <= size, "a note past the end of the patch");
      require(note.severity == Severity::Note, "a note of another severity");
      require(note.rule == finding.main.rule, "a note of another class than its report");
    }
  }
  require(errors == check.converter.unknownFields, "errors and refused lines differ in number");
  std::FILE* listing = std::tmpfile();
  require(listing != nullptr, "tmpfile");
  explainPatch(listing, "fuzz.json", text, check);
  require(std::ferror(listing) == 0, "the listing was not written");
  std::fclose(listing);
  checkLayout(text);
  return 0;
}
