/*
 * Hand-written JSON reader and writer for nlohmann::json values. A Parser moves a cursor through
 * the text by recursive descent and stops at the first fault, whose short message it keeps;
 * json_text::parse and parse_ordered_top wrap one run into a Result, and the ordered form keeps a
 * top-level object's entries in text order with repeated keys. write_value and write_string
 * produce compact text and share utf8_sequence with the parser, so malformed UTF-8 is refused on
 * input and replaced on output. format_double, describe and debug_string build the number and
 * found-value texts used by reading messages.
 */
#include "models/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "models/json_text.hpp"

namespace corvane {
namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 512;

// Only these four characters count as white space; a form feed or vertical tab is content, so it
// fails as "expected value" or "trailing characters".
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Length of the well-formed UTF-8 sequence at `p` (at most `avail` bytes), or 0.
std::size_t utf8_sequence(const unsigned char* p, std::size_t avail) {
  // Every caller passes avail of at least 1. Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF match no
  // branch and reach the final return 0.
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return 1;
  // cont checks bounds itself, so a sequence cut off by the end of the text yields 0 instead of
  // reading past it.
  auto cont = [&](std::size_t i) { return i < avail && (p[i] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // p[1] is read directly for the range checks below, so its presence is checked before cont
    // runs.
    if (avail < 2) return 0;
    const unsigned char b1 = p[1];
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogates
    return cont(1) && cont(2) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (avail < 2) return 0;
    const unsigned char b1 = p[1];
    if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // beyond U+10FFFF
    return cont(1) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

// Encodes one code point in 1 to 4 bytes; callers pass only values up to 0x10FFFF that are not
// surrogates. Example: 0xE9 is below 0x800, giving 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Recursive-descent parser over [p_, end_). Each parse method starts at the current character and
// advances p_ past what it consumed. On failure it returns false after fail() stored the message,
// and every caller then returns false at once, so error_ holds the first fault.
class Parser {
 public:
  // Only borrows the text, which must outlive the Parser.
  explicit Parser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  const std::string& error() const { return error_; }

  // One value with only white space around it.
  bool parse_document(Json& out) {
    skip_space();
    // Starts at depth 0: each array or object adds one before its limit check, so the outermost
    // container is depth 1 and 512 nested levels are the most accepted.
    if (!parse_value(out, 0)) return false;
    return finish();
  }

  // Like parse_document, but a top-level object's members go into out.entries in text order with
  // repeated keys kept, not merged into a Json object. Members are read at depth 1, the depth
  // parse_object would give them, so the nesting limit is the same in both forms.
  bool parse_document_ordered(json_text::OrderedTop& out) {
    skip_space();
    if (p_ != end_ && *p_ == '{') {
      out.is_object = true;
      ++p_;
      skip_space();
      if (p_ != end_ && *p_ == '}') {
        ++p_;
        return finish();
      }
      while (true) {
        std::string key;
        Json value;
        if (!parse_member(key, value, 1)) return false;
        out.entries.emplace_back(std::move(key), std::move(value));
        skip_space();
        if (p_ == end_) return fail("EOF while parsing an object");
        if (*p_ == ',') {
          ++p_;
          continue;
        }
        if (*p_ == '}') {
          ++p_;
          return finish();
        }
        return fail("expected `,` or `}`");
      }
    }
    // Any other top-level value, arrays included, is parsed normally into out.value, and is_object
    // stays false.
    if (!parse_value(out.value, 0)) return false;
    return finish();
  }

 private:
  // Returns false so callers can write return fail(...) in one step.
  bool fail(const char* message) {
    error_ = message;
    return false;
  }

  // Ends a document: after trailing white space nothing may remain, so "1 2" fails with "trailing
  // characters".
  bool finish() {
    skip_space();
    if (p_ != end_) return fail("trailing characters");
    return true;
  }

  void skip_space() {
    while (p_ != end_ && is_space(*p_)) ++p_;
  }

  // Compares the whole word before advancing, so "nul" at the end of the text or "nulx" fails
  // without moving p_.
  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      return fail(p_ == end_ ? "EOF while parsing a value" : "expected value");
    }
    p_ += word.size();
    return true;
  }

  // Chooses the value kind from the first character alone; depth counts the containers already
  // open, and each container call gets depth + 1.
  bool parse_value(Json& out, int depth) {
    if (p_ == end_) return fail("EOF while parsing a value");
    switch (*p_) {
      case 'n':
        if (!literal("null")) return false;
        out = nullptr;
        return true;
      case 't':
        if (!literal("true")) return false;
        out = true;
        return true;
      case 'f':
        if (!literal("false")) return false;
        out = false;
        return true;
      case '"': {
        std::string s;
        if (!parse_string(s)) return false;
        out = std::move(s);
        return true;
      }
      case '[':
        return parse_array(out, depth + 1);
      case '{':
        return parse_object(out, depth + 1);
      default:
        // A leading '+' or '.' is not a number start and falls through to "expected value".
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return parse_number(out);
        return fail("expected value");
    }
  }

  // Replaces out with an empty array, then fills it in place through items, which stays valid
  // because out is not reassigned while the loop runs.
  bool parse_array(Json& out, int depth) {
    if (depth > kMaxDepth) return fail("recursion limit exceeded");
    ++p_;  // '['
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    skip_space();
    // An empty array is accepted only right after '['; in [1,] the comma leads to parse_value at
    // ']', which fails with "expected value".
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    while (true) {
      skip_space();
      // Each element is created in the vector and parsed straight into it. On failure the partial
      // array stays in out, but callers only pass the false on.
      items.emplace_back();
      if (!parse_value(items.back(), depth)) return false;
      skip_space();
      if (p_ == end_) return fail("EOF while parsing a list");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      return fail("expected `,` or `]`");
    }
  }

  // `"key": value`, white space before the key skipped.
  bool parse_member(std::string& key, Json& value, int depth) {
    // Shared by parse_object and the ordered top level; after a trailing comma, as in {"a":1,},
    // the '}' fails here with "key must be a string".
    skip_space();
    if (p_ == end_) return fail("EOF while parsing an object");
    if (*p_ != '"') return fail("key must be a string");
    if (!parse_string(key)) return false;
    skip_space();
    if (p_ == end_) return fail("EOF while parsing an object");
    if (*p_ != ':') return fail("expected `:`");
    ++p_;
    skip_space();
    // The value keeps the container's depth; parse_value adds one only when the value is itself a
    // container.
    return parse_value(value, depth);
  }

  bool parse_object(Json& out, int depth) {
    if (depth > kMaxDepth) return fail("recursion limit exceeded");
    ++p_;  // '{'
    // object_t orders its keys itself, so text order is lost here; parse_document_ordered is the
    // path that keeps it.
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    while (true) {
      std::string key;
      Json value;
      if (!parse_member(key, value, depth)) return false;
      members.insert_or_assign(std::move(key), std::move(value));  // the later one wins
      skip_space();
      if (p_ == end_) return fail("EOF while parsing an object");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      return fail("expected `,` or `}`");
    }
  }

  // Reads exactly four hex digits of either case, most significant first: "00e9" gives
  // ((0*16+0)*16+14)*16+9 = 233. The length is checked first so the loop never passes end_; a bad
  // digit fails after p_ has moved past it.
  bool hex4(std::uint32_t& out) {
    if (end_ - p_ < 4) return fail("EOF while parsing a string");
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      std::uint32_t d;
      if (c >= '0' && c <= '9') {
        d = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return fail("invalid escape");
      }
      out = out * 16 + d;
    }
    return true;
  }

  // Called with p_ on the opening quote; appends the decoded contents to out and leaves p_ after
  // the closing quote. Non-ASCII bytes are copied only as sequences utf8_sequence accepts, and
  // escapes go through append_utf8, so out is always well-formed UTF-8.
  bool parse_string(std::string& out) {
    ++p_;  // opening quote
    while (true) {
      // Copy the run of plain ASCII in one go.
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        // The run stops at anything that needs handling: the closing quote, a backslash, a raw
        // control byte, or a byte of 0x80 or above.
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      out.append(run, p_);
      if (p_ == end_) return fail("EOF while parsing a string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      // Raw tabs and newlines inside a string are refused; only their escaped forms are allowed.
      if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string");
      if (c >= 0x80) {
        const std::size_t n = utf8_sequence(reinterpret_cast<const unsigned char*>(p_),
                                            static_cast<std::size_t>(end_ - p_));
        if (n == 0) return fail("invalid unicode code point");
        out.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      ++p_;
      if (p_ == end_) return fail("EOF while parsing a string");
      switch (*p_++) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          std::uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
              return fail("unexpected end of hex escape");
            }
            p_ += 2;
            std::uint32_t low;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          // A single escape gives a value below 0x10000 that is not a surrogate, and a pair gives
          // at most 0x10FFFF, so append_utf8 gets only encodable code points.
          append_utf8(out, cp);
          break;
        }
        default:
          // Escapes outside the JSON set, such as \x or \', fail here.
          return fail("invalid escape");
      }
    }
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // Whether the unsigned number text [first, last), already known to be out of
  // range, is too large rather than too small: the decimal exponent of its
  // leading significant digit is then far above zero, never near it.
  static bool beyond_largest(const char* first, const char* last) {
    // Capping the exponent at 10^9 keeps exponent * 10 from overflowing long long when the
    // exponent text is very long.
    constexpr long long kClamp = 1'000'000'000;
    long long int_len = 0;
    long long leading_zeros = 0;  // digits before the first non-zero one
    bool in_fraction = false;
    bool significant = false;
    const char* q = first;
    // Walks the mantissa up to any exponent, counting the digits before the point and the zeros
    // before the first non-zero digit, which may run into the fraction.
    for (; q != last && *q != 'e' && *q != 'E'; ++q) {
      if (*q == '.') {
        in_fraction = true;
        continue;
      }
      if (!in_fraction) ++int_len;
      if (*q != '0') significant = true;
      if (!significant) ++leading_zeros;
    }
    long long exponent = 0;
    if (q != last) {
      ++q;
      const bool minus = *q == '-';
      if (*q == '+' || *q == '-') ++q;
      for (; q != last; ++q) exponent = std::min(kClamp, exponent * 10 + (*q - '0'));
      if (minus) exponent = -exponent;
    }
    // int_len - 1 - leading_zeros is the power of ten of the first significant digit. Example:
    // "0.000123e-400" has int_len 1 and leading_zeros 4, so 1-1-4-400 = -404 < 0, too small;
    // "1e400" gives 0+400 >= 0, too large.
    return int_len - 1 - leading_zeros + exponent >= 0;
  }

  // Checks the JSON number grammar first and leaves p_ after the number, then chooses the kind.
  // Text with no fraction or exponent becomes an unsigned or signed 64-bit integer when it fits;
  // anything else becomes a double, read by from_chars over the whole text, sign included.
  bool parse_number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return fail("EOF while parsing a value");
    if (!is_digit(*p_)) return fail("invalid number");
    const char* digits = p_;
    // A leading zero stands alone: in "01" only the 0 is taken, and the 1 is left for the caller
    // to refuse.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    const char* digits_end = p_;
    bool is_float = false;
    if (p_ != end_ && *p_ == '.') {
      is_float = true;
      ++p_;
      if (p_ == end_ || !is_digit(*p_))
        return fail(p_ == end_ ? "EOF while parsing a value" : "invalid number");
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      is_float = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_))
        return fail(p_ == end_ ? "EOF while parsing a value" : "invalid number");
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (!is_float) {
      std::uint64_t magnitude = 0;
      bool overflow = false;
      for (const char* d = digits; d != digits_end; ++d) {
        const auto digit = static_cast<std::uint64_t>(*d - '0');
        // Checked before multiplying so magnitude never wraps: 18446744073709551615 fits, while
        // 18446744073709551616 sets overflow and is read as a double.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
          overflow = true;
          break;
        }
        magnitude = magnitude * 10 + digit;
      }
      if (!overflow) {
        if (!negative) {
          out = static_cast<Json::number_unsigned_t>(magnitude);
          return true;
        }
        constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
        if (magnitude != 0 && magnitude <= kMinMagnitude) {
          // -(2^63) is representable although 2^63 is not.
          out = static_cast<Json::number_integer_t>(magnitude == kMinMagnitude
                                                        ? std::numeric_limits<std::int64_t>::min()
                                                        : -static_cast<std::int64_t>(magnitude));
          return true;
        }
        // "-0" and negatives beyond 64 bits are floating-point.
      }
    }
    double value = 0;
    // Parses the same span the grammar check consumed; if ptr does not reach p_, the number is
    // reported as invalid.
    const auto [ptr, ec] = std::from_chars(start, p_, value);
    if (ptr != p_) return fail("invalid number");
    // Example: "1e-400" becomes 0.0 and "-1e-400" becomes -0.0, while "1e400" fails with "number
    // out of range".
    if (ec == std::errc::result_out_of_range) {
      // Underflow reads as zero; overflow has no number to hold it.
      if (beyond_largest(digits, p_) || std::isinf(value)) return fail("number out of range");
      value = negative ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
      return fail("invalid number");
    }
    // A last guard so that no infinity or NaN is stored in out.
    if (!std::isfinite(value)) return fail("number out of range");
    out = static_cast<Json::number_float_t>(value);
    return true;
  }

  // Cursor at the next unread character; end_ is one past the last character of the text.
  const char* p_;
  const char* end_;
  // Message of the first failure; empty until fail() runs.
  std::string error_;
};

