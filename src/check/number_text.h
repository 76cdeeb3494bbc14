// Numbers as the checker's reports and listing write them.
#pragma once

#include <cstddef>
#include <string>

// A number the converter read, in as few significant digits as read back as
// the same number, and at least the six of "%g": a number just past a bound
// must not show as the bound itself, as 20000.001 would in "%g". NaN never
// reads back as itself and ends as "nan" in the last form tried.
std::string formatNumber(double number);

// `number` in as few significant digits as read back as it, and at least
// `fewestDigits`.
std::string shortestDecimal(double number, int fewestDigits);

// Appends `number` in decimal to `out`, with no string of its own made.
void appendNumber(std::string& out, std::size_t number);
