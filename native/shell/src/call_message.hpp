// Reading one call that the page sent through the message channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

namespace shell::detail {

// How deep a call may nest arrays and objects, the call's own object
// included: far above anything the page sends, low enough that nothing that
// copies, prints or frees a value recursively runs out of stack.
constexpr std::size_t kMaxCallDepth = 256;

struct Call {
  std::string command;
  Payload payload;
};

// The call that `message` holds, {"command": text, "args"?: value} or
// {"command": text, "bytes": base64 text}, read whole: `sent_units` is the
// length of the page's text in UTF-16 code units, all of which the message
// must hold. None when it holds less, holds a NUL byte, is not UTF-8, nests
// deeper than kMaxCallDepth, is not exactly one JSON object, has no command
// text, or has a "bytes" member that is not strict base64.
std::optional<Call> read_call(std::string_view message, std::size_t sent_units);

// The length of the UTF-8 text `text` in UTF-16 code units.
std::size_t utf16_units(std::string_view text);

// Whether the JSON text `text` nests no more than `limit` arrays and objects
// deep. Brackets inside strings do not count.
bool nesting_within(std::string_view text, std::size_t limit);

// The bytes of `text` in the standard base64 alphabet with padding, in its
// one canonical form; none for anything else.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace shell::detail
