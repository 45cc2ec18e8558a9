// Compact JSON text of the records, keys in field order, every key written.
#pragma once

#include <string>
#include <vector>

#include "models/records.hpp"

namespace corvane {

std::string serialize_status(const LcuStatus& status);
std::string serialize_summoner(const Summoner& summoner);
std::string serialize_champ_select(const ChampSelect& view);
std::string serialize_team_member(const TeamMember& member);

// The answers of import_build ({label, error} each) and lcu_recommended_pages
// ({position, primaryStyleId, subStyleId, perks, spells} each), as JSON arrays.
std::string serialize_import_steps(const std::vector<ImportStep>& steps);
std::string serialize_recommended_pages(const std::vector<RecommendedPage>& pages);

// Field-by-field equality of two snapshots; decides whether one is a change.
bool status_equals(const LcuStatus& a, const LcuStatus& b);

}  // namespace corvane
