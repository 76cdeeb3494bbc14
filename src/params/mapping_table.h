// The built-in table of the device's parameters: which patch fields are
// known, how each number is scaled, and the order of the output lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/line_format.h"
#include "params/scaling.h"

struct MappingRow {
  std::string_view name;  // patch field name, compared byte for byte
  std::uint8_t code;      // device parameter code
  ScaleKind kind;
  double low;                // read by Linear and Logarithmic only, 0 elsewhere
  double high;               // read by Linear, SquareRoot, Logarithmic and Bipolar only
  std::string_view comment;  // written after "; " on the output line
};

// Raised with every row added; CONTRIBUTING.md, "Adding or changing a
// parameter", says what else follows a new row.
inline constexpr std::size_t kMappingCount = 50;

// Row order is output order. The two voice rows stand last, out of code
// order, so their lines come last in every table.
// clang-format off
inline constexpr std::array<MappingRow, kMappingCount> mappings{{
    {"osc0_waveform",        0x00, ScaleKind::Direct,      0.0,  0.0,     "oscillator 0, waveform"},
    {"osc0_gain",            0x01, ScaleKind::Linear,      0.0,  4.0,     "gain"},
    {"osc0_dutyCycle",       0x02, ScaleKind::Linear,      0.05, 0.95,    "duty"},
    {"osc0_detune",          0x03, ScaleKind::Bipolar,     0.0,  1200.0,  "detune, in cents"},
    {"osc0_octave",          0x04, ScaleKind::Offset,      0.0,  0.0,     "octave"},
    {"osc0_active",          0x05, ScaleKind::Flag,        0.0,  0.0,     "on"},
    {"osc0_modRouting0",     0x06, ScaleKind::Direct,      0.0,  0.0,     "what moves its width"},
    {"osc0_modDepth0",       0x07, ScaleKind::Bipolar,     0.0,  0.5,     "and how far"},
    {"osc0_modRouting1",     0x08, ScaleKind::Direct,      0.0,  0.0,     "what moves its pitch"},
    {"osc0_modDepth1",       0x09, ScaleKind::Bipolar,     0.0,  1200.0,  "and how far"},
    {"osc0_modRouting2",     0x0A, ScaleKind::Direct,      0.0,  0.0,     "what moves its gain"},
    {"osc0_modDepth2",       0x0B, ScaleKind::Bipolar,     0.0,  4.0,     "and how far"},
    {"osc1_waveform",        0x10, ScaleKind::Direct,      0.0,  0.0,     "oscillator 1, waveform"},
    {"osc1_gain",            0x11, ScaleKind::Linear,      0.0,  4.0,     "gain"},
    {"osc1_dutyCycle",       0x12, ScaleKind::Linear,      0.05, 0.95,    "duty"},
    {"osc1_detune",          0x13, ScaleKind::Bipolar,     0.0,  1200.0,  "detune, in cents"},
    {"osc1_octave",          0x14, ScaleKind::Offset,      0.0,  0.0,     "octave"},
    {"osc1_active",          0x15, ScaleKind::Flag,        0.0,  0.0,     "on"},
    {"osc1_modRouting0",     0x16, ScaleKind::Direct,      0.0,  0.0,     "what moves its width"},
    {"osc1_modDepth0",       0x17, ScaleKind::Bipolar,     0.0,  0.5,     "and how far"},
    {"osc1_modRouting1",     0x18, ScaleKind::Direct,      0.0,  0.0,     "what moves its pitch"},
    {"osc1_modDepth1",       0x19, ScaleKind::Bipolar,     0.0,  1200.0,  "and how far"},
    {"osc1_modRouting2",     0x1A, ScaleKind::Direct,      0.0,  0.0,     "what moves its gain"},
    {"osc1_modDepth2",       0x1B, ScaleKind::Bipolar,     0.0,  4.0,     "and how far"},
    {"ampEnv_attack",        0x20, ScaleKind::SquareRoot,  0.0,  4.0,     "amplitude envelope, attack"},
    {"ampEnv_decay",         0x21, ScaleKind::SquareRoot,  0.0,  4.0,     "decay"},
    {"ampEnv_sustain",       0x22, ScaleKind::Linear,      0.0,  1.0,     "sustain"},
    {"ampEnv_release",       0x23, ScaleKind::SquareRoot,  0.0,  4.0,     "release"},
    {"modEnv_attack",        0x30, ScaleKind::SquareRoot,  0.0,  4.0,     "modulation envelope, attack"},
    {"modEnv_decay",         0x31, ScaleKind::SquareRoot,  0.0,  4.0,     "decay"},
    {"modEnv_sustain",       0x32, ScaleKind::Linear,      0.0,  1.0,     "sustain"},
    {"modEnv_release",       0x33, ScaleKind::SquareRoot,  0.0,  4.0,     "release"},
    {"filter_active",        0x40, ScaleKind::Flag,        0.0,  0.0,     "filter, on"},
    {"filter_type",          0x41, ScaleKind::Direct,      0.0,  0.0,     "type: 0 low, 1 high, 2 band"},
    {"filter_cutoff",        0x42, ScaleKind::Logarithmic, 20.0, 20000.0, "cutoff, in hertz"},
    {"filter_resonance",     0x43, ScaleKind::Linear,      0.0,  0.99,    "resonance"},
    {"filter_modRouting",    0x44, ScaleKind::Direct,      0.0,  0.0,     "what moves the cutoff"},
    {"filter_modDepth",      0x45, ScaleKind::Bipolar,     0.0,  8000.0,  "and how far, in hertz"},
    {"filter_resModRouting", 0x46, ScaleKind::Direct,      0.0,  0.0,     "what moves the resonance"},
    {"filter_resModDepth",   0x47, ScaleKind::Bipolar,     0.0,  0.99,    "and how far"},
    {"lfo0_active",          0x60, ScaleKind::Flag,        0.0,  0.0,     "LFO 0, on"},
    {"lfo0_waveform",        0x61, ScaleKind::Direct,      0.0,  0.0,     "waveform"},
    {"lfo0_rate",            0x62, ScaleKind::Logarithmic, 0.05, 20.0,    "rate, in hertz"},
    {"lfo0_mode",            0x63, ScaleKind::Direct,      0.0,  0.0,     "0 free, 1 starts with a voice"},
    {"lfo1_active",          0x70, ScaleKind::Flag,        0.0,  0.0,     "LFO 1, on"},
    {"lfo1_waveform",        0x71, ScaleKind::Direct,      0.0,  0.0,     "waveform"},
    {"lfo1_rate",            0x72, ScaleKind::Logarithmic, 0.05, 20.0,    "rate, in hertz"},
    {"lfo1_mode",            0x73, ScaleKind::Direct,      0.0,  0.0,     "0 free, 1 starts with a voice"},
    {"voice_levelSource",    0x50, ScaleKind::Direct,      0.0,  0.0,     "what shapes the level"},
    {"voice_gate",           0x51, ScaleKind::Direct,      0.0,  0.0,     "0 gated, 1 triggered"},
}};
// clang-format on

