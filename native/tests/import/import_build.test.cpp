/*
 * Runs the import_build command end to end against a fake client through CommandHarness. Each test
 * sets routes on harness.lcu, calls the command, and checks both the list of steps it answers with
 * and the exact order of requests the fake received. The fixture connects and routes a
 * champion-select client whose every request succeeds, and tests then override single routes. The
 * answer always holds a Runes step and a Sorts step, and holds an Objets step only when some item
 * block has ids. A failure ends only its own step; the steps after it still run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "command_harness.hpp"
#include "import/documents.hpp"
#include "import/steps.hpp"

namespace corvane {
namespace {

using command_testing::CommandHarness;
using fake::Answer;

Json parse(const std::string& text) {
  return parse_json(text).value();
}

// The paths the fake answers. kSets contains 42 because the summoner route answers summonerId 42.
constexpr const char* kPages = "/lol-perks/v1/pages";
constexpr const char* kCurrentPage = "/lol-perks/v1/currentpage";
constexpr const char* kSession = "/lol-champ-select/v1/session";
constexpr const char* kSelection = "/lol-champ-select/v1/session/my-selection";
constexpr const char* kSummoner = "/lol-summoner/v1/current-summoner";
constexpr const char* kSets = "/lol-item-sets/v1/item-sets/42/sets";

// The body expected for every post of the new page: "Corvane " plus the champion name, with the
// request's styles and perks.
const std::string kRunePage =
    R"({"current":true,"name":"Corvane Ahri","primaryStyleId":8100,)"
    R"("selectedPerkIds":[8112,8139,8138,8135,8009,8014,5008,5008,5001],"subStyleId":8000})";

// The item blocks are spliced in as raw JSON text, so a test can pass any block list.
Json request_json(const std::string& item_blocks) {
  return parse(R"({"request":{"championName":"Ahri","championId":103,
      "runes":{"primaryStyleId":8100,"subStyleId":8000,
               "perks":[8112,8139,8138,8135,8009,8014,5008,5008,5001]},
      "spells":[4,14],"itemBlocks":)" +
               item_blocks + "}}");
}

const char* kBlocks = R"([{"title":"Départ","ids":[1055,2003,2003]},{"title":"Vide","ids":[]}])";

// A client in champion select where every request succeeds.
class ImportBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.connect();
    answer_every_request();
  }

  // Routes a successful client. Of the listed pages, only 1 and 8 are deleted: they are
  // "Corvane"-titled in exact case, with an integer id and a boolean true isDeletable. Page 2 has
  // another title, 3 is not deletable, "4" has a text id, 5 is lower case, -6 is negative, and 7
  // has a text isDeletable. The session puts the local member at cell 1 with spells 14 and 4.
  void answer_every_request() {
    auto& lcu = harness.lcu;
    lcu.set_route("GET", kPages, Answer::json(200, R"([
        {"id":1,"name":"Corvane Lux","isDeletable":true},
        {"id":2,"name":"Mine","isDeletable":true},
        {"id":3,"name":"Corvane Old","isDeletable":false},
        {"id":"4","name":"Corvane Text","isDeletable":true},
        {"id":5,"name":"corvane lower","isDeletable":true},
        {"id":-6,"name":"Corvane Negative","isDeletable":true},
        {"id":7,"name":"Corvane","isDeletable":"true"},
        {"id":8,"name":"Corvane","isDeletable":true}])"));
    lcu.set_route("DELETE", std::string(kPages) + "/1", Answer::json(204, ""));
    lcu.set_route("DELETE", std::string(kPages) + "/8", Answer::json(204, ""));
    lcu.set_route("POST", kPages, Answer::json(200, R"({"id":50})"));
    lcu.set_route("GET", kSession, Answer::json(200, R"({"localPlayerCellId":1,"myTeam":[
        {"cellId":0,"spell1Id":4,"spell2Id":7},{"cellId":1,"spell1Id":14,"spell2Id":4}]})"));
    lcu.set_route("PATCH", kSelection, Answer::json(204, ""));
    lcu.set_route("GET", kSummoner, Answer::json(200, R"({"summonerId":42,"puuid":"p"})"));
    lcu.set_route("GET", kSets, Answer::json(200, R"({"accountId":42,"timestamp":1,"itemSets":[
        {"title":"Corvane Ahri","associatedChampions":[103],"uid":"old"},
        {"title":"Mine","associatedChampions":[103],"uid":"user","blocks":[]}]})"));
    lcu.set_route("PUT", kSets, Answer::json(201, ""));
  }

  // The steps of the answer as (label, error) pairs, checking the text too.
  static Json steps(std::initializer_list<std::pair<const char*, Json>> expected) {
    Json list = Json::array();
    for (const auto& [label, error] : expected)
      list.push_back({{"label", label}, {"error", error}});
    return list;
  }

  // Each request as "METHOD target", in the order the fake received it.
  std::vector<std::string> lines() const { return harness.request_lines(); }

  CommandHarness harness;
};

TEST_F(ImportBuild, WritesRunesSpellsAndItems) {
  const auto answer = harness.call("import_build", request_json(kBlocks));
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.text, R"([{"label":"Runes","error":null},{"label":"Sorts","error":null},)"
                         R"({"label":"Objets","error":null}])");

  // Runes, then Sorts, then Objets, each step's requests in order: list pages, delete 1 and 8,
  // post; read session, patch; read summoner, read sets, write sets.
  EXPECT_EQ(
      lines(),
      (std::vector<std::string>{
          "GET /lol-perks/v1/pages", "DELETE /lol-perks/v1/pages/1", "DELETE /lol-perks/v1/pages/8",
          "POST /lol-perks/v1/pages", "GET /lol-champ-select/v1/session",
          "PATCH /lol-champ-select/v1/session/my-selection",
          "GET /lol-summoner/v1/current-summoner", "GET /lol-item-sets/v1/item-sets/42/sets",
          "PUT /lol-item-sets/v1/item-sets/42/sets"}));
  const auto requests = harness.lcu.requests();
  ASSERT_EQ(requests.size(), 9u);
  for (const auto& request : requests) {
    // Reads and deletions carry no body.
    if (request.method == "GET" || request.method == "DELETE") {
      EXPECT_EQ(request.body, "") << request.target;
    }
  }
  EXPECT_EQ(requests[3].body, kRunePage);
  // Request 3 is the page post. The patch after it sends 14,4 rather than the requested 4,14,
  // because the local member already has 4 in the second slot.
  EXPECT_EQ(requests[3].header("content-type"), "application/json");
  // Flash stays on the player's second key.
  EXPECT_EQ(requests[5].body, R"({"spell1Id":14,"spell2Id":4})");

  // The uid is random, so it is captured by the pattern and spliced into the expected text. The
  // old "Corvane Ahri" set is dropped, "Mine" stays first, the new set is appended, and accountId
  // and timestamp are kept.
  const std::string put = requests[8].body;
  const std::regex uid_form(
      R"re("uid":"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})")re");
  std::smatch uid;
  ASSERT_TRUE(std::regex_search(put, uid, uid_form)) << put;
  EXPECT_EQ(put,
            R"({"accountId":42,"itemSets":[{"associatedChampions":[103],"blocks":[],)"
            R"("title":"Mine","uid":"user"},{"associatedChampions":[103],"associatedMaps":[11],)"
            R"("blocks":[{"hideIfSummonerSpell":"","items":[{"count":1,"id":"1055"},)"
            R"({"count":2,"id":"2003"}],"showIfSummonerSpell":"","type":"Départ"},)"
            R"({"hideIfSummonerSpell":"","items":[],"showIfSummonerSpell":"","type":"Vide"}],)"
            R"("map":"any","mode":"any","preferredItemSlots":[],"priority":false,"sortrank":0,)"
            R"("startedFrom":"blank","title":"Corvane Ahri","type":"custom","uid":")" +
                uid[1].str() + R"("}],"timestamp":1})");
}

// Page 1's deletion fails, so the rune step stops there: page 8 is not deleted and no page is
// posted. The error is the status followed by the message.
TEST_F(ImportBuild, AFailedDeletionStopsOnlyTheRuneStep) {
  harness.lcu.set_route("DELETE", std::string(kPages) + "/1",
                        Answer::json(500, R"({"message":"suppression refusée"})"));
  const auto answer = harness.call("import_build", request_json(kBlocks));
  EXPECT_EQ(answer.value,
            steps({{"Runes", "500 suppression refusée"}, {"Sorts", nullptr}, {"Objets", nullptr}}));
  EXPECT_EQ(
      lines(),
      (std::vector<std::string>{
          "GET /lol-perks/v1/pages", "DELETE /lol-perks/v1/pages/1",
          "GET /lol-champ-select/v1/session", "PATCH /lol-champ-select/v1/session/my-selection",
          "GET /lol-summoner/v1/current-summoner", "GET /lol-item-sets/v1/item-sets/42/sets",
          "PUT /lol-item-sets/v1/item-sets/42/sets"}));
}

// Each failed request becomes the error of its own step, ends that step where
// it failed, and leaves the other steps to run.
TEST_F(ImportBuild, AFailedRequestBecomesItsStepsError) {
  const std::string pages_get = "GET /lol-perks/v1/pages";
  const std::string post = "POST /lol-perks/v1/pages";
  const std::vector<std::string> spells = {"GET /lol-champ-select/v1/session",
                                           "PATCH /lol-champ-select/v1/session/my-selection"};
  const std::string summoner = "GET /lol-summoner/v1/current-summoner";
  const std::string sets_get = "GET /lol-item-sets/v1/item-sets/42/sets";
  const std::string sets_put = "PUT /lol-item-sets/v1/item-sets/42/sets";
  struct Case {
    const char* name;
    const char* method;
    std::string path;
    Answer answer;
    std::vector<std::string> runes, items;  // the requests of these two steps
    Json runes_error, items_error;
  };
  // Each case breaks one route. runes and items list the requests those two steps must make; the
  // spell requests always sit between them. A page list that is not an array deletes nothing, yet
  // the page is still posted without error.
  const std::vector<Case> cases = {
      {"page list unreadable",
       "GET",
       kPages,
       Answer::json(500, R"({"message":"pages indisponibles"})"),
       {pages_get},
       {summoner, sets_get, sets_put},
       "500 pages indisponibles",
       nullptr},
      {"page list not an array: nothing deleted",
       "GET",
       kPages,
       Answer::json(200, R"({"id":8,"name":"Corvane","isDeletable":true})"),
       {pages_get, post},
       {summoner, sets_get, sets_put},
       nullptr,
       nullptr},
      {"summoner unreadable",
       "GET",
       kSummoner,
       Answer::json(404, R"({"message":"pas de joueur"})"),
       {pages_get, "DELETE /lol-perks/v1/pages/1", "DELETE /lol-perks/v1/pages/8", post},
       {summoner},
       nullptr,
       "404 pas de joueur"},
      {"item sets unreadable",
       "GET",
       kSets,
       Answer::json(500, R"({"message":"ensembles indisponibles"})"),
       {pages_get, "DELETE /lol-perks/v1/pages/1", "DELETE /lol-perks/v1/pages/8", post},
       {summoner, sets_get},
       nullptr,
       "500 ensembles indisponibles"},
      {"merged item sets refused",
       "PUT",
       kSets,
       Answer::json(400, R"({"message":"ensemble refusé"})"),
       {pages_get, "DELETE /lol-perks/v1/pages/1", "DELETE /lol-perks/v1/pages/8", post},
       {summoner, sets_get, sets_put},
       nullptr,
       "400 ensemble refusé"},
  };
  // answer_every_request restores every route the previous case overrode, and then this case
  // breaks just one.
  for (const auto& c : cases) {
    harness.lcu.clear_requests();
    answer_every_request();
    harness.lcu.set_route(c.method, c.path, c.answer);
    const auto answer = harness.call("import_build", request_json(kBlocks));
    EXPECT_TRUE(answer.resolved) << c.name;
    EXPECT_EQ(answer.value,
              steps({{"Runes", c.runes_error}, {"Sorts", nullptr}, {"Objets", c.items_error}}))
        << c.name;
    std::vector<std::string> expected = c.runes;
    expected.insert(expected.end(), spells.begin(), spells.end());
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(lines(), expected) << c.name;
  }
}

TEST_F(ImportBuild, ARefusedPageIsPostedAgainAfterDeletingTheCurrentPage) {
  auto& lcu = harness.lcu;
  // An empty page list means nothing is deleted before the first post.
  lcu.set_route("GET", kPages, Answer::json(200, "[]"));
  // The client refuses the first page and accepts the second.
  lcu.set_route_sequence(
      "POST", kPages,
      {Answer::json(400, R"({"message":"trop de pages"})"), Answer::json(200, "{}")});
  lcu.set_route("GET", kCurrentPage,
                Answer::json(200, R"({"id":77,"name":"Mine","isDeletable":true})"));
  lcu.set_route("DELETE", std::string(kPages) + "/77", Answer::json(204, ""));

  // No item blocks are requested, so the answer has only two steps.
  auto call = harness.start("import_build", request_json("[]"));
  const auto answer = CommandHarness::answer_of(call);

  EXPECT_EQ(answer.value, steps({{"Runes", nullptr}, {"Sorts", nullptr}}));
  // After the refusal, the current page (77) is read and deleted, and the same body is posted
  // again.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "GET /lol-perks/v1/pages", "POST /lol-perks/v1/pages",
                         "GET /lol-perks/v1/currentpage", "DELETE /lol-perks/v1/pages/77",
                         "POST /lol-perks/v1/pages", "GET /lol-champ-select/v1/session",
                         "PATCH /lol-champ-select/v1/session/my-selection"}));
  const auto requests = lcu.requests();
  EXPECT_EQ(requests[1].body, kRunePage);
  EXPECT_EQ(requests[4].body, kRunePage);
}

TEST_F(ImportBuild, RuneStepErrorsAfterARefusedPage) {
  struct Case {
    const char* name;
    Answer current;
    std::optional<Answer> deletion;  // of page 77
    std::vector<std::string> rune_requests;
    const char* error;
  };
  // A current page that is not deletable, or whose id is text, is not deleted, and the step keeps
  // the post's refusal as its error. A failed read or a failed deletion gives its own error
  // instead.
  const std::vector<Case> cases = {
      {"current page not deletable",
       Answer::json(200, R"({"id":77,"isDeletable":false})"),
       std::nullopt,
       {"GET /lol-perks/v1/pages", "POST /lol-perks/v1/pages", "GET /lol-perks/v1/currentpage"},
       "400 trop de pages"},
      {"current page id is a text",
       Answer::json(200, R"({"id":"77","isDeletable":true})"),
       std::nullopt,
       {"GET /lol-perks/v1/pages", "POST /lol-perks/v1/pages", "GET /lol-perks/v1/currentpage"},
       "400 trop de pages"},
      {"current page unreadable",
       Answer::json(404, R"({"message":"pas de page"})"),
       std::nullopt,
       {"GET /lol-perks/v1/pages", "POST /lol-perks/v1/pages", "GET /lol-perks/v1/currentpage"},
       "404 pas de page"},
      {"current page cannot be deleted",
       Answer::json(200, R"({"id":77,"isDeletable":true})"),
       Answer::json(409, "verrouillée"),
       {"GET /lol-perks/v1/pages", "POST /lol-perks/v1/pages", "GET /lol-perks/v1/currentpage",
        "DELETE /lol-perks/v1/pages/77"},
       "409 verrouillée"},
  };
  for (const auto& c : cases) {
    auto& lcu = harness.lcu;
    lcu.clear_requests();
    lcu.set_route("GET", kPages, Answer::json(200, "[]"));
    lcu.set_route("POST", kPages, Answer::json(400, R"({"message":"trop de pages"})"));
    lcu.set_route("GET", kCurrentPage, c.current);
    if (c.deletion) {
      lcu.set_route("DELETE", std::string(kPages) + "/77", *c.deletion);
    } else {
      // Removes any page 77 route left by an earlier case; none of these cases expects that
      // deletion.
      lcu.clear_route("DELETE", std::string(kPages) + "/77");
    }
    const auto answer = harness.call("import_build", request_json("[]"));
    EXPECT_EQ(answer.value, steps({{"Runes", c.error}, {"Sorts", nullptr}})) << c.name;
    auto expected = c.rune_requests;
    expected.push_back("GET /lol-champ-select/v1/session");
    expected.push_back("PATCH /lol-champ-select/v1/session/my-selection");
    EXPECT_EQ(lines(), expected) << c.name;
  }
}

// Refused twice, the new page gives way to the player's page it displaced,
// posted back with its own name, styles and perks.
TEST_F(ImportBuild, APageRefusedTwiceBringsBackThePlayersPage) {
  // The restored page is built from the current page's name, styles and perks with current set to
  // true. Its id, isDeletable, isActive and lastModifiedTime are left out.
  const char* restored =
      R"({"current":true,"name":"Ma page","primaryStyleId":8000,"selectedPerkIds":[8010,9111],)"
      R"("subStyleId":8400})";
  struct Case {
    const char* name;
    Answer restore;
    const char* error;
  };
  // The step's error is the second refusal. If the restore fails too, its error follows after " ;
  // page d'origine non restaurée : ".
  const std::vector<Case> cases = {
      {"restored", Answer::json(200, R"({"id":78})"), "400 Invalid perk selection"},
      {"restore refused too", Answer::json(500, R"({"message":"plus de place"})"),
       "400 Invalid perk selection ; page d'origine non restaurée : 500 plus de place"},
  };
  for (const auto& c : cases) {
    auto& lcu = harness.lcu;
    lcu.clear_requests();
    lcu.set_route("GET", kPages, Answer::json(200, "[]"));
    const Answer refused = Answer::json(400, R"({"message":"Invalid perk selection"})");
    // Two refusals of the new page, then the answer to the restore.
    lcu.set_route_sequence("POST", kPages, {refused, refused, c.restore});
    lcu.set_route("GET", kCurrentPage, Answer::json(200, R"({"id":77,"isDeletable":true,
        "isActive":true,"current":false,"lastModifiedTime":5,"name":"Ma page",
        "primaryStyleId":8000,"subStyleId":8400,"selectedPerkIds":[8010,9111]})"));
    lcu.set_route("DELETE", std::string(kPages) + "/77", Answer::json(204, ""));

    const auto answer = harness.call("import_build", request_json("[]"));
    EXPECT_EQ(answer.value, steps({{"Runes", c.error}, {"Sorts", nullptr}})) << c.name;
    EXPECT_EQ(
        lines(),
        (std::vector<std::string>{
            "GET /lol-perks/v1/pages", "POST /lol-perks/v1/pages", "GET /lol-perks/v1/currentpage",
            "DELETE /lol-perks/v1/pages/77", "POST /lol-perks/v1/pages", "POST /lol-perks/v1/pages",
            "GET /lol-champ-select/v1/session", "PATCH /lol-champ-select/v1/session/my-selection"}))
        << c.name;
    const auto requests = lcu.requests();
    ASSERT_GE(requests.size(), 6u);
    // Request 4 is the second post of the new page, and request 5 is the restore.
    EXPECT_EQ(requests[4].body, kRunePage) << c.name;
    EXPECT_EQ(requests[5].body, restored) << c.name;
  }
}

// A 404 or a closed connection on the session gives the fixed Sorts error, and no selection is
// patched.
TEST_F(ImportBuild, SpellsNeedAReadableSession) {
  for (const auto& session :
       {Answer::json(404, R"({"message":"No active delegate"})"), Answer::close()}) {
    harness.lcu.clear_requests();
    harness.lcu.set_route("GET", kSession, session);
    const auto answer = harness.call("import_build", request_json("[]"));
    EXPECT_EQ(answer.value, steps({{"Runes", nullptr},
                                   {"Sorts", "uniquement pendant la sélection des champions"}}));
    for (const auto& line : lines()) EXPECT_FALSE(line.starts_with("PATCH")) << line;
  }

  // A readable session with no team still leads to a patch, and a refused patch reports its status
  // and message.
  harness.lcu.set_route("GET", kSession, Answer::json(200, R"({"myTeam":[]})"));
  harness.lcu.set_route("PATCH", kSelection, Answer::json(500, R"({"message":"refusé"})"));
  EXPECT_EQ(harness.call("import_build", request_json("[]")).value,
            steps({{"Runes", nullptr}, {"Sorts", "500 refusé"}}));
}

TEST_F(ImportBuild, ItemsNeedASignedInSummoner) {
  // A missing, negative, fractional, text or null summonerId means no signed-in player. The
  // summoner read is then the last request, so the item sets are never read.
  for (const char* summoner : {R"({"puuid":"p"})", R"({"summonerId":-1})", R"({"summonerId":42.0})",
                               R"({"summonerId":"42"})", "null"}) {
    harness.lcu.clear_requests();
    harness.lcu.set_route("GET", kSummoner, Answer::json(200, summoner));
    const auto answer = harness.call("import_build", request_json(kBlocks));
    EXPECT_EQ(answer.value,
              steps({{"Runes", nullptr}, {"Sorts", nullptr}, {"Objets", "joueur non connecté"}}))
        << summoner;
    EXPECT_EQ(lines().back(), "GET /lol-summoner/v1/current-summoner") << summoner;
  }
}

// The player's item sets are written back only from a document read whole;
// anything less fails the step and writes nothing.
TEST_F(ImportBuild, UnusableItemSetsAreNeverOverwritten) {
  const std::string sets = R"({"accountId":42,"itemSets":[{"title":"Mine","uid":"user"}]})";
  struct Case {
    const char* name;
    Answer answer;
  };
  // Cut, stalled, empty, malformed or wrongly shaped sets documents all give kUnreadableItemSets,
  // and no PUT is sent.
  const std::vector<Case> cases = {
      {"body stalls past the time limit", Answer::stall_body(200, sets, 12)},
      {"body cut short", Answer::cut_body(200, sets, 12)},
      {"empty body", Answer::json(200, "")},
      {"not json", Answer::json(200, "not json")},
      {"json then text", Answer::json(200, sets + "x")},
      {"null", Answer::json(200, "null")},
      {"an array", Answer::json(200, "[]")},
      {"an array of sets", Answer::json(200, R"([{"title":"Mine"}])")},
      {"a text", Answer::json(200, R"("text")")},
      {"a number", Answer::json(200, "12")},
      {"itemSets is an object", Answer::json(200, R"({"itemSets":{"0":{"title":"Mine"}}})")},
      {"itemSets is a text", Answer::json(200, R"({"itemSets":"Mine"})")},
  };
  for (const auto& c : cases) {
    harness.lcu.clear_requests();
    harness.lcu.set_route("GET", kSets, c.answer);
    const auto answer = harness.call("import_build", request_json(kBlocks));
    EXPECT_EQ(answer.value, steps({{"Runes", nullptr},
                                   {"Sorts", nullptr},
                                   {"Objets", std::string(kUnreadableItemSets)}}))
        << c.name;
    EXPECT_EQ(lines().back(), "GET /lol-item-sets/v1/item-sets/42/sets") << c.name;
  }
}

TEST_F(ImportBuild, NoItemsMeansTwoStepsAndNoItemRequest) {
  // Blocks with no ids, in either the object form or the title-and-ids array form, count as no
  // items.
  for (const char* blocks : {"[]", R"([{"title":"Vide","ids":[]},["Aussi vide",[]]])"}) {
    harness.lcu.clear_requests();
    const auto answer = harness.call("import_build", request_json(blocks));
    EXPECT_EQ(answer.text, R"([{"label":"Runes","error":null},{"label":"Sorts","error":null}])");
    for (const auto& line : lines()) {
      EXPECT_EQ(line.find("summoner"), std::string::npos) << line;
      EXPECT_EQ(line.find("item-sets"), std::string::npos) << line;
    }
  }
}

TEST_F(ImportBuild, AnUnreachableClientFailsEveryStepInTurn) {
  // With the fake stopped, Runes and Objets report the connection error. Sorts reports the same
  // message as for an unreadable session.
  harness.lcu.stop();
  const auto answer = harness.call("import_build", request_json(kBlocks));
  ASSERT_TRUE(answer.resolved);
  ASSERT_EQ(answer.value.size(), 3u);
  EXPECT_TRUE(answer.value[0]["error"].get<std::string>().starts_with("Client injoignable : "));
  EXPECT_EQ(answer.value[1]["error"], "uniquement pendant la sélection des champions");
  EXPECT_TRUE(answer.value[2]["error"].get<std::string>().starts_with("Client injoignable : "));
}

TEST_F(ImportBuild, TwoImportsAtOnceAreBothAnswered) {
  // The 300 ms delay on the page list makes the two imports overlap. Each still gets its own
  // answer, and attempts() is 1 for both.
  harness.lcu.set_route("GET", kPages,
                        Answer::json(200, "[]").after(std::chrono::milliseconds(300)));
  auto first = harness.start("import_build", request_json(kBlocks));
  auto second = harness.start("import_build", request_json("[]"));
  EXPECT_EQ(CommandHarness::answer_of(first).value,
            steps({{"Runes", nullptr}, {"Sorts", nullptr}, {"Objets", nullptr}}));
  EXPECT_EQ(CommandHarness::answer_of(second).value,
            steps({{"Runes", nullptr}, {"Sorts", nullptr}}));
  EXPECT_EQ(first.attempts(), 1u);
  EXPECT_EQ(second.attempts(), 1u);
}

TEST_F(ImportBuild, KeepsItsCopyOfTheCredentials) {
  // The delayed page list keeps the import in flight. Credentials are cleared once its first
  // request has reached the fake, yet all three steps still succeed with the credentials it
  // already held.
  harness.lcu.set_route("GET", kPages,
                        Answer::json(200, "[]").after(std::chrono::milliseconds(300)));
  auto call = harness.start("import_build", request_json(kBlocks));
  ASSERT_TRUE(harness.lcu.wait_for_requests(1));
  clear_credentials(*harness.state);
  EXPECT_EQ(CommandHarness::answer_of(call).value,
            steps({{"Runes", nullptr}, {"Sorts", nullptr}, {"Objets", nullptr}}));
}

}  // namespace
}  // namespace corvane
