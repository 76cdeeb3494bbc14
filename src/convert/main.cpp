// tarnvox <patch.json> <label> [output.asm]
#include "convert/run.h"

int main(int argc, char** argv) { return runTarnvox(argc, argv); }
