/*
 * Implements the two read-only commands. Each sends one GET through lcu_request, parses the JSON
 * result and serializes it again as the answer text. A failed request's error text becomes the
 * command's rejection unchanged.
 */
#include "lib/query_commands.hpp"

#include <array>
#include <string_view>

#include "lcu/match_history.hpp"
#include "lcu/recommended_pages.hpp"
#include "lcu/requests.hpp"
#include "models/json.hpp"
#include "models/writers.hpp"

namespace corvane {

boost::asio::awaitable<Result<std::string>> lcu_match_ids(LcuState& state,
                                                          LcuCredentials credentials) {
  auto answer = co_await lcu_request(
      state.client, credentials, HttpMethod::Get,
      "/lol-match-history/v1/products/lol/current-summoner/matches?begIndex=0&endIndex=20");
  if (!answer) co_return Result<std::string>::fail(answer.error());

  auto ids = parse_match_ids(answer.value());
  // The list is capped at kMatchIdLimit (20), whatever number of ids the client returns.
  if (ids.size() > kMatchIdLimit) ids.resize(kMatchIdLimit);
  Json list = Json::array();
  for (auto& id : ids) list.push_back(std::move(id));
  co_return Result<std::string>::ok(to_compact_json(list));
}

// The match is exact and case-sensitive: "middle" passes through, while "Top", "mid" or no
// position give "none".
std::string recommended_position(const std::optional<std::string>& position) {
  static constexpr std::array<std::string_view, 5> kPositions = {"top", "jungle", "middle",
                                                                 "bottom", "utility"};
  if (position) {
    for (const auto known : kPositions) {
      if (*position == known) return *position;
    }
  }
  return "none";
}

boost::asio::awaitable<Result<std::string>> lcu_recommended_pages(
    LcuState& state, std::uint32_t champion_id, std::optional<std::string> position,
    LcuCredentials credentials) {
  // For example, champion 103 with "middle" gives
  // "/lol-perks/v1/recommended-pages/champion/103/position/middle/map/11".
  const std::string path = "/lol-perks/v1/recommended-pages/champion/" +
                           std::to_string(champion_id) + "/position/" +
                           recommended_position(position) + "/map/11";
  auto answer = co_await lcu_request(state.client, credentials, HttpMethod::Get, path);
  if (!answer) co_return Result<std::string>::fail(answer.error());
  co_return Result<std::string>::ok(
      serialize_recommended_pages(parse_recommended_pages(answer.value())));
}

}  // namespace corvane