// Appends `text` as a JSON string literal; malformed UTF-8 becomes U+FFFD.
void write_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    const unsigned char c = *p;
    // Non-ASCII bytes are copied only as whole well-formed sequences. A rejected byte becomes
    // U+FFFD and only that byte is skipped, so a valid sequence right after it is still kept.
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence(p, static_cast<std::size_t>(end - p));
      if (n == 0) {
        out.append("\xEF\xBF\xBD");
        ++p;
      } else {
        out.append(reinterpret_cast<const char*>(p), n);
        p += n;
      }
      continue;
    }
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\r':
        out.append("\\r");
        break;
      default:
        if (c < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++p;
  }
  out.push_back('"');
}

// Writes compact text with no white space: integers in decimal, strings and object keys through
// write_string, and object members in object_t's key order.
void write_value(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      out.append(value.get<bool>() ? "true" : "false");
      return;
    case Json::value_t::number_unsigned:
      out.append(std::to_string(value.get<Json::number_unsigned_t>()));
      return;
    case Json::value_t::number_integer:
      out.append(std::to_string(value.get<Json::number_integer_t>()));
      return;
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      // Non-finite doubles have no JSON form and are written as null; finite ones use
      // format_double, so 100.0 prints as 100.0 and 1e20 as 1e20.
      out.append(std::isfinite(d) ? json_text::format_double(d) : "null");
      return;
    }
    case Json::value_t::string:
      write_string(out, value.get_ref<const Json::string_t&>());
      return;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value.get_ref<const Json::array_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        write_value(out, item);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(out, key);
        out.push_back(':');
        write_value(out, item);
      }
      out.push_back('}');
      return;
    }
    default:  // null, and kinds the parser never makes
      out.append("null");
      return;
  }
}

