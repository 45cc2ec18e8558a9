// The setup hook: the shared state and the monitor, once the window exists.
#pragma once

#include "shell/shell.hpp"

namespace corvane {

void setup_app(shell::AppHandle& app);

}  // namespace corvane
