/*
 * Turns a command-line switch that starts with -W into a change of the rule settings. The
 * argument's prefix selects a form, what follows it must be the exact name of a row in kRules, and
 * the form then sets or clears that rule's flags. Switches read into the same settings add up in
 * order, so a later one can undo an earlier one. A refused switch prints to stderr and leaves the
 * settings untouched.
 */
#include "check/rules.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "check/edit_distance.h"

namespace {

// The switches' forms, the longer of two with the same start first.
enum class Form : std::uint8_t { Report, Silence, Fail, Pass };

struct FormRow {
  Form form;
  std::string_view prefix;
};

constexpr std::array<FormRow, 4> kForms{{
    {Form::Pass, "-Wno-error="},
    {Form::Fail, "-Werror="},
    {Form::Silence, "-Wno-"},
    {Form::Report, "-W"},
}};

// Each form is found first by its prefix: none is hidden by an earlier one
// that it starts with, and the last starts every switch.
constexpr bool formsAreInOrder() {
  for (std::size_t i = 0; i < kForms.size(); ++i) {
    if (kForms[i].prefix.substr(0, 2) != "-W") {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      // With "-W" ahead of "-Wno-", the first two characters of "-Wno-" would equal "-W" and the
      // build would stop: "-Wno-x" would be read as Report for a rule "no-x".
      if (kForms[i].prefix.substr(0, kForms[j].prefix.size()) == kForms[j].prefix) {
        return false;
      }
    }
  }
  return kForms.back().prefix == "-W";
}
static_assert(formsAreInOrder(), "a longer prefix before a shorter one it starts with");

std::optional<Rule> findRule(std::string_view name) {
  const auto* const found = std::find_if(kRules.begin(), kRules.end(),
                                         [name](const RuleRow& row) { return row.name == name; });
  return found == kRules.end() ? std::nullopt : std::optional<Rule>(found->rule);
}

// A name one or two edits away, the nearest and first in table order.
std::optional<std::string_view> nearestRuleName(std::string_view name) {
  return nearestName(name, kRules, [](const RuleRow& row) { return row.name; });
}

// The last form, -W, starts every switch.
const FormRow& formOf(std::string_view argument) {
  // The result is dereferenced unchecked, so the argument must start with "-W", which isRuleSwitch
  // tells.
  return *std::find_if(kForms.begin(), kForms.end(), [argument](const FormRow& row) {
    return argument.substr(0, row.prefix.size()) == row.prefix;
  });
}

}  // namespace

bool isRuleSwitch(std::string_view argument) { return argument.substr(0, 2) == "-W"; }

bool readRuleSwitch(std::string_view argument, RuleSettings& settings) {
  const FormRow& form = formOf(argument);
  const std::string_view name = argument.substr(form.prefix.size());
  const auto rule = findRule(name);
  if (!rule) {
    std::string message = "tarnvox-check: unknown warning name '" + std::string(name) + "' in '" +
                          std::string(argument) + "'";
    if (const auto nearest = nearestRuleName(name)) {
      // The suggestion keeps the form that was typed, so it can be given as it stands.
      message += "; did you mean '" + std::string(form.prefix) + std::string(*nearest) + "'?";
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    return false;
  }
  // The rule's enum value is its index in both silenced and passing.
  const auto place = static_cast<std::size_t>(*rule);
  const bool hides = form.form == Form::Silence || form.form == Form::Pass;
  if (hides && !ruleRow(*rule).mayPass) {
    // The views need not end in a zero byte, so each is printed with its length.
    std::fprintf(stderr,
                 "tarnvox-check: '%.*s' cannot be given: the converter refuses the whole patch "
                 "for what %.*s reports, so it stays an error\n",
                 static_cast<int>(argument.size()), argument.data(), static_cast<int>(name.size()),
                 name.data());
    return false;
  }
  switch (form.form) {
    case Form::Report:
      settings.silenced[place] = false;
      return true;
    case Form::Silence:
      settings.silenced[place] = true;
      return true;
    // Clears both flags, so it undoes an earlier -Wno- as well as an earlier -Wno-error= for the
    // rule.
    case Form::Fail:
      settings.silenced[place] = false;
      settings.passing[place] = false;
      return true;
    // Leaves silenced alone: a rule silenced before stays silenced.
    case Form::Pass:
      settings.passing[place] = true;
      return true;
  }
  return true;
}
