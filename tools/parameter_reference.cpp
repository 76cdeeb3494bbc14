#include "parameter_reference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "output/table_writer.h"
#include "params/scaling.h"

namespace {

std::string_view lawName(ScaleKind kind) {
  switch (kind) {
    case ScaleKind::Direct:
      return "Direct";
    case ScaleKind::Flag:
      return "Flag";
    case ScaleKind::Linear:
      return "Linear";
    case ScaleKind::SquareRoot:
      return "SquareRoot";
    case ScaleKind::Logarithmic:
      return "Logarithmic";
    case ScaleKind::Bipolar:
      return "Bipolar";
    case ScaleKind::Offset:
      return "Offset";
  }
  return "?";
}

// The numbers that a row's law takes to its lowest and its highest byte:
// the law's range (in a Bipolar row the top, +high, reaches 256 before the
// clamp), and 0 and 1 in a Flag row, which has none.
ScaleRange endsOf(const MappingRow& row) {
  return scaleRange(row.kind, row.low, row.high).value_or(ScaleRange{0.0, 1.0});
}

// The number that a row's law, before the rounding, takes to `v`: the
// law solved for x. A byte b starts where v is b - 0.5, since halves round
// away from zero, so the steps follow from it in closed form.
double numberAt(const MappingRow& row, double v) {
  switch (row.kind) {
    case ScaleKind::Direct:
    case ScaleKind::Flag:
      return v;
    case ScaleKind::Linear:
      return row.low + v * (row.high - row.low) / kFullScale;
    case ScaleKind::SquareRoot:
      return row.high * (v / kFullScale) * (v / kFullScale);
    case ScaleKind::Logarithmic:
      return row.low * std::pow(row.high / row.low, v / kFullScale);
    case ScaleKind::Bipolar:
      return (v - kCentre) * row.high / kCentre;
    case ScaleKind::Offset:
      return v - kCentre;
  }
  return 0.0;
}

// How far apart the numbers lie where `byte` - 1 and `byte` start.
double stepTo(const MappingRow& row, int byte) {
  return numberAt(row, byte - 0.5) - numberAt(row, byte - 1.5);
}

// The unit a row's comment names, as in "cutoff, in hertz"; empty if none.
std::string_view unitOf(const MappingRow& row) {
  constexpr std::string_view kIn = ", in ";
  const std::size_t at = row.comment.rfind(kIn);
  return at == std::string_view::npos ? std::string_view{} : row.comment.substr(at + kIn.size());
}

void append(std::string& out, std::string_view text) { out.append(text.data(), text.size()); }

// A number as the documentation shows it, to four significant digits
// without an exponent (20000, not 2e+04), with the unit where there is one.
// The buffer holds any number below 10^40, far beyond the table's bounds.
std::string numberText(double x, std::string_view unit, Markup markup) {
  std::string text;
  if (x < 0.0) {
    append(text, markup == Markup::Roff ? "\\-" : "\xE2\x88\x92");
    x = -x;
  }
  const int places = x > 0.0 ? std::max(0, 3 - static_cast<int>(std::floor(std::log10(x)))) : 0;
  std::array<char, 64> digits{};
  std::snprintf(digits.data(), digits.size(), "%.*f", places, x);
  std::string_view shown = digits.data();
  if (shown.find('.') != std::string_view::npos) {
    shown = shown.substr(0, shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') {
      shown.remove_suffix(1);
    }
  }
  append(text, shown);
  if (!unit.empty()) {
    append(text, " ");
    append(text, unit);
  }
  return text;
}

// The step between the numbers where 254 and 255 start. Every law but
// SquareRoot has that step all along; a SquareRoot row's steps coarsen
// towards the top, so its finest, from 1 to 2, is written too.
std::string stepText(const MappingRow& row, Markup markup) {
  const std::string_view unit = unitOf(row);
  switch (row.kind) {
    case ScaleKind::Direct:
    case ScaleKind::Offset:
    case ScaleKind::Linear:
    case ScaleKind::Bipolar:
      return numberText(stepTo(row, 255), unit, markup);
    case ScaleKind::Flag:
      return markup == Markup::Roff ? "none" : "\xE2\x80\x94";
    case ScaleKind::SquareRoot:
      return numberText(stepTo(row, 255), unit, markup) + " from 254 to 255, " +
             numberText(stepTo(row, 2), unit, markup) + " from 1 to 2";
    case ScaleKind::Logarithmic: {
      // A ratio: each byte's number is the last one's times this.
      std::array<char, 32> ratio{};
      std::snprintf(ratio.data(), ratio.size(), "%.4f",
                    numberAt(row, 254.5) / numberAt(row, 253.5));
      return std::string(markup == Markup::Roff ? "\\(mu" : "\xC3\x97") + ratio.data();
    }
  }
  return {};
}

// Text for roff within a line: backslashes and minus signs escaped.
std::string roffText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      append(out, "\\e");
    } else if (c == '-') {
      append(out, "\\-");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void writeRoffRow(std::string& out, const MappingRow& row) {
  append(out, ".TP\n.BR ");
  append(out, row.name);
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), " \"  0x%02X  ", row.code);
  append(out, code.data());
  append(out, lawName(row.kind));
  append(out, "\"\n");
  if (row.kind == ScaleKind::Flag) {
    append(out, "0 for zero, 1 for any other number; never 255.");
  } else {
    const RowFigures figures = figuresOf(row, Markup::Roff);
    append(out, "0 at " + figures.zeroAt + ", 255 at " + figures.fullAt +
                    "; one step: " + figures.step + ".");
  }
  append(out, "\n.br\nComment: \\(lq");
  append(out, roffText(row.comment));
  append(out, "\\(rq\n");
}

