/*
 * Tests the shell's file server over a small Brotli-compressed page and over the generated
 * embedded pages. serve maps a request path to an asset key through fallbacks, decompresses it,
 * picks a media type by name and then by content, and on HTML adds a content security policy whose
 * script-src lists the global and per-page script hashes. The helpers here build compressed assets
 * and compute CSP hashes to compare against.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "embedded_files.hpp"
#include "inline_files.hpp"
#include "serve.hpp"

namespace {

using shell::detail::serve;

}  // namespace

namespace shell::detail {
// Declared here so the test can hash the scripts that the shell injects.
std::vector<std::string_view> injected_scripts();
}

namespace {

// Formats a CSP source for the text: its SHA-256 digest, base64-encoded by EVP_EncodeBlock (32
// bytes become 44 characters plus a NUL, within the 64-byte buffer), wrapped as 'sha256-...'.
std::string csp_hash(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char b64[64];
  EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

std::vector<std::uint8_t> packed(const std::string& text) {
  // Sized to Brotli's worst case; size goes in as the buffer's capacity and comes back as the
  // number of bytes written, and the vector is cut to that.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A small page: its compressed bytes live as long as the fixture.
struct Page {
  std::map<std::string, std::vector<std::uint8_t>> store;
  shell::EmbeddedFiles files;

  void add(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    store[key] = bytes;
    // The span points into the vector held by store; std::map nodes do not move on later
    // insertions, so earlier spans stay valid while the Page lives.
    files.assets.insert_or_assign(key, std::span<const std::uint8_t>(store[key]));
  }
};

// A policy with no script-src, so serve must add one.
const std::string kPolicy = "default-src 'self'; img-src 'self' data: https://cdn.test";

Page sample_page() {
  Page page;
  page.add("/index.html", packed("<!doctype html><title>i</title>"));
  page.add("/assets/index-AbC1.js", packed("console.log(1)"));
  page.add("/assets/style.css", packed("body{}"));
  page.add("/docs.html", packed("<html>docs</html>"));
  page.add("/guide/index.html", packed("<html>guide</html>"));
  page.add("/a b/é.txt", packed("spaced"));
  page.add("/logo", packed("\x89PNG\r\n\x1a\nrest"));
  // Half of a valid stream, and then a valid stream followed by one extra byte; both are to be
  // treated as missing files.
  auto truncated = packed(std::string(5000, 'x') + "tail");
  truncated.resize(truncated.size() / 2);
  page.add("/broken.js", truncated);
  auto trailing = packed("fine");
  trailing.push_back(0x42);
  page.add("/trailing.js", trailing);
  page.files.csp_script_hashes = {"'sha256-one'", "'sha256-two'"};
  // index has no inline scripts, while docs has one hash of its own.
  page.files.inline_script_hashes["/index.html"] = {};
  page.files.inline_script_hashes["/docs.html"] = {"'sha256-inline'"};
  return page;
}

TEST(Serve, LooksUpKeysWithFallbacks) {
  const Page page = sample_page();
  struct Case {
    std::string path;
    std::string key;
    std::string type;
  };
  // Empty or root paths, trailing slashes, missing .html or /index.html, percent-escapes, unknown
  // paths, parent steps, bad streams and malformed escapes all resolve to a stored key, falling
  // back to /index.html.
  const std::vector<Case> cases = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/assets/index-AbC1.js", "/assets/index-AbC1.js", "text/javascript"},
      {"/assets/style.css/", "/assets/style.css", "text/css"},
      {"/docs", "/docs.html", "text/html"},
      {"/guide", "/guide/index.html", "text/html"},
      {"/guide/", "/guide/index.html", "text/html"},
      {"/a%20b/%C3%A9.txt", "/a b/é.txt", "text/plain"},
      {"/logo", "/logo", "image/png"},
      {"/nothing/here", "/index.html", "text/html"},
      {"/../index.html", "/index.html", "text/html"},
      {"/broken.js", "/index.html", "text/html"},    // a bad stream is no file
      {"/trailing.js", "/index.html", "text/html"},  // nor is one with bytes after its end
      {"/%zz", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto served = serve(page.files, kPolicy, c.path);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->key, c.key) << c.path;
    EXPECT_EQ(served->media_type, c.type) << c.path;
  }
  // The body is the decompressed text stored under the decoded key.
  EXPECT_EQ(serve(page.files, kPolicy, "/a%20b/%C3%A9.txt")->body, "spaced");
}

TEST(Serve, NothingWhenEvenTheIndexIsMissing) {
  Page page;
  page.add("/app.js", packed("1"));
  // With no /index.html, an unknown path has no fallback, while an existing key is still served.
  EXPECT_FALSE(serve(page.files, kPolicy, "/other"));
  EXPECT_TRUE(serve(page.files, kPolicy, "/app.js"));
}

TEST(Serve, PolicyOnlyOnHtmlWithTheScriptHashes) {
  const Page page = sample_page();
  auto index = serve(page.files, kPolicy, "/");
  ASSERT_TRUE(index && index->content_security_policy);
  // script-src is 'self', then the global hashes, then the page's inline hashes; non-HTML answers
  // carry no policy.
  EXPECT_EQ(*index->content_security_policy,
            kPolicy + "; script-src 'self' 'sha256-one' 'sha256-two'");
  auto docs = serve(page.files, kPolicy, "/docs.html");
  EXPECT_EQ(*docs->content_security_policy,
            kPolicy + "; script-src 'self' 'sha256-one' 'sha256-two' 'sha256-inline'");
  EXPECT_FALSE(serve(page.files, kPolicy, "/assets/index-AbC1.js")->content_security_policy);
  EXPECT_FALSE(serve(page.files, kPolicy, "/logo")->content_security_policy);
}

TEST(Serve, PolicyMergesIntoAnExistingScriptSource) {
  const std::vector<std::string> hashes = {"'sha256-h'"};
  // An existing script-src, written in any case, keeps its sources and gains 'self' and the hashes
  // only where they are missing; directive names are lower-cased and separators normalized to ';
  // '.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"default-src 'self'", "default-src 'self'; script-src 'self' 'sha256-h'"},
      {"script-src https://x.test; style-src 'self'",
       "script-src https://x.test 'self' 'sha256-h'; style-src 'self'"},
      {"Script-Src 'self'  'sha256-h' ;img-src data:",
       "script-src 'self' 'sha256-h'; img-src data:"},
      {"", "script-src 'self' 'sha256-h'"},
  };
  for (const auto& [configured, expected] : cases) {
    EXPECT_EQ(shell::detail::html_policy(configured, hashes), expected) << configured;
  }
}

TEST(Serve, MediaTypeByNameThenContent) {
  // A known extension decides first, without regard to case; with no extension the content is
  // sniffed, and unknown or empty content is octet-stream.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"/a.SVG", "", "image/svg+xml"},
      {"/a.woff2", "", "font/woff2"},
      {"/a.json", "", "application/json"},
      {"/noext", "<!DOCTYPE html><p>", "text/html"},
      {"/noext", "GIF89a...", "image/gif"},
      {"/noext", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
      {"/noext", "plain words", "application/octet-stream"},
      {"/noext", "", "application/octet-stream"},
  };
  for (const auto& [key, body, type] : cases) {
    EXPECT_EQ(shell::detail::media_type(key, body), type) << key << " " << body;
  }
}

// The generator's output for the test page.
TEST(EmbeddedPage, KeysHashesAndContent) {
  const auto files = embedded_files();
  std::vector<std::string> keys;
  for (const auto& [key, bytes] : files.assets) keys.push_back(key);
  // The expected keys are in sorted order, the order in which the assets are iterated.
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/app.js", "/assets/foreign.js",
                                            "/assets/style.css", "/foreign.html", "/index.html"}));
  // The policy allows exactly the scripts that the shell injects.
  std::vector<std::string> injected;
  // The hashes of the injected scripts must equal the embedded script hashes, in the same order.
  for (auto script : shell::detail::injected_scripts()) injected.push_back(csp_hash(script));
  ASSERT_FALSE(injected.empty());
  EXPECT_EQ(files.csp_script_hashes, injected);
  EXPECT_EQ(files.inline_script_hashes, (std::map<std::string, std::vector<std::string>>{
                                            {"/foreign.html", {}}, {"/index.html", {}}}));
  auto index = serve(files, "default-src 'self'", "/");
  ASSERT_TRUE(index);
  EXPECT_NE(index->body.find("<div id=\"app\"></div>"), std::string::npos);
}

TEST(EmbeddedPage, InlineScriptsOfEachHtmlFileAreHashed) {
  const auto files = inline_files();
  const std::map<std::string, std::vector<std::string>> expected = {
      {"/index.html", {csp_hash("window.a = 1;"), csp_hash("\n      b();\n    "), csp_hash("c()")}},
      {"/plain.htm", {}},
  };
  EXPECT_EQ(files.inline_script_hashes, expected);
  auto index = serve(files, "default-src 'self'", "/");
  ASSERT_TRUE(index);
  // The page's last inline hash ends its policy.
  EXPECT_TRUE(index->content_security_policy->ends_with(expected.at("/index.html").back()));
}

}  // namespace
