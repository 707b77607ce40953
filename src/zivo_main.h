#pragma once
// Zivo's program: options, start-up, then one host runs the windows and the loop. Each platform's
// entry point (src/entry/) calls it with the arguments in UTF-8.
int zivo_main(int argc, char** argv);
