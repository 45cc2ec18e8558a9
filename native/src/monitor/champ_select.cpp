/*
 * Turns the client's champion-select session into the page's view. The session is first read into
 * SessionRaw, and the local player is found in myTeam by cell id. That member supplies the
 * champion and position, the actions supply the lock flag and the bans, and both teams are mapped
 * last. Zero ids and empty positions become empty optionals throughout.
 */
#include "monitor/champ_select.hpp"

#include <algorithm>
#include <string>

#include "models/readers.hpp"

namespace corvane {

namespace {

// Zero means no champion: 0 gives none, 103 gives 103.
std::optional<std::uint32_t> champion_or_null(std::uint32_t id) {
  if (id == 0) return std::nullopt;
  return id;
}

// A picked champion wins over the intent. For example, championId 0 with intent 64 gives 64, and
// both 0 gives none.
std::optional<std::uint32_t> picked_or_intended(const TeamMemberRaw& member) {
  if (member.championId != 0) return member.championId;
  return champion_or_null(member.championPickIntent);
}

std::optional<std::string> position_or_null(const std::string& position) {
  if (position.empty()) return std::nullopt;
  return position;
}

}  // namespace

std::vector<TeamMember> map_my_team(const std::vector<TeamMemberRaw>& members,
                                    std::int64_t localPlayerCellId) {
  std::vector<TeamMember> team;
  team.reserve(members.size());
  for (const auto& member : members) {
    team.push_back(TeamMember{picked_or_intended(member), position_or_null(member.assignedPosition),
                              member.cellId == localPlayerCellId});
  }
  return team;
}

std::vector<TeamMember> map_their_team(const std::vector<TeamMemberRaw>& members) {
  std::vector<TeamMember> team;
  team.reserve(members.size());
  for (const auto& member : members) {
    team.push_back(TeamMember{champion_or_null(member.championId),
                              position_or_null(member.assignedPosition), false});
  }
  return team;
}

std::optional<ChampSelect> build_champ_select(const Json& session) {
  auto read = session_raw_from_value(session);
  if (!read) return std::nullopt;
  const SessionRaw& raw = read.value();

  // The first member whose cell matches is taken if several share it.
  auto me = std::find_if(raw.myTeam.begin(), raw.myTeam.end(), [&](const TeamMemberRaw& member) {
    return member.cellId == raw.localPlayerCellId;
  });
  // Without the local player in its own team there is no view at all.
  if (me == raw.myTeam.end()) return std::nullopt;

  ChampSelect view;
  view.championId = picked_or_intended(*me);
  view.assignedPosition = position_or_null(me->assignedPosition);
  for (const auto& group : raw.actions) {
    for (const auto& action : group) {
      if (action.actorCellId == raw.localPlayerCellId && action.type == "pick" &&
          action.completed) {
        view.locked = true;
      }
      // A linear duplicate check keeps first-seen order: completed bans 7, 0, 7, 12 give [7, 12].
      if (action.type == "ban" && action.completed && action.championId != 0 &&
          std::find(view.bans.begin(), view.bans.end(), action.championId) == view.bans.end()) {
        view.bans.push_back(action.championId);
      }
    }
  }
  view.myTeam = map_my_team(raw.myTeam, raw.localPlayerCellId);
  view.theirTeam = map_their_team(raw.theirTeam);
  return view;
}

}  // namespace corvane
