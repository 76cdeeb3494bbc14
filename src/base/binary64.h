// Binary64 arithmetic that rounds once per operation on every processor,
// for the scaling laws and the reader's decimals, whose results next to a
// half depend on each rounding.
//
// Most processors compute a double in a double. The x87 unit, which i386
// builds (and x86 builds with -mfpmath=387) compute doubles with, does
// not: it keeps 64 bits of mantissa and a wider exponent in its registers,
// rounds there, and rounds again when the value is stored, so that a
// quotient or a sum can land one step away from binary64's. Here each
// operation runs with the unit's precision control at 53 bits, which gives
// the binary64 mantissa, and its operands and result pass through memory as
// doubles, which gives the binary64 exponent range. What stays is a result
// below 2^-1022, which the unit rounds to 53 bits before the store rounds it
// to fewer: only a law's division can give one (the reader's quotients are
// 1e-22 or more), and every law turns a quotient that small into the same
// byte, however it rounds.
// CONTRIBUTING says why this way was chosen.
#pragma once

#include <cmath>
#include <cstdint>

namespace binary64 {

#if (defined(__i386__) || defined(__x86_64__)) && !defined(__SSE2_MATH__)

// The x87 control word's precision field, and its value for 53 bits.
inline constexpr std::uint16_t kPrecisionField = 0x0300U;
inline constexpr std::uint16_t kDoublePrecision = 0x0200U;

// The precision at 53 bits while it lives, and the caller's own after it.
class DoublePrecision {
 public:
  DoublePrecision() {
    __asm__ volatile("fnstcw %0" : "=m"(saved_));
    const auto narrowed =
        static_cast<std::uint16_t>((saved_ & ~kPrecisionField) | kDoublePrecision);
    __asm__ volatile("fldcw %0" : : "m"(narrowed) : "memory");
  }
  ~DoublePrecision() { __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory"); }
  DoublePrecision(const DoublePrecision&) = delete;
  DoublePrecision& operator=(const DoublePrecision&) = delete;
  DoublePrecision(DoublePrecision&&) = delete;
  DoublePrecision& operator=(DoublePrecision&&) = delete;

 private:
  std::uint16_t saved_ = 0;
};

// Makes `number` a double in memory: the store rounds it to the binary64
// exponent range, and what is computed from it is computed after this.
inline void inMemory(double& number) { __asm__ volatile("" : "+m"(number)); }

template <typename Operation, typename... Operands>
double roundedOnce(Operation operation, Operands... operands) {
  const DoublePrecision precision;
  (inMemory(operands), ...);
  double result = operation(operands...);
  inMemory(result);
  return result;
}

#else

template <typename Operation, typename... Operands>
double roundedOnce(Operation operation, Operands... operands) {
  return operation(operands...);
}

#endif

inline double add(double a, double b) {
  return roundedOnce([](double x, double y) { return x + y; }, a, b);
}

inline double subtract(double a, double b) {
  return roundedOnce([](double x, double y) { return x - y; }, a, b);
}

inline double multiply(double a, double b) {
  return roundedOnce([](double x, double y) { return x * y; }, a, b);
}

inline double divide(double a, double b) {
  return roundedOnce([](double x, double y) { return x / y; }, a, b);
}

inline double squareRoot(double a) {
  return roundedOnce([](double x) { return std::sqrt(x); }, a);
}

// The x87 unit's logarithm returns more than a double's precision; passed
// through memory its result is libm's logarithm rounded once to a double.
inline double logarithm(double a) {
  return roundedOnce([](double x) { return std::log(x); }, a);
}

}  // namespace binary64
