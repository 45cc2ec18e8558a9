// Text from the League client's answers.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Valid UTF-8 passes unchanged; each invalid sequence (its maximal ill-formed
// subpart) becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace corvane
