// The whole run of `tarnvox-check [options] <patch.json>...`.
#pragma once

#include "base/exit_status.h"

CheckStatus runCheck(int argc, const char* const* argv);
