// Answering requests of the embedded page's scheme; no GTK here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.hpp"

namespace shell::detail {

struct Served {
  std::string key;   // the embedded file that answered
  std::string body;  // decompressed bytes
  std::string media_type;
  std::optional<std::string> content_security_policy;  // HTML files only
};

// Decodes %XX escapes; a malformed escape stays as written.
std::string percent_decode(std::string_view text);

// Decompresses one brotli stream; nothing when it is not a whole valid stream.
std::optional<std::string> brotli_decompress(std::string_view packed);

// The media type of a file by its name, then by its first bytes.
std::string media_type(std::string_view key, std::string_view body);

// The configured policy with "script-src" holding 'self' and then `hashes`.
std::string html_policy(std::string_view configured, const std::vector<std::string>& hashes);

// Answers the request path (as in the URI, still percent-encoded).
std::optional<Served> serve(const EmbeddedFiles& files, std::string_view policy,
                            std::string_view uri_path);

}  // namespace shell::detail
