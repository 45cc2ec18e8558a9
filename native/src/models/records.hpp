// The records shared between the client, the monitor, the commands and the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// Defaulted equality below compares every field, so a change to any one of them makes
// status_equals report a different snapshot.
struct Summoner {
  std::string puuid;
  std::string gameName;
  std::string tagLine;
  std::uint32_t summonerLevel = 0;
  std::uint32_t profileIconId = 0;

  bool operator==(const Summoner&) const = default;
};

struct TeamMember {
  // Empty when no champion is known: a zero id maps to none, and for the player's own team the
  // pick intent is used first.
  std::optional<std::uint32_t> championId;
  // Empty when the client's assigned position is an empty string.
  std::optional<std::string> position;
  bool isMe = false;

  bool operator==(const TeamMember&) const = default;
};

struct ChampSelect {
  std::optional<std::uint32_t> championId;
  // Set once any completed "pick" action whose actor cell is the local player's cell is seen;
  // nothing clears it during that scan.
  bool locked = false;
  std::optional<std::string> assignedPosition;
  std::vector<TeamMember> myTeam;
  std::vector<TeamMember> theirTeam;
  // Distinct nonzero champion ids of completed "ban" actions, in the order first seen.
  std::vector<std::uint32_t> bans;

  bool operator==(const ChampSelect&) const = default;
};

// The status snapshot published to the page.
struct LcuStatus {
  // LcuStatus has no operator==; status_equals compares these five fields one by one.
  bool connected = false;
  std::optional<std::string> phase;
  std::optional<Summoner> summoner;
  std::optional<ChampSelect> champSelect;
  std::optional<std::string> error;
};

// The client's champion-select session as read.
struct TeamMemberRaw {
  // Compared with localPlayerCellId to find the local player and to set isMe.
  std::int64_t cellId = 0;
  std::uint32_t championId = 0;
  // Used for the player's own team only, and only when championId is 0.
  std::uint32_t championPickIntent = 0;
  std::string assignedPosition;
};

struct ActionRaw {
  std::int64_t actorCellId = 0;
  std::uint32_t championId = 0;
  bool completed = false;
  std::string type;
};

struct SessionRaw {
  std::int64_t localPlayerCellId = 0;
  std::vector<TeamMemberRaw> myTeam;
  std::vector<TeamMemberRaw> theirTeam;
  // Nested groups of actions; build_champ_select scans every action of every group.
  std::vector<std::vector<ActionRaw>> actions;
};

// The build that the page asks to write into the client.
struct Runes {
  std::uint32_t primaryStyleId = 0;
  std::uint32_t subStyleId = 0;
  std::vector<std::uint32_t> perks;
};

struct ItemBlock {
  std::string title;
  std::vector<std::uint32_t> ids;
};

struct ImportRequest {
  std::uint32_t championId = 0;
  std::string championName;
  Runes runes;
  std::uint32_t spells[2] = {0, 0};
  std::vector<ItemBlock> itemBlocks;
};

struct ImportStep {
  std::string label;
  std::optional<std::string> error;
};

struct RecommendedPage {
  std::string position;
  std::uint32_t primaryStyleId = 0;
  std::uint32_t subStyleId = 0;
  std::vector<std::uint32_t> perks;
  std::vector<std::uint32_t> spells;
};

}  // namespace corvane
