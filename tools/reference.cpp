// Writes what documents the parameters, from the table and the laws
// themselves, so that the documentation cannot drift from the program:
//
//   tarnvox_reference roff      the parameter list of tarnvox-patch(5)
//   tarnvox_reference markdown  the parameter table of the README
//   tarnvox_reference plot      the steps that doc/laws.gp draws
//   tarnvox_reference count     how many parameters there are
//   tarnvox_reference comments  each row's code and comment, as a table writes them
//
// doc/regenerate puts each where it belongs; the docs_current test fails
// when a committed copy differs from what this writes now.
#include <cstdio>
#include <string>
#include <string_view>

#include "parameter_reference.h"

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  if (const MappingRow* const wrong = rowWithWrongEnds(); wrong != nullptr) {
    std::fprintf(stderr, "tarnvox_reference: the range documented for %.*s is wrong\n",
                 static_cast<int>(wrong->name.size()), wrong->name.data());
    return 1;
  }
  std::string text;
  if (what == "roff") {
    text = roffList();
  } else if (what == "markdown") {
    text = markdownTable();
  } else if (what == "plot") {
    text = plotData();
  } else if (what == "count") {
    text = std::to_string(mappings.size()) + "\n";
  } else if (what == "comments") {
    text = commentList();
  } else {
    std::fputs("usage: tarnvox_reference roff|markdown|plot|count|comments\n", stderr);
    return 2;
  }
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
