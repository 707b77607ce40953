#pragma once
// How a start that cannot go on tells the user why: on the error output when the program has one
// (a terminal, a pipe, a log), else in a message box (a Windows program started from its icon).
#include <string_view>

namespace zivo {

void show_fatal_message(std::string_view text);

}  // namespace zivo
