/*
 * Turns one message text from the page into a Call. read_call checks that the text is valid UTF-8,
 * compares its UTF-16 length with the count the page sent, and bounds its nesting with
 * nesting_within; only then does it parse the text as JSON and take out the command and a payload.
 * A "bytes" member is decoded by decode_base64, which reads each digit through sextet; otherwise
 * "args", if present, becomes the payload as JSON. Every failed check returns nothing, so a Call
 * is built only for a message that passes them all.
 */
#include "call_message.hpp"

#include <glib.h>

#include <utility>

namespace shell::detail {

namespace {

// The value of one base64 digit, or -1.
int sextet(char c) {
  // Standard alphabet only: '-', '_' and '=' all give -1 here.
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool nesting_within(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Example with limit 2: in {"a":[[1]]} the second '[' brings depth to 3 and the text is
      // refused. Brackets inside "..." never reach here, and an escaped quote does not end a
      // string.
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Closers at depth zero are ignored, so unbalanced text cannot wrap the unsigned depth below
      // zero.
      --depth;
    }
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Empty text passes this check and yields an empty byte vector.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::uint32_t group = 0;
    int padding = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text[at + i];
      int value = sextet(c);
      // Padding: only in the last group, only as its last one or two digits.
      if (c == '=' && last && i >= 2) {
        ++padding;
        value = 0;
      } else if (value < 0 || padding > 0) {
        // Reached for a character outside the alphabet, for '=' before the third digit or outside
        // the last group, and for any digit after padding, as in "TW=E".
        return std::nullopt;
      }
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    // The bits that padding leaves over are zero in the canonical form.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) {
      // Example: "TWE=" ends its third digit with E = 000100, whose low two bits are zero, so it
      // decodes to the two bytes of "Ma". "TWF=" leaves a 1 in those bits and is refused.
      return std::nullopt;
    }
    const std::uint8_t decoded[3] = {static_cast<std::uint8_t>(group >> 16),
                                     static_cast<std::uint8_t>(group >> 8),
                                     static_cast<std::uint8_t>(group)};
    bytes.insert(bytes.end(), decoded, decoded + (3 - padding));
  }
  return bytes;
}

std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The count is correct for valid UTF-8 only, which read_call checks first. Example: "é😀" (C3
    // A9 F0 9F 98 80) gives 1 + (1 + 1) = 3 units.
    if ((byte & 0xC0) != 0x80) ++units;  // a character starts here
    if (byte >= 0xF0) ++units;           // outside the BMP: a surrogate pair
  }
  return units;
}

std::optional<Call> read_call(std::string_view message, std::size_t sent_units) {
  // GLib's check also refuses a NUL byte anywhere in the text.
  if (!g_utf8_validate_len(message.data(), message.size(), nullptr)) return std::nullopt;
  // A message whose length differs from the page's count, such as one cut short, is refused here.
  if (utf16_units(message) != sent_units) return std::nullopt;
  // Checked before parsing, so a value nested deeper than kMaxCallDepth is never built.
  if (!nesting_within(message, kMaxCallDepth)) return std::nullopt;
  // With exceptions turned off, text that is not JSON yields a discarded value, which fails the
  // object check below.
  nlohmann::json parsed = nlohmann::json::parse(message, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  auto command = parsed.find("command");
  if (command == parsed.end() || !command->is_string()) return std::nullopt;

  Call call{command->get<std::string>(), nlohmann::json::object()};
  // When both members are present, "bytes" is used and "args" is ignored. When neither is present,
  // the payload stays an empty JSON object.
  if (auto bytes = parsed.find("bytes"); bytes != parsed.end()) {
    if (!bytes->is_string()) return std::nullopt;
    auto decoded = decode_base64(bytes->get_ref<const std::string&>());
    if (!decoded) return std::nullopt;
    call.payload = std::move(*decoded);
  } else if (auto args = parsed.find("args"); args != parsed.end()) {
    call.payload = std::move(*args);
  }
  return call;
}

}  // namespace shell::detail
