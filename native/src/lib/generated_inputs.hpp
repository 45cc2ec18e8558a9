// What the build generates for each variant of the program: the application
// context (configuration and embedded page) and the client's root authority.
#pragma once

#include <string_view>

#include "shell/context.hpp"

namespace corvane {

shell::Context create_app_context();
std::string_view client_root_ca_pem();

}  // namespace corvane