// The quoted form of a found string in reading messages: \t \r \n \0 and \u{hex}
// for characters that do not print.
bool prints(std::uint32_t cp) {
  struct Range {
    std::uint32_t first, last;
  };
  // Controls, separators other than the space, format characters, combining
  // marks, private use and non-characters.
  static constexpr Range kHidden[] = {
      {0x0000, 0x001F}, {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x0300, 0x036F},   {0x0483, 0x0489},
      {0x0591, 0x05BD}, {0x0600, 0x0605}, {0x0610, 0x061A}, {0x061C, 0x061C},   {0x064B, 0x065F},
      {0x0670, 0x0670}, {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x1680, 0x1680},   {0x180E, 0x180E},
      {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x2000, 0x200F}, {0x2028, 0x202F},   {0x205F, 0x206F},
      {0x20D0, 0x20F0}, {0x3000, 0x3000}, {0xD800, 0xF8FF}, {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},
      {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFF0, 0xFFFB}, {0xE0000, 0xE01EF}, {0xF0000, 0x10FFFF},
  };
  // Checked before the table: any code point whose low 16 bits are FFFE or FFFF does not print,
  // e.g. 0x1FFFE & 0xFFFE = 0xFFFE.
  if ((cp & 0xFFFE) == 0xFFFE) return false;
  // A linear scan of inclusive ranges; a match hides the code point, and anything that matches no
  // range prints.
  for (const auto& r : kHidden) {
    if (cp >= r.first && cp <= r.last) return false;
  }
  return true;
}

