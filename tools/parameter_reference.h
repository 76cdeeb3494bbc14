// What documents the parameters, worked out from the table and the laws
// themselves: the figures of each row, the parameter list of
// tarnvox-patch(5), the README's table and the figure's data. The tool
// tarnvox_reference prints them; the tests read the same figures.
#pragma once

#include <cstdint>
#include <string>

#include "params/mapping_table.h"

enum class Markup : std::uint8_t { Roff, Markdown };

// The smallest number that `row` turns into `byte` or more, found on the
// binary64 numbers themselves with scaleValue. `byte` is 1 to 255; every law
// but Flag's rises with the number, so that number is where the byte starts.
double smallestGiving(const MappingRow& row, int byte);

// A row's figures as the documentation writes them: where the byte is 0 and
// where 255, and how far apart the numbers of two neighbouring bytes lie.
struct RowFigures {
  std::string zeroAt;
  std::string fullAt;
  std::string step;
};

RowFigures figuresOf(const MappingRow& row, Markup markup);

// The first row whose documented ends do not give 0 and 255 (0 and 1 in a
// Flag row), or nullptr: a table or law edit that breaks the documentation
// stops its generation.
const MappingRow* rowWithWrongEnds();

std::string roffList();
std::string markdownTable();

// The steps of each law on a row that shows it well, as gnuplot draws them
// with "steps": a point where each byte starts, and the panel's two ends.
std::string plotData();

// The comments as a table writes them, for doc/regenerate to put into the
// tables that the tests and the examples show: first "mark" and what follows
// the comment of a row given by default, then each row's code and comment,
// "0x42 cutoff, in hertz".
std::string commentList();
