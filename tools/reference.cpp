// Writes what documents the parameters, from the table and the laws
// themselves, so that the documentation cannot drift from the program:
//
//   tarnvox_reference roff      the parameter list of tarnvox-patch(5)
//   tarnvox_reference markdown  the parameter table of the README
//   tarnvox_reference plot      the samples that doc/laws.gp draws
//
// doc/regenerate puts each where it belongs; the docs_current test fails
// when a committed copy differs from what this writes now.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "params/mapping_table.h"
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

// The inputs at which a row's byte reaches its lowest and its highest value.
struct Span {
  double zeroAt;
  double fullAt;
};

Span spanOf(const MappingRow& row) {
  switch (row.kind) {
    case ScaleKind::Direct:
      return {0.0, 255.0};
    case ScaleKind::Flag:
      return {0.0, 1.0};
    case ScaleKind::Linear:
    case ScaleKind::Logarithmic:
      return {row.low, row.high};
    case ScaleKind::SquareRoot:
      return {0.0, row.high};
    case ScaleKind::Bipolar:
      return {-row.high, row.high};
    case ScaleKind::Offset:
      return {-128.0, 127.0};
  }
  return {0.0, 0.0};
}

// The unit a row's comment names, as in "cutoff, in hertz"; empty if none.
std::string_view unitOf(const MappingRow& row) {
  constexpr std::string_view kIn = ", in ";
  const std::size_t at = row.comment.rfind(kIn);
  return at == std::string_view::npos ? std::string_view{} : row.comment.substr(at + kIn.size());
}

// A number as the documentation shows it, with the unit where there is one.
void printNumber(std::FILE* out, double x, std::string_view unit, bool roff) {
  if (x < 0.0) {
    std::fputs(roff ? "\\-" : "\xE2\x88\x92", out);
    x = -x;
  }
  std::fprintf(out, "%.4g", x);
  if (!unit.empty()) {
    std::fprintf(out, " %.*s", static_cast<int>(unit.size()), unit.data());
  }
}

// How far apart the inputs of two neighbouring bytes lie.
void printStep(std::FILE* out, const MappingRow& row, bool roff) {
  const std::string_view unit = unitOf(row);
  switch (row.kind) {
    case ScaleKind::Direct:
    case ScaleKind::Offset:
      std::fputs("1", out);
      return;
    case ScaleKind::Flag:
      std::fputs(roff ? "none" : "\xE2\x80\x94", out);
      return;
    case ScaleKind::Linear:
      printNumber(out, (row.high - row.low) / 255.0, unit, roff);
      return;
    case ScaleKind::SquareRoot:
      // The last byte's inputs span the most; near 0 they are far finer.
      printNumber(out, row.high * (1.0 - (254.5 / 255.0) * (254.5 / 255.0)), unit, roff);
      std::fputs(" at the top, finer below", out);
      return;
    case ScaleKind::Logarithmic:
      std::fprintf(out, "%s%.4f", roff ? "\\(mu" : "\xC3\x97",
                   std::pow(row.high / row.low, 1.0 / 255.0));
      return;
    case ScaleKind::Bipolar:
      printNumber(out, row.high / 128.0, unit, roff);
      return;
  }
}

// Checks that the span is what the law really gives: a table or law edit
// that breaks the documentation stops the generation.
bool spanHolds(const MappingRow& row, const Span& span) {
  const int top = row.kind == ScaleKind::Flag ? 1 : 255;
  return scaleValue(row.kind, row.low, row.high, span.zeroAt) == 0 &&
         scaleValue(row.kind, row.low, row.high, span.fullAt) == top;
}

// Text for roff within a line: backslashes and minus signs escaped.
void printRoffText(std::FILE* out, std::string_view text) {
  for (const char c : text) {
    if (c == '\\') {
      std::fputs("\\e", out);
    } else if (c == '-') {
      std::fputs("\\-", out);
    } else {
      std::fputc(c, out);
    }
  }
}

void printZeroAt(std::FILE* out, const MappingRow& row, bool roff) {
  printNumber(out, spanOf(row).zeroAt, unitOf(row), roff);
}

void printFullAt(std::FILE* out, const MappingRow& row, bool roff) {
  if (row.kind == ScaleKind::Flag) {
    std::fputs(roff ? "none, and 1 at any other number" : "none: 1 at any other number", out);
    return;
  }
  printNumber(out, spanOf(row).fullAt, unitOf(row), roff);
}

