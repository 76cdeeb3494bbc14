// The program's exit statuses, named once.
#pragma once

enum ExitStatus : int {
  kExitSuccess = 0,  // the table was written whole
  kExitFailure = 1,  // a patch, an output or a write failed; see stderr
  kExitUsage = 2,    // too few arguments; the usage text was printed
};

// tarnvox-check's exit statuses.
enum CheckStatus : int {
  kCheckClean = 0,     // nothing was found, or only notes
  kCheckFindings = 1,  // an error or a warning was found
  kCheckUnusable = 2,  // a usage error, or a patch that could not be read
};