// The position of the first row whose name equals `key`, or none.
std::optional<std::size_t> findMappingByName(std::string_view key);

// The position of the first row whose code equals `code`, or none.
std::optional<std::size_t> findMappingByCode(std::uint8_t code);

// Compile-time checks of the table, so that a wrong edit does not build.
namespace mapping_invariants {

constexpr bool namesAreUnique() {
  for (std::size_t i = 0; i < kMappingCount; ++i) {
    for (std::size_t j = i + 1; j < kMappingCount; ++j) {
      if (mappings[i].name == mappings[j].name) {
        return false;
      }
    }
  }
  return true;
}

constexpr bool codesAreUnique() {
  for (std::size_t i = 0; i < kMappingCount; ++i) {
    for (std::size_t j = i + 1; j < kMappingCount; ++j) {
      if (mappings[i].code == mappings[j].code) {
        return false;
      }
    }
  }
  return true;
}

// No finite number may divide by zero or take the logarithm of zero, and
// a bound that its law never reads stays 0 so that it cannot mislead.
constexpr bool boundsFitTheirLaw(const MappingRow& row) {
  switch (row.kind) {
    case ScaleKind::Direct:
    case ScaleKind::Flag:
    case ScaleKind::Offset:
      return row.low == 0.0 && row.high == 0.0;
    case ScaleKind::Linear:
      return row.high > row.low;
    case ScaleKind::Logarithmic:
      return row.low > 0.0 && row.high > row.low;
    case ScaleKind::SquareRoot:
    case ScaleKind::Bipolar:
      return row.low == 0.0 && row.high > 0.0;
  }
  return false;
}

constexpr bool boundsAreSound() {
  for (const MappingRow& row : mappings) {
    // cppcheck-suppress useStlAlgorithm ; std::all_of is not constexpr in C++17
    if (!boundsFitTheirLaw(row)) {
      return false;
    }
  }
  return true;
}

constexpr bool namesAreScannable() {
  // A key is at most kMaxKeyChars characters and never holds a quote.
  for (const MappingRow& row : mappings) {
    const bool quoted = row.name.find('"') != std::string_view::npos;
    // cppcheck-suppress useStlAlgorithm ; std::all_of is not constexpr in C++17
    if (row.name.empty() || row.name.size() > kMaxKeyChars || quoted) {
      return false;
    }
  }
  return true;
}

}  // namespace mapping_invariants

static_assert(!mappings.back().name.empty(), "kMappingCount counts more rows than mappings holds");
static_assert(mapping_invariants::namesAreUnique(), "two rows share a name");
static_assert(mapping_invariants::codesAreUnique(), "two rows share a code");
static_assert(mapping_invariants::boundsAreSound(), "a row's bounds do not fit its scaling law");
static_assert(mapping_invariants::namesAreScannable(),
              "a name cannot be read back from a patch line");
