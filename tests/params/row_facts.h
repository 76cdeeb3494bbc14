// What each row of the table is, written out by hand from the device's
// documentation rather than taken from the table: its name and code, in
// table order, and one number inside its range with the byte it gives. The
// bytes were worked out with 60-digit decimal arithmetic; none lies within
// 0.01 of a half, so the binary64 rounding cannot change them, and none is 0
// or 255, so a wrong law or a wrong bound shows.
#pragma once

#include <array>
#include <cstdint>

#include "params/mapping_table.h"

struct RowFact {
  const char* name;
  std::uint8_t code;
  double inside;   // a number inside the row's range
  int insideByte;  // the byte it gives
};

// One line for each row of mappings, in its order. A row taken out of the
// table leaves a line too many here, which does not build.
// clang-format off
inline constexpr std::array<RowFact, kMappingCount> kRowFacts{{
    {"osc0_waveform", 0x00, 7.6, 8},  // 7.600000
    {"osc0_gain", 0x01, 1.3, 83},  // 82.875000
    {"osc0_dutyCycle", 0x02, 0.3, 71},  // 70.833333
    {"osc0_detune", 0x03, 250, 155},  // 154.666667
    {"osc0_octave", 0x04, -3.3, 125},  // 124.700000
    {"osc0_active", 0x05, 0.001, 1},  // 1.000000
    {"osc0_modRouting0", 0x06, 3.2, 3},  // 3.200000
    {"osc0_modDepth0", 0x07, -0.1, 102},  // 102.400000
    {"osc0_modRouting1", 0x08, 11.7, 12},  // 11.700000
    {"osc0_modDepth1", 0x09, -333, 92},  // 92.480000
    {"osc0_modRouting2", 0x0A, 200.2, 200},  // 200.200000
    {"osc0_modDepth2", 0x0B, 1.7, 182},  // 182.400000
    {"osc1_waveform", 0x10, 1.9, 2},  // 1.900000
    {"osc1_gain", 0x11, 3.1, 198},  // 197.625000
    {"osc1_dutyCycle", 0x12, 0.81, 215},  // 215.333333
    {"osc1_detune", 0x13, -1000, 21},  // 21.333333
    {"osc1_octave", 0x14, 41.6, 170},  // 169.600000
    {"osc1_active", 0x15, -7, 1},  // 1.000000
    {"osc1_modRouting0", 0x16, 99.4, 99},  // 99.400000
    {"osc1_modDepth0", 0x17, 0.37, 223},  // 222.720000
    {"osc1_modRouting1", 0x18, 54.3, 54},  // 54.300000
    {"osc1_modDepth1", 0x19, 90, 138},  // 137.600000
    {"osc1_modRouting2", 0x1A, 128.8, 129},  // 128.800000
    {"osc1_modDepth2", 0x1B, -2.9, 35},  // 35.200000
    {"ampEnv_attack", 0x20, 0.3, 70},  // 69.834626
    {"ampEnv_decay", 0x21, 1.7, 166},  // 166.239661
    {"ampEnv_sustain", 0x22, 0.61, 156},  // 155.550000
    {"ampEnv_release", 0x23, 2.9, 217},  // 217.124676
    {"modEnv_attack", 0x30, 0.06, 31},  // 31.230994
    {"modEnv_decay", 0x31, 3.3, 232},  // 231.615252
    {"modEnv_sustain", 0x32, 0.27, 69},  // 68.850000
    {"modEnv_release", 0x33, 0.9, 121},  // 120.957121
    {"filter_active", 0x40, 0.3, 1},  // 1.000000
    {"filter_type", 0x41, 2.2, 2},  // 2.200000
    {"filter_cutoff", 0x42, 5000, 204},  // 203.824901
    {"filter_resonance", 0x43, 0.4, 103},  // 103.030303
    {"filter_modRouting", 0x44, 17.3, 17},  // 17.300000
    {"filter_modDepth", 0x45, 2600, 170},  // 169.600000
    {"filter_resModRouting", 0x46, 63.6, 64},  // 63.600000
    {"filter_resModDepth", 0x47, -0.45, 70},  // 69.818182
    {"lfo0_active", 0x60, 2, 1},  // 1.000000
    {"lfo0_waveform", 0x61, 4.4, 4},  // 4.400000
    {"lfo0_rate", 0x62, 0.3, 76},  // 76.258261
    {"lfo0_mode", 0x63, 1.2, 1},  // 1.200000
    {"lfo1_active", 0x70, 1e-300, 1},  // 1.000000
    {"lfo1_waveform", 0x71, 3.7, 4},  // 3.700000
    {"lfo1_rate", 0x72, 7, 210},  // 210.318998
    {"lfo1_mode", 0x73, 0.8, 1},  // 0.800000
    {"voice_levelSource", 0x50, 2.3, 2},  // 2.300000
    {"voice_gate", 0x51, 0.7, 1},  // 0.700000
}};
// clang-format on

// A row added to the table leaves the last line here empty.
static_assert(kRowFacts.back().name != nullptr,
              "mappings has a row that tests/params/row_facts.h does not: add its line there, "
              "with a number inside its range and the byte worked out by hand (CONTRIBUTING.md, "
              "\"Adding or changing a parameter\")");
