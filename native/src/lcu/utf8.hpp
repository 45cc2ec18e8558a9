// Text received from the League client and from the process table: UTF-8
// checked and repaired, lower-cased and trimmed by the Unicode rules.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Valid UTF-8 passes unchanged; each invalid sequence (its maximal ill-formed
// subpart) becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
// Lower case by the Unicode rules, independent of the process's locale
// (valid UTF-8 in, valid UTF-8 out).
std::string unicode_lower(std::string_view text);
// Unicode White_Space removed at both ends (valid UTF-8 in).
std::string_view trim_white_space(std::string_view text);

}  // namespace corvane