std::string debug_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    std::size_t n = utf8_sequence(p, static_cast<std::size_t>(end - p));
    std::uint32_t cp;
    if (n == 0) {
      cp = 0xFFFD;
      n = 1;
    } else if (n == 1) {
      cp = p[0];
    } else if (n == 2) {
      cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    } else if (n == 3) {
      cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    } else {
      cp = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
    switch (cp) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\n':
        out.append("\\n");
        break;
      case 0:
        out.append("\\0");
        break;
      default:
        if (prints(cp)) {
          append_utf8(out, cp);
        } else {
          out.append("\\u{");
          bool started = false;
          for (int shift = 20; shift >= 0; shift -= 4) {
            const auto digit = (cp >> shift) & 0xF;
            if (digit != 0 || started || shift == 0) {
              out.push_back(kHex[digit]);
              started = true;
            }
          }
          out.push_back('}');
        }
    }
    p += n;
  }
  out.push_back('"');
  return out;
}

}  // namespace

namespace json_text {

// On failure the partly built value is dropped and only the parser's message is returned.
Result<Json> parse(std::string_view text) {
  Parser parser(text);
  Json value;
  if (!parser.parse_document(value)) return Result<Json>::fail(parser.error());
  return Result<Json>::ok(std::move(value));
}

Result<OrderedTop> parse_ordered_top(std::string_view text) {
  Parser parser(text);
  OrderedTop top;
  if (!parser.parse_document_ordered(top)) return Result<OrderedTop>::fail(parser.error());
  return Result<OrderedTop>::ok(std::move(top));
}

// Takes the shortest round-trip digits from to_chars in scientific form, splits them into a digit
// string and a decimal exponent, then lays them out. Example: 1234.5 gives "1.2345e+03", digits
// "12345", exponent 3 and int_len 4, so "1234.5"; 100.0 gives digits "1", padded to "100" plus
// ".0".
std::string format_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Zero lies below 1e-5 and would otherwise take the exponent form, so it is written here as 0.0
  // or -0.0.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  // Shortest round-trip digits, as d.ddde±x.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const auto e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  // The exponent from to_chars may carry '+' and leading zeros, as in "+03"; from_chars does not
  // take '+', which is why it is removed, and reads "03" as 3.
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e16) {
    if (exponent >= 0) {
      const auto int_len = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, int_len);
        out.push_back('.');
        out += digits.substr(int_len);
      }
    } else {
      // Example: 0.00012 has digits "12" and exponent -4, so "0." is followed by three zeros and
      // then "12".
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return out;
  }
  // Outside the plain range: one digit, an optional fraction, then e and the exponent with no '+'
  // or padding, so 1.5e-7 gives "1.5e-7" and 1e20 gives "1e20".
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out += digits.substr(1);
  }
  out.push_back('e');
  out += std::to_string(exponent);
  return out;
}

// Strings are shown through debug_string, floats through format_double (1.0 reads "floating point
// `1.0`"), and containers only by kind.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<Json::number_unsigned_t>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<Json::number_integer_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + format_double(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + debug_string(value.get_ref<const Json::string_t&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "bytes";
  }
}

}  // namespace json_text

// Drops the parser's message; callers that need it use json_text::parse.
std::optional<Json> parse_json(std::string_view text) {
  auto parsed = json_text::parse(text);
  if (!parsed) return std::nullopt;
  return std::move(parsed.value());
}

std::string to_compact_json(const Json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

std::string json_string(std::string_view text) {
  std::string out;
  // Reserves for text that needs no escapes: its own length plus the two quotes.
  out.reserve(text.size() + 2);
  write_string(out, text);
  return out;
}

}  // namespace corvane
