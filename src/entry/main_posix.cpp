// The entry point on Linux: arguments arrive as the user's bytes, which Zivo treats as UTF-8.
#include "zivo_main.h"

int main(int argc, char** argv) { return zivo_main(argc, argv); }
