/*
 * Decodes UTF-8 one code point at a time with a strict decoder and builds the public helpers on
 * it: repair to U+FFFD, validation, lower-casing and trimming. The decoder rejects overlong forms,
 * surrogates and values above U+10FFFF. Every loop advances by the decoder's size, which is at
 * least one byte, so each loop ends. Non-ASCII lower-casing goes through towlower_l with a
 * "C.UTF-8" locale created once, so the process's own locale setting has no effect.
 */
#include "lcu/utf8.hpp"

#include <locale.h>
#include <wctype.h>

namespace corvane {
namespace {

struct Decoded {
  char32_t code = 0;
  std::size_t size = 1;  // bytes used; for an invalid sequence its maximal part
  bool valid = false;
};

// Precondition: at < s.size(). The lead byte sets the number of continuation bytes and the allowed
// range of the first one. E0 A0 80 gives code (0<<6|0x20)<<6|0 = U+0800, while E0 9F 80 fails at
// 9F with size 1, so each of its three bytes later becomes its own U+FFFD.
Decoded decode(std::string_view s, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return {b0, 1, true};
  int follow = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    follow = 1, code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    follow = 2, code = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;   // no overlong forms
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    follow = 3, code = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    // C0 and C1 (which could only start overlong forms), F5 to FF and stray continuation bytes 80
    // to BF are each one invalid byte.
    return {0, 1, false};
  }
  std::size_t size = 1;
  for (int i = 0; i < follow; ++i) {
    // A sequence cut off by the end of the input counts as one invalid part made of the bytes seen
    // so far.
    if (at + size >= s.size()) return {0, size, false};
    const auto b = static_cast<unsigned char>(s[at + size]);
    if (b < low || b > high) return {0, size, false};
    code = (code << 6) | (b & 0x3F);
    ++size;
    // Only the first continuation byte has a narrowed range; later ones accept the full 80 to BF.
    low = 0x80, high = 0xBF;
  }
  return {code, size, true};
}

// Expects a valid scalar value no greater than U+10FFFF. For example, U+00E9 gives C0|(0xE9>>6) =
// C3, then 80|(0xE9&0x3F) = A9.
void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// This list is the Unicode White_Space set, which includes NEL, NBSP and the line and paragraph
// separators.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The C library's Unicode case table, independent of the process's locale.
struct Utf8Locale {
  // newlocale returns null when the locale is unavailable; lower() then leaves non-ASCII code
  // points unchanged instead of failing.
  Utf8Locale() : handle(::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}
  ~Utf8Locale() {
    if (handle != nullptr) ::freelocale(handle);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;
  locale_t handle;
};

char32_t lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  // A function-local static, so the locale is created once, on first non-ASCII use, and freed at
  // exit.
  static const Utf8Locale locale;
  if (locale.handle == nullptr) return c;
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale.handle));
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  // This is only a starting size: each invalid byte grows from one byte to the three bytes of
  // U+FFFD.
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto d = decode(bytes, at);
    if (d.valid) {
      // Valid sequences are copied as their original bytes, not decoded and encoded again.
      out.append(bytes.substr(at, d.size));
    } else {
      out += "\xEF\xBF\xBD";
    }
    at += d.size;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto d = decode(bytes, at);
    if (!d.valid) return false;
    at += d.size;
  }
  return true;
}

std::string unicode_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto d = decode(text, at);
    at += d.size;
    if (!d.valid) {
      out += "\xEF\xBF\xBD";
    } else if (d.code == 0x130) {
      out += "i\xCC\x87";  // İ lowers to i and a combining dot above
    } else {
      encode(lower(d.code), out);
    }
  }
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto d = decode(text, begin);
    // Leading trimming stops at the first invalid sequence as well as at the first non-space.
    if (!d.valid || !is_white_space(d.code)) break;
    begin += d.size;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto d = decode(text, start);
    // The code point must end exactly at `end`; otherwise trimming stops. For "a\xC2\xA0", start
    // steps back from 2 to 1, C2 A0 decodes to U+00A0 with 1 + 2 = 3 = end, so end becomes 1 and
    // the result is "a".
    if (!d.valid || start + d.size != end || !is_white_space(d.code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace corvane
