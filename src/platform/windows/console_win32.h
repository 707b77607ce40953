#pragma once
// zivo.exe is a GUI program: it starts without a console and prints nowhere unless the process that
// started it handed it standard handles (a pipe, a file) or it borrows its parent's console.
#include <windows.h>

namespace zivo {

// True when the standard handle `which` (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE) leads somewhere.
bool has_standard_handle(DWORD which);

// Points the standard output and error that lead nowhere at the console of the process that
// started this one, such as a terminal. False when that process has no console.
bool attach_parent_console();

}  // namespace zivo