void printName(std::FILE* out, std::string_view name) {
  std::fprintf(out, "%.*s", static_cast<int>(name.size()), name.data());
}

void writeRoff(std::FILE* out) {
  for (const MappingRow& row : mappings) {
    std::fputs(".TP\n.BR ", out);
    printName(out, row.name);
    std::fprintf(out, " \"  0x%02X  ", row.code);
    printName(out, lawName(row.kind));
    std::fputs("\"\n0 at ", out);
    printZeroAt(out, row, true);
    std::fputs(", 255 at ", out);
    printFullAt(out, row, true);
    std::fputs("; one step: ", out);
    printStep(out, row, true);
    std::fputs(".\n.br\nComment: \\(lq", out);
    printRoffText(out, row.comment);
    std::fputs("\\(rq\n", out);
  }
}

void writeMarkdown(std::FILE* out) {
  std::fputs("| key | code | law | 0 at | 255 at | one step | comment |\n", out);
  std::fputs("|---|---|---|---|---|---|---|\n", out);
  for (const MappingRow& row : mappings) {
    std::fputs("| `", out);
    printName(out, row.name);
    std::fprintf(out, "` | 0x%02X | ", row.code);
    printName(out, lawName(row.kind));
    std::fputs(" | ", out);
    printZeroAt(out, row, false);
    std::fputs(" | ", out);
    printFullAt(out, row, false);
    std::fputs(" | ", out);
    printStep(out, row, false);
    std::fputs(" | ", out);
    printName(out, row.comment);
    std::fputs(" |\n", out);
  }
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
  bool geometric;
};

constexpr std::array<PlotRow, 7> kPlotRows{{
    {"osc0_waveform", -20.0, 275.0, 125.0, 131.0, false},
    {"osc0_active", -1.0, 1.0, 0.0, 0.0, false},
    {"osc0_gain", -0.4, 4.4, 1.96, 2.06, false},
    {"ampEnv_attack", -0.4, 4.4, 0.0, 0.0026, false},
    {"filter_cutoff", 10.0, 40000.0, 950.0, 1060.0, true},
    {"osc0_detune", -1400.0, 1400.0, -30.0, 30.0, false},
    {"osc0_octave", -150.0, 150.0, -3.0, 3.0, false},
}};
constexpr int kSamples = 1200;
constexpr int kZoomSamples = 600;

void writeSamples(std::FILE* out, const MappingRow& row, std::string_view what, double from,
                  double to, bool geometric, int samples) {
  std::fputs("# ", out);
  printName(out, lawName(row.kind));
  std::fprintf(out, " %.*s: ", static_cast<int>(what.size()), what.data());
  printName(out, row.name);
  std::fputs("\n", out);
  for (int i = 0; i <= samples; ++i) {
    const double t = static_cast<double>(i) / samples;
    const double x = geometric ? from * std::pow(to / from, t) : from + (to - from) * t;
    std::fprintf(out, "%.9g %d\n", x, scaleValue(row.kind, row.low, row.high, x));
  }
  std::fputs("\n\n", out);
}

void writePlot(std::FILE* out) {
  for (const PlotRow& plot : kPlotRows) {
    const MappingRow& row = mappings[*findMappingByName(plot.name)];
    writeSamples(out, row, "main", plot.from, plot.to, plot.geometric, kSamples);
    if (plot.zoomFrom < plot.zoomTo) {
      writeSamples(out, row, "zoom", plot.zoomFrom, plot.zoomTo, plot.geometric, kZoomSamples);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  const auto* const wrong =
      std::find_if(mappings.begin(), mappings.end(),
                   [](const MappingRow& row) { return !spanHolds(row, spanOf(row)); });
  if (wrong != mappings.end()) {
    std::fputs("tarnvox_reference: the span documented for ", stderr);
    printName(stderr, wrong->name);
    std::fputs(" is wrong\n", stderr);
    return 1;
  }
  if (what == "roff") {
    writeRoff(stdout);
  } else if (what == "markdown") {
    writeMarkdown(stdout);
  } else if (what == "plot") {
    writePlot(stdout);
  } else {
    std::fputs("usage: tarnvox_reference roff|markdown|plot\n", stderr);
    return 2;
  }
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
