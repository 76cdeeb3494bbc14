// Runs a cross build's converter under qemu-user as a program of this
// machine would run, for the command-line cases: under the name it was
// called by, which its usage text shows, and with a preload that is meant
// for it handed to it alone. A script cannot do either: the kernel gives a
// script's interpreter the script's path, not the name, and a preload of
// the target's architecture makes this machine's loader complain on
// standard error. Linked statically, the launcher loads no preload itself.
//
// TARNVOX_EMULATOR holds the emulator and its arguments, separated by
// spaces; TARNVOX_EMULATED the program, a path that may hold spaces.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const char* emulator = std::getenv("TARNVOX_EMULATOR");
  const char* program = std::getenv("TARNVOX_EMULATED");
  std::vector<std::string> words;
  std::istringstream split(emulator != nullptr ? emulator : "");
  for (std::string word; split >> word;) {
    words.push_back(word);
  }
  if (words.empty() || program == nullptr || *program == '\0') {
    std::fputs("launcher: TARNVOX_EMULATOR and TARNVOX_EMULATED name no emulator and program\n",
               stderr);
    return 127;
  }
  if (const char* preload = std::getenv("LD_PRELOAD")) {
    words.insert(words.end(), {"-E", std::string("LD_PRELOAD=") + preload});
    unsetenv("LD_PRELOAD");
  }
  if (argc > 0) {
    words.insert(words.end(), {"-0", argv[0]});
  }
  words.emplace_back(program);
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
