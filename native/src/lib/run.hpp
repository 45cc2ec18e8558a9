// The program's entry: builds the shell application and runs it.
#pragma once

namespace corvane {

// Does not return: the process ends with the window's event loop.
[[noreturn]] void run();

}  // namespace corvane
