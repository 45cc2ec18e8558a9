// The application context that the shell is built from: identity, the one
// window, the security policy, the capability and the embedded page files.
// The program generates it at build time; nothing changes it at run time.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace shell {

struct Identity {
  std::string app_name;        // product name, window and page title
  std::string app_version;     // semantic version text
  std::string app_identifier;  // reverse-domain name
  std::string app_description;
  std::string package_name;
};

struct WindowConfig {
  std::string label;  // the capability names the window by it
  std::string url;    // the embedded page, e.g. "index.html"
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// Which of the shell's own commands the page may call, resolved at build time.
struct Capability {
  std::vector<std::string> windows;      // window labels
  bool local_only = true;                // only the embedded page may call
  std::vector<std::string> permissions;  // allowed shell command names
};

// One embedded file: brotli-compressed bytes.
using EmbeddedAssets = std::map<std::string, std::span<const std::uint8_t>, std::less<>>;

struct EmbeddedFiles {
  EmbeddedAssets assets;                    // key "/" + path inside the page folder
  std::vector<std::string> csp_script_hashes;  // "'sha256-…'" of the shell's own scripts
  std::map<std::string, std::vector<std::string>> inline_script_hashes;  // per HTML key
};

struct Context {
  Identity identity;
  WindowConfig window;
  std::string content_security_policy;  // directives joined by "; "
  Capability capability;
  std::vector<std::uint8_t> window_icon_png;  // the application icon
  EmbeddedFiles files;
};

}  // namespace shell
