/*
 * Answers a request for the embedded page. serve percent-decodes the URI path and tries a fixed
 * list of keys in the embedded asset map. It brotli-decompresses the first key that is found and
 * decodes, then labels the result with media_type. For HTML it also builds a
 * Content-Security-Policy with html_policy, adding to script-src the hashes shared by the file set
 * and those recorded for that file. The helpers keep no state; trim, split_spaces and lower exist
 * for media_type and html_policy.
 */
#include "serve.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <utility>

namespace shell::detail {

namespace {

// -1 marks a character that is not a hex digit, which makes percent_decode keep the escape as
// written.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// Runs of white space count as one separator; empty input or white space alone gives no words.
std::vector<std::string> split_spaces(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    std::size_t end = pos;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end > pos) words.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after '%': "%41" becomes "A", while "%zz" or a "%4" at the very end is
    // copied unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<std::string> brotli_decompress(std::string_view packed) {
  using Decoder = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr),
                  &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out;
  // Output comes out in 16384-byte pieces; NEEDS_MORE_OUTPUT loops back for the next piece.
  std::array<std::uint8_t, 16384> buffer{};
  auto next_in = reinterpret_cast<const std::uint8_t*>(packed.data());
  std::size_t available_in = packed.size();
  for (;;) {
    std::uint8_t* next_out = buffer.data();
    std::size_t available_out = buffer.size();
    const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes after the end of the stream make it a bad file too.
      if (available_in != 0) return std::nullopt;
      return out;
    }
    // The whole input was handed over at the start, so only more output space can help.
    // NEEDS_MORE_INPUT therefore falls through to the failure below.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // an error, or the input ended inside the stream
  }
}

std::string media_type(std::string_view key, std::string_view body) {
  static const std::pair<std::string_view, std::string_view> by_extension[] = {
      {".html", "text/html"},        {".htm", "text/html"},
      {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"},
      {".map", "application/json"},  {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},     {".png", "image/png"},
      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},         {".webp", "image/webp"},
      {".avif", "image/avif"},       {".ico", "image/x-icon"},
      {".woff", "font/woff"},        {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},          {".otf", "font/otf"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},
      {".xml", "application/xml"},
  };
  // Keeps the last segment from its '/' onward, or the whole key when it has no '/', lowercased.
  // Example: "/assets/App.JS" gives "/app.js", which ends with ".js".
  const std::string name =
      lower(key.substr(key.rfind('/') == std::string_view::npos ? 0 : key.rfind('/')));
  for (const auto& [extension, type] : by_extension) {
    if (name.ends_with(extension)) return std::string(type);
  }
  // By content.
  using namespace std::string_view_literals;
  static const std::pair<std::string_view, std::string_view> by_magic[] = {
      {"\x89PNG\r\n\x1a\n"sv, "image/png"sv},
      {"\xff\xd8\xff"sv, "image/jpeg"sv},
      {"GIF87a"sv, "image/gif"sv},
      {"GIF89a"sv, "image/gif"sv},
      {"wOF2"sv, "font/woff2"sv},
      {"wOFF"sv, "font/woff"sv},
      {"\0asm"sv, "application/wasm"sv},
  };
  for (const auto& [magic, type] : by_magic) {
    if (body.starts_with(magic)) return std::string(type);
  }
  // A WebP file needs its container tag at offset 0 and its format tag at offset 8, hence at least
  // 12 bytes.
  if (body.size() >= 12 && body.substr(0, 4) == "RIFF" && body.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  // Only the first 512 bytes are sniffed, trimmed and lowercased. An SVG with an XML prolog is
  // found by any "<svg" inside that window.
  const std::string head = lower(trim(body.substr(0, 512)));
  if (head.starts_with("<!doctype html") || head.starts_with("<html")) return "text/html";
  if (head.starts_with("<svg") ||
      (head.starts_with("<?xml") && head.find("<svg") != std::string::npos)) {
    return "image/svg+xml";
  }
  // Text starting with '{' or '[' is taken as JSON without being parsed; anything else falls back
  // to octet-stream.
  if (head.starts_with("{") || head.starts_with("[")) return "application/json";
  return "application/octet-stream";
}

std::string html_policy(std::string_view configured, const std::vector<std::string>& hashes) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  std::size_t pos = 0;
  // The <= lets the segment after the last ';' be read, or the whole text when there is no ';'.
  // Empty segments add no directive, and the loop ends once pos passes the size.
  while (pos <= configured.size()) {
    std::size_t end = configured.find(';', pos);
    if (end == std::string_view::npos) end = configured.size();
    auto words = split_spaces(configured.substr(pos, end - pos));
    if (!words.empty()) {
      // Directive names are lowercased so that the script-src lookup matches any case; sources
      // keep their case.
      Directive d{lower(words.front()), {}};
      d.sources.assign(words.begin() + 1, words.end());
      directives.push_back(std::move(d));
    }
    pos = end + 1;
  }
  // Only the first script-src is extended. When there is none, a new one is appended after the
  // configured directives.
  auto script = std::find_if(directives.begin(), directives.end(),
                             [](const Directive& d) { return d.name == "script-src"; });
  if (script == directives.end()) {
    directives.push_back(Directive{"script-src", {}});
    script = directives.end() - 1;
  }
  // Skips sources already present, so a configured 'self' or a repeated hash appears only once.
  auto add = [&](const std::string& source) {
    if (std::find(script->sources.begin(), script->sources.end(), source) ==
        script->sources.end()) {
      script->sources.push_back(source);
    }
  };
  add("'self'");
  for (const auto& hash : hashes) add(hash);

  // Example: "default-src 'none';script-src https:" with hashes {'sha256-x'} gives "default-src
  // 'none'; script-src https: 'self' 'sha256-x'". An empty policy gives just "script-src 'self'"
  // followed by the hashes.
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

std::optional<Served> serve(const EmbeddedFiles& files, std::string_view policy,
                            std::string_view uri_path) {
  // Decoding comes first, so "%2F" counts as a slash in the stripping below. "/", "" and "///" all
  // become index.html.
  std::string path = percent_decode(uri_path);
  while (!path.empty() && path.back() == '/') path.pop_back();
  while (!path.empty() && path.front() == '/') path.erase(path.begin());
  if (path.empty()) path = "index.html";

  // Example: "/docs/" tries "/docs", "/docs.html", "/docs/index.html" and then "/index.html", so a
  // path with no file of its own gets the root page.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                    "/index.html"};
  for (const auto& key : candidates) {
    auto found = files.assets.find(key);
    if (found == files.assets.end()) continue;
    auto body = brotli_decompress(std::string_view(
        reinterpret_cast<const char*>(found->second.data()), found->second.size()));
    // A stored file that fails to decompress is skipped in favour of the next candidate rather
    // than reported.
    if (!body) continue;
    Served served{key, std::move(*body), {}, std::nullopt};
    served.media_type = media_type(key, served.body);
    if (served.media_type == "text/html") {
      // The shared hashes come first, then those recorded for this key.
      std::vector<std::string> hashes = files.csp_script_hashes;
      if (auto inl = files.inline_script_hashes.find(key);
          inl != files.inline_script_hashes.end()) {
        hashes.insert(hashes.end(), inl->second.begin(), inl->second.end());
      }
      served.content_security_policy = html_policy(policy, hashes);
    }
    return served;
  }
  // Reached only when no candidate, not even /index.html, both exists and decompresses.
  return std::nullopt;
}

}  // namespace shell::detail