// Each law drawn on a row that shows it well: over its span and a little
// beyond, so that the saturation shows, and over a narrow window of a few
// bytes, so that the rounding steps show. The zoom of a Flag row would show
// nothing, so it has none.
struct PlotRow {
  std::string_view name;
  double from;
  double to;
  double zoomFrom;
  double zoomTo;
};

constexpr std::array<PlotRow, 7> kPlotRows{{
    {"osc0_waveform", -20.0, 275.0, 125.0, 131.0},
    {"osc0_active", -1.0, 1.0, 0.0, 0.0},
    {"osc0_gain", -0.4, 4.4, 1.96, 2.06},
    {"ampEnv_attack", -0.4, 4.4, 0.0, 0.0026},
    {"filter_cutoff", 10.0, 40000.0, 950.0, 1060.0},
    {"osc0_detune", -1400.0, 1400.0, -30.0, 30.0},
    {"osc0_octave", -150.0, 150.0, -3.0, 3.0},
}};

void appendPoint(std::string& out, double x, int byte) {
  std::array<char, 48> line{};
  std::snprintf(line.data(), line.size(), "%.9g %d\n", x, byte);
  append(out, line.data());
}

void appendHeader(std::string& out, const MappingRow& row, std::string_view what) {
  append(out, "# ");
  append(out, lawName(row.kind));
  append(out, " ");
  append(out, what);
  append(out, ": ");
  append(out, row.name);
  append(out, "\n");
}

int byteAt(const MappingRow& row, double x) { return scaleValue(row.kind, row.low, row.high, x); }

// From `from` to `to` exactly as the law steps: the panel's start, the
// number where each byte after it starts, and the panel's end.
void appendSteps(std::string& out, const MappingRow& row, std::string_view what, double from,
                 double to) {
  appendHeader(out, row, what);
  const int first = byteAt(row, from);
  const int last = byteAt(row, to);
  appendPoint(out, from, first);
  for (int byte = first + 1; byte <= last; ++byte) {
    appendPoint(out, smallestGiving(row, byte), byte);
  }
  appendPoint(out, to, last);
  append(out, "\n\n");
}

