// Build-time generator of C++ sources that embed files.
//
//   corvane_embed page <page_dir> <out.cpp> <function> <script>...
//     Defines `shell::EmbeddedFiles <function>()`: every file of the page
//     folder brotli-compressed under "/" + its path, the CSP hashes of the
//     given shell scripts and the hashes of each HTML file's inline scripts.
//   corvane_embed scripts <out.cpp> <script>...
//     Defines `shell::detail::injected_scripts()`: the scripts' texts.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::string csp_hash(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

std::optional<std::string> compress(std::string_view data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The contents of the inline <script> elements (those without a src).
std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> scripts;
  const std::string low = lower(html);
  std::size_t pos = 0;
  while ((pos = low.find("<script", pos)) != std::string::npos) {
    const char after = pos + 7 < low.size() ? low[pos + 7] : '\0';
    if (after != '>' && !std::isspace(static_cast<unsigned char>(after)) && after != '/') {
      pos += 7;
      continue;
    }
    const std::size_t tag_end = low.find('>', pos);
    if (tag_end == std::string::npos) break;
    const std::string tag = low.substr(pos, tag_end - pos);
    const std::size_t close = low.find("</script", tag_end);
    if (close == std::string::npos) break;
    bool has_src = false;
    for (std::size_t at = tag.find("src"); at != std::string::npos; at = tag.find("src", at + 1)) {
      const bool starts = std::isspace(static_cast<unsigned char>(tag[at - 1]));
      std::size_t next = at + 3;
      while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next]))) ++next;
      if (starts && (next >= tag.size() || tag[next] == '=' || tag[next] == '/')) has_src = true;
    }
    if (!has_src) scripts.emplace_back(html.substr(tag_end + 1, close - tag_end - 1));
    pos = close + 8;
  }
  return scripts;
}

bool is_html(const std::string& key) {
  const std::string low = lower(key);
  return low.ends_with(".html") || low.ends_with(".htm");
}

std::string bytes_literal(std::string_view data) {
  std::string out;
  out.reserve(data.size() * 5 + data.size() / 16 + 8);
  static const char* digits = "0123456789abcdef";
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    out += "0x";
    out += digits[byte >> 4];
    out += digits[byte & 15];
    out += ',';
    if (i % 16 == 15) out += '\n';
  }
  if (data.empty()) out = "0";  // a zero-length array is not standard C++
  return out;
}

std::string string_literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n\"\n\"";
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool write_if_changed(const fs::path& path, const std::string& text) {
  if (auto old = read_file(path); old && *old == text) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

int fail(const std::string& message) {
  std::cerr << "corvane_embed: " << message << "\n";
  return 1;
}

std::optional<std::vector<std::string>> read_scripts(int argc, char** argv, int first) {
  std::vector<std::string> scripts;
  for (int i = first; i < argc; ++i) {
    auto text = read_file(argv[i]);
    if (!text) return std::nullopt;
    scripts.push_back(std::move(*text));
  }
  return scripts;
}

int generate_page(const fs::path& dir, const fs::path& out, const std::string& function,
                  const std::vector<std::string>& scripts) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail("not a folder: " + dir.string());
  std::map<std::string, fs::path> files;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    files.emplace("/" + fs::relative(it->path(), dir).generic_string(), it->path());
  }
  if (ec) return fail("cannot list " + dir.string() + ": " + ec.message());

  std::ostringstream code;
  code << "// Generated by corvane_embed from " << dir.generic_string() << "; do not edit.\n"
       << "#include <cstdint>\n\n#include \"shell/context.hpp\"\n\nnamespace {\n";
  std::size_t index = 0;
  std::ostringstream table;
  std::ostringstream inline_table;
  for (const auto& [key, path] : files) {
    auto data = read_file(path);
    if (!data) return fail("cannot read " + path.string());
    auto packed = compress(*data);
    if (!packed) return fail("cannot compress " + path.string());
    code << "const std::uint8_t file" << index << "[] = {\n" << bytes_literal(*packed) << "};\n";
    table << "  files.assets.emplace(" << string_literal(key)
          << ", std::span<const std::uint8_t>(file" << index << ", " << packed->size() << "));\n";
    if (is_html(key)) {
      inline_table << "  files.inline_script_hashes[" << string_literal(key) << "] = {";
      for (const auto& script : inline_scripts(*data)) {
        inline_table << string_literal(csp_hash(script)) << ", ";
      }
      inline_table << "};\n";
    }
    ++index;
  }
  code << "}  // namespace\n\nshell::EmbeddedFiles " << function << "() {\n"
       << "  shell::EmbeddedFiles files;\n"
       << table.str() << inline_table.str();
  for (const auto& script : scripts) {
    code << "  files.csp_script_hashes.push_back(" << string_literal(csp_hash(script)) << ");\n";
  }
  code << "  return files;\n}\n";
  if (!write_if_changed(out, code.str())) return fail("cannot write " + out.string());
  return 0;
}

int generate_scripts(const fs::path& out, const std::vector<std::string>& scripts) {
  std::ostringstream code;
  code << "// Generated by corvane_embed; do not edit.\n#include <string_view>\n#include "
          "<vector>\n\n"
       << "namespace shell::detail {\nstd::vector<std::string_view> injected_scripts() {\n"
       << "  return {\n";
  for (const auto& script : scripts)
    code << "    std::string_view(" << string_literal(script) << ", " << script.size() << "),\n";
  code << "  };\n}\n}  // namespace shell::detail\n";
  if (!write_if_changed(out, code.str())) return fail("cannot write " + out.string());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "page" && argc >= 5) {
    auto scripts = read_scripts(argc, argv, 5);
    if (!scripts) return fail("cannot read a script");
    return generate_page(argv[2], argv[3], argv[4], *scripts);
  }
  if (mode == "scripts" && argc >= 3) {
    auto scripts = read_scripts(argc, argv, 3);
    if (!scripts) return fail("cannot read a script");
    return generate_scripts(argv[2], *scripts);
  }
  return fail(
      "usage: corvane_embed page <dir> <out.cpp> <function> <script>... | scripts <out.cpp> "
      "<script>...");
}
