/*
 * Builds compact JSON text by hand for the records sent to the page. ObjectWriter appends key and
 * value pairs in call order: text values go through json_string, numbers through std::to_string,
 * and raw splices in JSON that is already written. array_of joins items with commas, so nested
 * records are written first and passed to raw. An empty optional is written as null, so every key
 * is always present.
 */
#include "models/writers.hpp"

#include <optional>
#include <string>

#include "models/json.hpp"

namespace corvane {
namespace {

// Builds one compact object, keys in the order they are added.
class ObjectWriter {
 public:
  ObjectWriter() { out_.push_back('{'); }

  ObjectWriter& raw(const char* key, const std::string& json) {
    // A comma goes in only when the buffer holds more than the opening brace. For example, after
    // "{" (size 1) no comma is added, but after {"a":1 a comma is.
    if (out_.size() > 1) out_.push_back(',');
    out_.push_back('"');
    // Keys are appended verbatim with no escaping; every caller here passes a plain literal.
    out_.append(key);
    out_.append("\":");
    out_.append(json);
    return *this;
  }
  ObjectWriter& text(const char* key, const std::string& value) {
    return raw(key, json_string(value));
  }
  ObjectWriter& text(const char* key, const std::optional<std::string>& value) {
    return raw(key, value ? json_string(*value) : "null");
  }
  ObjectWriter& number(const char* key, std::uint32_t value) {
    return raw(key, std::to_string(value));
  }
  ObjectWriter& number(const char* key, const std::optional<std::uint32_t>& value) {
    return raw(key, value ? std::to_string(*value) : "null");
  }
  ObjectWriter& flag(const char* key, bool value) { return raw(key, value ? "true" : "false"); }

  // Moves the buffer out, so each writer serves one chain ending in done.
  std::string done() {
    out_.push_back('}');
    return std::move(out_);
  }

 private:
  std::string out_;
};

// write must return the JSON text of one item; an empty vector yields "[]".
template <class T, class Write>
std::string array_of(const std::vector<T>& items, Write write) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    out.append(write(items[i]));
  }
  out.push_back(']');
  return out;
}

std::string id_list(const std::vector<std::uint32_t>& ids) {
  return array_of(ids, [](std::uint32_t id) { return std::to_string(id); });
}

}  // namespace

// Keys follow the field order of Summoner, and all five are always written.
std::string serialize_summoner(const Summoner& summoner) {
  return ObjectWriter()
      .text("puuid", summoner.puuid)
      .text("gameName", summoner.gameName)
      .text("tagLine", summoner.tagLine)
      .number("summonerLevel", summoner.summonerLevel)
      .number("profileIconId", summoner.profileIconId)
      .done();
}

std::string serialize_team_member(const TeamMember& member) {
  return ObjectWriter()
      .number("championId", member.championId)
      .text("position", member.position)
      .flag("isMe", member.isMe)
      .done();
}

std::string serialize_champ_select(const ChampSelect& view) {
  return ObjectWriter()
      .number("championId", view.championId)
      .flag("locked", view.locked)
      .text("assignedPosition", view.assignedPosition)
      .raw("myTeam", array_of(view.myTeam, serialize_team_member))
      .raw("theirTeam", array_of(view.theirTeam, serialize_team_member))
      .raw("bans", id_list(view.bans))
      .done();
}

std::string serialize_status(const LcuStatus& status) {
  return ObjectWriter()
      .flag("connected", status.connected)
      .text("phase", status.phase)
      .raw("summoner", status.summoner ? serialize_summoner(*status.summoner) : "null")
      .raw("champSelect", status.champSelect ? serialize_champ_select(*status.champSelect) : "null")
      .text("error", status.error)
      .done();
}

std::string serialize_import_steps(const std::vector<ImportStep>& steps) {
  return array_of(steps, [](const ImportStep& step) {
    return ObjectWriter().text("label", step.label).text("error", step.error).done();
  });
}

std::string serialize_recommended_pages(const std::vector<RecommendedPage>& pages) {
  return array_of(pages, [](const RecommendedPage& page) {
    return ObjectWriter()
        .text("position", page.position)
        .number("primaryStyleId", page.primaryStyleId)
        .number("subStyleId", page.subStyleId)
        .raw("perks", id_list(page.perks))
        .raw("spells", id_list(page.spells))
        .done();
  });
}

bool status_equals(const LcuStatus& a, const LcuStatus& b) {
  // Summoner and ChampSelect comparisons use their defaulted equality, so nested team members and
  // bans are compared element by element.
  return a.connected == b.connected && a.phase == b.phase && a.summoner == b.summoner &&
         a.champSelect == b.champSelect && a.error == b.error;
}

}  // namespace corvane
