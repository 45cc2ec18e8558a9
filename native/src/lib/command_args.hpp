// Reading a command's arguments from the payload the page sent. A failure is
// the call's rejection text: the shell's invalid-arguments text naming the key
// and the command, with the reader's message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "models/json.hpp"
#include "models/records.hpp"
#include "models/result.hpp"
#include "shell/shell.hpp"

namespace corvane {

// An unsigned 32-bit JSON integer, or the reader's message.
Result<std::uint32_t> u32_from_value(const Json& value);

// `championId`: required unsigned 32-bit integer.
Result<std::uint32_t> read_champion_id_arg(const shell::Payload& payload, std::string_view command);

// `position`: a string, or none when missing or null.
Result<std::optional<std::string>> read_position_arg(const shell::Payload& payload,
                                                     std::string_view command);

// `request`: an ImportRequest.
Result<ImportRequest> read_import_request_arg(const shell::Payload& payload,
                                              std::string_view command);

}  // namespace corvane
