// The run's own paths that the command-line cases cannot reach.
#include "convert/run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A program may be started with no arguments at all, not even its name, as
// Linux before 5.18 passes on (later ones give it one empty argument): the
// usage text then names the program by its own name, not a null pointer.
TEST(RunTarnvox, GivesTheUsageForAnEmptyArgumentVector) {
  const char* const argv[] = {nullptr};
  testing::internal::CaptureStderr();
  const ExitStatus status = runTarnvox(0, argv);
  const std::string usage = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, kExitUsage);
  EXPECT_EQ(usage,
            "Usage: tarnvox <patch.json> <label> [output.asm]\n"
            "\n"
            "Turns a mellowDeck patch into a table for the sound device: a count, then that\n"
            "many parameter and value pairs. Hand the label to playPatch.\n");
}

}  // namespace
