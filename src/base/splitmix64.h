// splitmix64, a small generator of well-spread 64-bit numbers: the name hash
// draws its trial multipliers from it, the output file its replacement names.
#pragma once

#include <cstdint>

// Advances `state` and gives the next number of its sequence.
constexpr std::uint64_t splitmix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15U;
  std::uint64_t z = state;
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9U;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBU;
  return z ^ (z >> 31U);
}
