// The program's exit statuses, named once.
#pragma once

enum ExitStatus : int {
  kExitSuccess = 0,  // the table was written whole
  kExitFailure = 1,  // a patch, an output or a write failed; see stderr
  kExitUsage = 2,    // too few arguments; the usage text was printed
};
