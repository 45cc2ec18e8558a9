// The program's generated application context: identity, window, security
// policy, capability, icon and the embedded page.
#pragma once

#include "shell/context.hpp"

namespace corvane {

shell::Context create_app_context();

}  // namespace corvane
