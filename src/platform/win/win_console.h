#pragma once

namespace videos::win {

enum class Console {
    None,     // started from the desktop without a debugger: no console window
    Attached, // the console of the program that started us
    Created,  // a console of our own, for the debugger
};

// Gives a GUI program a console for its output: the caller's console when it was started
// from one, else a new one when a debugger is attached. Standard output and error then
// write to it ("CONOUT$"), unless the caller redirected them elsewhere; when error cannot be
// redirected it is joined to output.
Console attachConsole();

} // namespace videos::win
