#include "lcu/recommended_pages.hpp"

#include <cwchar>
#include <locale>
#include <optional>
#include <string>

namespace corvane {
namespace {

// A non-negative JSON integer, cut to its low 32 bits.
std::optional<std::uint32_t> low_u32(const Json& value) {
  if (value.is_number_unsigned()) return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(number));
  }
  return std::nullopt;
}

std::uint32_t member_u32(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return 0;
  return low_u32(*found).value_or(0);
}

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c) {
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

// The next code point of valid UTF-8 text (JSON strings are valid UTF-8).
char32_t next_code_point(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  while (extra-- > 0 && at < text.size()) {
    c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return c;
}

// Lower-cases every code point by the Unicode tables of the C.UTF-8 locale,
// independent of the process's own locale; ASCII only where that locale is
// missing.
std::string to_lower(const std::string& text) {
  static const std::ctype<wchar_t>* const facet = []() -> const std::ctype<wchar_t>* {
    try {
      static const std::locale utf8("C.UTF-8");
      return &std::use_facet<std::ctype<wchar_t>>(utf8);
    } catch (...) {
      return nullptr;
    }
  }();
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = next_code_point(text, at);
    if (facet != nullptr) {
      c = static_cast<char32_t>(facet->tolower(static_cast<wchar_t>(c)));
    } else if (c >= U'A' && c <= U'Z') {
      c += U'a' - U'A';
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::vector<std::uint32_t> collect_ids(const Json& value) {
  std::vector<std::uint32_t> ids;
  if (!value.is_array()) return ids;
  for (const auto& element : value) {
    const Json* candidate = &element;
    if (element.is_object()) {
      const auto found = element.find("id");
      if (found == element.end()) continue;
      candidate = &*found;
    }
    if (auto id = low_u32(*candidate)) ids.push_back(*id);
  }
  return ids;
}

std::vector<RecommendedPage> parse_recommended_pages(const Json& value) {
  std::vector<RecommendedPage> pages;
  if (!value.is_array()) return pages;
  static const Json kNone;
  for (const auto& element : value) {
    if (!element.is_object()) continue;  // no primary style: never complete
    const auto field = [&element](const char* key) -> const Json& {
      const auto found = element.find(key);
      return found == element.end() ? kNone : *found;
    };

    RecommendedPage page;
    const Json& position = field("position");
    if (position.is_string()) page.position = to_lower(position.get_ref<const std::string&>());
    page.primaryStyleId = member_u32(element, "primaryPerkStyleId");
    page.subStyleId = member_u32(element, "secondaryPerkStyleId");
    page.perks = collect_ids(field("perks"));
    page.spells = collect_ids(field("summonerSpellIds"));

    if (page.perks.size() != 9 || page.primaryStyleId == 0 || page.spells.size() != 2) continue;
    bool repeated = false;
    for (const auto& taken : pages) repeated = repeated || taken.perks == page.perks;
    if (!repeated) pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace corvane
