// The classes of the checker's reports. Each has a name that stays the same
// from one version to the next, printed after a report as "[-Wname]" and
// taken by the switches that silence a class or let it pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class Severity : std::uint8_t { Error, Warning, Note };

enum class Rule : std::uint8_t {
  UnknownField,
  Label,
  Pairless,
  NotObject,
  Empty,
  NotJson,
  LenientJson,
  NotANumber,
  Unseen,
  UnseenUnknown,
  CutShort,
  Nested,
  Duplicate,
  NonFinite,
  Range,
  Typo,
  LevelSource,
};

struct RuleRow {
  Rule rule;
  std::string_view name;
  Severity severity;
  // Whether a switch may silence it or let it pass. Not a field that makes
  // the converter refuse the whole patch: the build would only fail later,
  // at the conversion, and further from the patch.
  bool mayPass;
  // Whether layout alone may give it, so that --fix mends it: a patch laid
  // out anew gives none of these, unless a key holds what the converter
  // cannot read or a number is too long for its line (see layoutCanMend).
  bool byLayout;
  std::string_view summary;  // for --help, after the name
};

inline constexpr std::size_t kRuleCount = 17;

// In the order of --help and the manual page: errors, warnings, notes.
// clang-format off
inline constexpr std::array<RuleRow, kRuleCount> kRules{{
    {Rule::UnknownField,  "unknown-field",  Severity::Error,   false, false, "a field that the converter refuses"},
    {Rule::Label,         "label",          Severity::Error,   true,  false, "with --label, a label that the assembler refuses"},
    {Rule::Pairless,      "pairless",       Severity::Warning, true,  true,  "a patch in which the converter finds no pair"},
    {Rule::NotObject,     "not-object",     Severity::Warning, true,  false, "JSON that is no object"},
    {Rule::Empty,         "empty",          Severity::Warning, true,  false, "a patch that is empty or holds only white space"},
    {Rule::NotJson,       "not-json",       Severity::Warning, true,  false, "text that is not JSON"},
    {Rule::LenientJson,   "lenient-json",   Severity::Warning, true,  false, "a comment or trailing comma in otherwise valid JSON"},
    {Rule::NotANumber,    "not-a-number",   Severity::Warning, true,  false, "a parameter whose value is not a number"},
    {Rule::Unseen,        "unseen",         Severity::Warning, true,  true,  "a parameter's number that the converter does not see"},
    {Rule::UnseenUnknown, "unseen-unknown", Severity::Warning, true,  true,  "an unknown field that the converter does not see"},
    {Rule::CutShort,      "cut-short",      Severity::Warning, true,  true,  "a number that the converter reads cut short"},
    {Rule::Nested,        "nested",         Severity::Warning, true,  true,  "a number taken from inside a nested value"},
    {Rule::Duplicate,     "duplicate",      Severity::Warning, true,  false, "a key that comes again"},
    {Rule::NonFinite,     "non-finite",     Severity::Warning, true,  false, "a NaN or an infinity, which no law scales"},
    {Rule::Range,         "range",          Severity::Warning, true,  false, "a number saturated to another byte than it means"},
    {Rule::Typo,          "typo",           Severity::Warning, true,  false, "a likely typo in a key the converter passes over"},
    {Rule::LevelSource,   "level-source",   Severity::Note,    true,  false, "the level source that the converter supplies"},
}};
// clang-format on

namespace rules_detail {

constexpr bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// Lower-case words joined by single dashes, so that "-Wno-" and
// "-Wno-error=" before a name cannot be read another way: no name starts
// with "no-" or "error".
constexpr bool isWellFormedName(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.back() == '-' || name.substr(0, 3) == "no-" ||
      name.substr(0, 5) == "error") {
    return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!isNameChar(name[i]) || (name[i] == '-' && name[i + 1] == '-')) {
      return false;
    }
  }
  return true;
}

constexpr bool rulesAreWellFormed() {
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const RuleRow& row = kRules[i];
    // Every row stands at its rule's place, so that a rule finds its row.
    if (static_cast<std::size_t>(row.rule) != i || !isWellFormedName(row.name) ||
        row.summary.empty()) {
      return false;
    }
    // A warning or a note that no switch could silence would be a fault:
    // only an error may stand beyond the switches.
    if (!row.mayPass && row.severity != Severity::Error) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (kRules[j].name == row.name || kRules[j].severity > row.severity) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace rules_detail

static_assert(rules_detail::rulesAreWellFormed(),
              "each rule at its own place, with a name of its own made of lower-case words and "
              "single dashes, in the order errors, warnings, notes; only errors beyond the "
              "switches");
static_assert(!kRules[static_cast<std::size_t>(Rule::UnknownField)].mayPass,
              "the converter refuses a patch with an unknown field: no switch may hide that");

constexpr const RuleRow& ruleRow(Rule rule) { return kRules[static_cast<std::size_t>(rule)]; }

// What the switches made of each rule, by its place in kRules.
struct RuleSettings {
  std::array<bool, kRuleCount> silenced{};
  std::array<bool, kRuleCount> passing{};  // reported, but not failing the check

  [[nodiscard]] bool isSilenced(Rule rule) const {
    return silenced[static_cast<std::size_t>(rule)];
  }
  [[nodiscard]] bool fails(Rule rule, Severity severity) const {
    return severity != Severity::Note && !passing[static_cast<std::size_t>(rule)];
  }
};

// Whether `argument` is one of the switches -WNAME, -Wno-NAME, -Werror=NAME
// and -Wno-error=NAME.
bool isRuleSwitch(std::string_view argument);

// Reads a switch that isRuleSwitch took into `settings`, later switches
// overriding earlier ones; or writes to standard error why it cannot be
// taken, with a near name, and returns false.
bool readRuleSwitch(std::string_view argument, RuleSettings& settings);