// A Flag row is 1 on both sides of 0 and 0 at 0 alone: two lines and a
// point, with the gap between the lines where the point is.
void appendFlag(std::string& out, const MappingRow& row, double from, double to) {
  appendHeader(out, row, "main");
  appendPoint(out, from, byteAt(row, from));
  appendPoint(out, 0.0, 1);
  append(out, "\n");
  appendPoint(out, 0.0, 1);
  appendPoint(out, to, byteAt(row, to));
  append(out, "\n\n");
  appendHeader(out, row, "zero");
  appendPoint(out, 0.0, byteAt(row, 0.0));
  append(out, "\n\n");
}

// Doubles in the order of their values as unsigned integers, so that a
// bisection halves the doubles left between two ends, not the distance:
// 64 halvings bring any two ends to neighbouring doubles.
std::uint64_t orderOf(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63U;
  return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

double doubleAt(std::uint64_t order) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63U;
  const std::uint64_t bits = (order & kSign) != 0 ? order & ~kSign : ~order;
  double x = 0.0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

}  // namespace

double smallestGiving(const MappingRow& row, int byte) {
  // The most negative double gives 0 in every law and the largest gives 255.
  std::uint64_t below = orderOf(-std::numeric_limits<double>::max());
  std::uint64_t atOrAbove = orderOf(std::numeric_limits<double>::max());
  while (atOrAbove - below > 1) {
    const std::uint64_t middle = below + (atOrAbove - below) / 2;
    if (byteAt(row, doubleAt(middle)) >= byte) {
      atOrAbove = middle;
    } else {
      below = middle;
    }
  }
  return doubleAt(atOrAbove);
}

RowFigures figuresOf(const MappingRow& row, Markup markup) {
  if (row.kind == ScaleKind::Flag) {
    return {"0 only", "never: 1 for any other number", stepText(row, markup)};
  }
  const std::string_view unit = unitOf(row);
  const ScaleRange ends = endsOf(row);
  return {numberText(ends.lowest, unit, markup), numberText(ends.highest, unit, markup),
          stepText(row, markup)};
}

const MappingRow* rowWithWrongEnds() {
  for (const MappingRow& row : mappings) {
    const int top = row.kind == ScaleKind::Flag ? 1 : 255;
    const ScaleRange ends = endsOf(row);
    if (byteAt(row, ends.lowest) != 0 || byteAt(row, ends.highest) != top) {
      return &row;
    }
  }
  return nullptr;
}

std::string roffList() {
  std::string out;
  for (const MappingRow& row : mappings) {
    writeRoffRow(out, row);
  }
  return out;
}

std::string markdownTable() {
  std::string out = "| key | code | law | 0 at | 255 at | one step | comment |\n";
  append(out, "|---|---|---|---|---|---|---|\n");
  for (const MappingRow& row : mappings) {
    const RowFigures figures = figuresOf(row, Markup::Markdown);
    append(out, "| `");
    append(out, row.name);
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "` | 0x%02X | ", row.code);
    append(out, code.data());
    append(out, lawName(row.kind));
    append(out, " | " + figures.zeroAt + " | " + figures.fullAt + " | " + figures.step + " | ");
    append(out, row.comment);
    append(out, " |\n");
  }
  return out;
}

std::string plotData() {
  std::string out;
  for (const PlotRow& plot : kPlotRows) {
    const MappingRow& row = mappings[*findMappingByName(plot.name)];
    if (row.kind == ScaleKind::Flag) {
      appendFlag(out, row, plot.from, plot.to);
      continue;
    }
    appendSteps(out, row, "main", plot.from, plot.to);
    appendSteps(out, row, "zoom", plot.zoomFrom, plot.zoomTo);
  }
  return out;
}

std::string commentList() {
  std::string out = std::string("mark ") + kDefaultedMark + "\n";
  for (const MappingRow& row : mappings) {
    std::array<char, 8> code{};
    std::snprintf(code.data(), code.size(), "0x%02X ", row.code);
    append(out, code.data());
    append(out, row.comment);
    append(out, "\n");
  }
  return out;
}
