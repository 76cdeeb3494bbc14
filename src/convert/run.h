// One conversion, from the command line to the written table.
#pragma once

#include <cstdio>

#include "base/exit_status.h"
#include "reading/patch_values.h"

enum class PatchVerdict {
  Accepted,    // every numeric field is known; the table may be written
  Refused,     // unknown fields were reported; nothing may be written
  Unreadable,  // reading failed; reported
};

// Reads an open patch into `values`, reports what is wrong with it on
// `messages`, and for an accepted patch applies the older-patch default.
// Nothing here touches a file: the caller opens and closes the streams.
PatchVerdict acceptPatch(std::FILE* patch, const char* patchPath, PatchValues& values,
                         std::FILE* messages);

// The whole run for `tarnvox <patch.json> <label> [output.asm]`.
ExitStatus runTarnvox(int argc, const char* const* argv);
