// Runs a cross build's converter under qemu-user as a program of this
// machine would run, for the command-line cases: under the name it was
// called by, which its usage text shows, and with a preload that is meant
// for it handed to it alone. A script cannot do either: the kernel gives a
// script's interpreter the script's path, not the name, and a preload of
// the target's architecture makes this machine's loader complain on
// standard error. Linked statically, the launcher loads no preload itself.
//
// TARNVOX_EMULATED holds the emulator, its arguments and the converter,
// separated by spaces.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const char* emulated = std::getenv("TARNVOX_EMULATED");
  std::vector<std::string> words;
  std::istringstream split(emulated != nullptr ? emulated : "");
  for (std::string word; split >> word;) {
    words.push_back(word);
  }
  if (words.size() < 2) {
    std::fputs("launcher: TARNVOX_EMULATED names no emulator and program\n", stderr);
    return 127;
  }
  const std::string program = words.back();
  words.pop_back();
  if (const char* preload = std::getenv("LD_PRELOAD")) {
    words.insert(words.end(), {"-E", std::string("LD_PRELOAD=") + preload});
    unsetenv("LD_PRELOAD");
  }
  if (argc > 0) {
    words.insert(words.end(), {"-0", argv[0]});
  }
  words.push_back(program);
  for (int i = 1; i < argc; ++i) {
    words.emplace_back(argv[i]);
  }
  std::vector<char*> arguments(words.size() + 1, nullptr);
  std::transform(words.begin(), words.end(), arguments.begin(),
                 [](std::string& word) { return word.data(); });
  execv(arguments[0], arguments.data());
  std::perror(arguments[0]);
  return 127;
}
