// The champion-select view built from the client's session.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "models/json.hpp"
#include "models/records.hpp"

namespace corvane {

// The view of `session` (object or array form); none when the session cannot
// be read or the local player is not in its own team.
std::optional<ChampSelect> build_champ_select(const Json& session);

// The player's team: the pick intent stands in for a champion not yet picked.
std::vector<TeamMember> map_my_team(const std::vector<TeamMemberRaw>& members,
                                    std::int64_t localPlayerCellId);

// The other team: only picked champions are shown.
std::vector<TeamMember> map_their_team(const std::vector<TeamMemberRaw>& members);

}  // namespace corvane
