/*
 * Tests the command dispatcher end to end through CommandHarness. They cover which names it
 * accepts, that every command fetches the registered shared state, the order in which arguments
 * and credentials are checked, and how the fake client's answers become resolved or rejected
 * calls. Until connect() stores credentials, no call may reach the fake client. After connect(),
 * each test scripts routes with set_route and checks what was sent through request_lines.
 */
#include "lib/dispatch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_harness.hpp"
#include "lib/command_args.hpp"
#include "models/writers.hpp"
#include "monitor/status_store.hpp"

namespace corvane {
namespace {

using command_testing::CallAnswer;
using command_testing::CommandHarness;
using command_testing::rejected;

// Every input here is a well-formed literal, so the parsed value is unwrapped directly.
Json parse(const std::string& text) {
  return parse_json(text).value();
}

// A payload sent as bytes rather than JSON. Its bytes spell an empty object, so the tests show
// that raw payloads are recognised by their kind, not by their text.
const shell::Payload kRawBytes = std::vector<std::uint8_t>{'{', '}'};

// Names that differ by case, by surrounding spaces or by a plural are not handled, and neither is
// an empty name or a shell-internal name. For each of these, dispatch returns false.
TEST(Dispatch, OnlyExactNamesAreHandled) {
  CommandHarness harness;
  for (const char* name : {"LCU_STATUS", "lcu_status ", " lcu_match_ids", "Import_build",
                           "lcu_recommended_page", "", "shell:event|listen"}) {
    auto call = shell::testing::capture_responder();
    shell::Invocation invocation{name, Json::object(), call.responder, harness.app.handle()};
    EXPECT_FALSE(dispatch_command(invocation)) << name;
    // The 200 ms wait checks that an unhandled call gets no answer at all, not even a rejection.
    EXPECT_FALSE(call.wait(std::chrono::milliseconds(200))) << name;
  }
}

TEST(Dispatch, StatusAnswersTheStoredSnapshotWhateverThePayload) {
  CommandHarness harness;
  LcuStatus status;
  status.connected = true;
  status.phase = "Lobby";
  // The emitter stub reports every publish as delivered, so only the snapshot stored in the state
  // matters to lcu_status.
  set_status([](std::string_view, std::string) { return true; }, *harness.state, status);

  // The payloads are an empty object, an object with unrelated keys, an array and raw bytes.
  // lcu_status reads none of them.
  for (const shell::Payload& payload :
       {shell::Payload(Json::object()), shell::Payload(parse(R"({"lcu":1,"x":[null]})")),
        shell::Payload(parse("[1]")), kRawBytes}) {
    const auto call = harness.start("lcu_status", payload);
    const auto answer = call.answer();  // answered on the spot, no waiting
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->resolved);
    // The answer text must match the writer's serialization byte for byte, not merely parse to an
    // equal value.
    EXPECT_EQ(answer->json, serialize_status(status));
  }
}

// Each command is still dispatched (returns true) but is rejected with the state-not-registered
// text naming "lcu" and the command. import_build gets no "request" key here yet still reports the
// missing state, so the state lookup comes before argument reading.
TEST(Dispatch, EveryCommandNeedsTheSharedState) {
  shell::testing::HeadlessApp app;  // nothing registered
  for (const char* name :
       {"lcu_status", "lcu_match_ids", "lcu_recommended_pages", "import_build"}) {
    auto call = shell::testing::capture_responder();
    shell::Invocation invocation{name, parse(R"({"championId":1})"), call.responder, app.handle()};
    ASSERT_TRUE(dispatch_command(invocation));
    EXPECT_EQ(CommandHarness::answer_of(call),
              rejected(shell::texts::state_not_registered("lcu", name)))
        << name;
  }
}

// Without a client, a readable call ends with "Client LoL non détecté" and an
// unreadable one with the invalid-arguments text: arguments come first.
TEST(Dispatch, ArgumentsAreReadInOrderBeforeTheCredentials) {
  // The harness is never connected, so every call whose arguments read correctly ends with
  // kNoClient.
  CommandHarness harness;
  // Builds the expected rejection from the failing key, the command and the reader's message.
  const auto invalid = [](const char* key, const char* command, const std::string& message) {
    return rejected(shell::texts::invalid_args(key, command, message));
  };
  const char* pages = "lcu_recommended_pages";
  // Results are compared with the harness's operator==, which checks resolved and value but not
  // the raw text.
  struct Case {
    const char* command;
    shell::Payload payload;
    CallAnswer expected;
  };
  // 4294967295 (2^32 - 1) is the largest u32 and passes, while 4294967296 fails with the integer
  // quoted in backquotes. A null or empty position passes, an unknown "lcu" key is ignored, and a
  // positional array is not read as arguments. lcu_match_ids takes no arguments, so even raw bytes
  // go on to the credential check.
  const std::vector<Case> cases = {
      {pages, parse(R"({"championId":4294967295})"), rejected(kNoClient)},
      {pages, parse(R"({"championId":0,"position":null})"), rejected(kNoClient)},
      {pages, parse(R"({"championId":1,"position":""})"), rejected(kNoClient)},
      {pages, parse(R"({"championId":1,"position":"TOP","lcu":null})"), rejected(kNoClient)},
      {pages, parse(R"({"championId":4294967296})"),
       invalid("championId", pages, "invalid value: integer `4294967296`, expected u32")},
      {pages, parse(R"({"championId":-1})"),
       invalid("championId", pages, "invalid value: integer `-1`, expected u32")},
      {pages, parse(R"({"championId":7.0})"),
       invalid("championId", pages, "invalid type: floating point `7.0`, expected u32")},
      {pages, parse(R"({"championId":"7"})"),
       invalid("championId", pages, R"(invalid type: string "7", expected u32)")},
      {pages, parse(R"({"championId":null})"),
       invalid("championId", pages, "invalid type: null, expected u32")},
      {pages, parse(R"({"championId":true})"),
       invalid("championId", pages, "invalid type: boolean `true`, expected u32")},
      // a missing championId is reported, and position is then not read
      {pages, parse(R"({"position":5})"),
       invalid("championId", pages, shell::texts::missing_key("championId"))},
      {pages, parse(R"([103, "top"])"),
       invalid("championId", pages, shell::texts::missing_key("championId"))},
      {pages, parse(R"({"championId":1,"position":5})"),
       invalid("position", pages, "invalid type: integer `5`, expected a string")},
      {pages, kRawBytes, invalid("championId", pages, shell::texts::raw_payload())},
      {"lcu_match_ids", kRawBytes, rejected(kNoClient)},
      {"lcu_match_ids", parse("null"), rejected(kNoClient)},
      {"import_build", parse("{}"),
       invalid("request", "import_build", shell::texts::missing_key("request"))},
      {"import_build", parse(R"({"request":null})"),
       invalid("request", "import_build", "invalid type: null, expected struct ImportRequest")},
      {"import_build", parse(R"({"request":{"championId":1,"championName":"A",
                 "runes":{"primaryStyleId":1,"subStyleId":2,"perks":[]},"spells":[4,14]}})"),
       invalid("request", "import_build", "missing field `itemBlocks`")},
      {"import_build", kRawBytes, invalid("request", "import_build", shell::texts::raw_payload())},
  };
  for (const auto& c : cases) {
    // The payload variant may hold JSON or bytes, so the failure message prints either compact
    // JSON or <bytes>.
    EXPECT_EQ(harness.call(c.command, c.payload), c.expected)
        << c.command << " "
        << (std::holds_alternative<Json>(c.payload) ? to_compact_json(std::get<Json>(c.payload))
                                                    : std::string("<bytes>"));
  }
  // Invalid arguments and missing credentials both stop a call before any HTTP request is sent.
  EXPECT_TRUE(harness.lcu.requests().empty());
}

// A missing key, a null position and a non-object payload such as [] all read as no position. An
// empty string is kept as "" rather than treated as absent.
TEST(CommandArgs, PositionReadsAsNoneTextOrFailure) {
  struct Case {
    const char* payload;
    std::optional<std::string> position;
  };
  const std::vector<Case> readable = {
      {"{}", std::nullopt},       {R"({"position":null})", std::nullopt},
      {R"({"position":""})", ""}, {R"({"position":"Top"})", "Top"},
      {"[]", std::nullopt},
  };
  for (const auto& c : readable) {
    const auto read = read_position_arg(parse(c.payload), "cmd");
    ASSERT_TRUE(read) << c.payload << ": " << read.error();
    EXPECT_EQ(read.value(), c.position) << c.payload;
  }
  // An integer, an array or a boolean position is a read failure, not an absent position.
  for (const char* payload : {R"({"position":5})", R"({"position":[]})", R"({"position":false})"}) {
    EXPECT_FALSE(read_position_arg(parse(payload), "cmd")) << payload;
  }
}

// Creation times (i * 7) % 25 are a permutation of 0..24 because 7 and 25 share no factor, so no
// two games tie. The fake sends 25 games, but the answer holds only the 20 newest.
TEST(Commands, CallsWithCredentialsUseTheClient) {
  CommandHarness harness;
  harness.connect();
  std::string games;
  for (int i = 0; i < 25; ++i) {
    // creation times out of order: game i was created at (i * 7) % 25
    if (i > 0) games += ",";
    games += R"({"platformId":"EUW1","gameId":)" + std::to_string(1000 + i) +
             R"(,"gameCreation":)" + std::to_string((i * 7) % 25) + "}";
  }
  // The query asks the client for indices 0 to 20, and the request line must match it exactly.
  const std::string history_path =
      "/lol-match-history/v1/products/lol/current-summoner/matches?begIndex=0&endIndex=20";
  harness.lcu.set_route("GET", history_path,
                        fake::Answer::json(200, R"({"games":{"games":[)" + games + "]}}"));

  Json expected = Json::array();
  // Scans creation times from 24 down to 5 and appends the one game with each time. For example,
  // time 24 comes from i = 7 (49 % 25 = 24), giving "EUW1_1007".
  for (int creation = 24; creation >= 5; --creation) {
    for (int i = 0; i < 25; ++i) {
      if ((i * 7) % 25 == creation) expected.push_back("EUW1_" + std::to_string(1000 + i));
    }
  }
  const auto answer = harness.call("lcu_match_ids");
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.text, to_compact_json(expected));
  // Exactly one request is made, a GET on the history path.
  EXPECT_EQ(harness.request_lines(), (std::vector<std::string>{"GET " + history_path}));

  harness.lcu.set_route("GET", history_path,
                        fake::Answer::json(500, R"({"message":"historique indisponible"})"));
  // A client error becomes a rejection made of the status code, a space and the body's "message"
  // field.
  EXPECT_EQ(harness.call("lcu_match_ids"), rejected("500 historique indisponible"));
}

// The lowercase canonical positions are sent as they are. Anything else, including "TOP", "mid",
// null or "", is sent as "none".
TEST(Commands, RecommendedPagesAskForTheRightPosition) {
  CommandHarness harness;
  harness.connect();
  // Perks mix {"id":n} objects with bare numbers. The answer flattens them to numbers, renames the
  // style and spell fields, and drops isDefault.
  const std::string page =
      R"({"position":"UTILITY","primaryPerkStyleId":8200,"secondaryPerkStyleId":8000,)"
      R"("perks":[{"id":1},{"id":2},3,4,5,6,7,8,9],"summonerSpellIds":[4,3],"isDefault":true})";
  const std::string base = "/lol-perks/v1/recommended-pages/champion/4294967295/position/";
  // All six position segments have a route, so a wrong mapping shows up in the request line rather
  // than as a 404.
  for (const char* position : {"top", "jungle", "middle", "bottom", "utility", "none"}) {
    harness.lcu.set_route("GET", base + position + "/map/11",
                          fake::Answer::json(200, "[" + page + "," + page + "]"));
  }

  struct Case {
    const char* position_json;
    const char* sent;
  };
  const std::vector<Case> cases = {
      {R"("utility")", "utility"}, {R"("top")", "top"}, {R"("TOP")", "none"},
      {R"("mid")", "none"},        {"null", "none"},    {R"("")", "none"},
  };
  for (const auto& c : cases) {
    // Cleared before each call so that request_lines holds only this call's request.
    harness.lcu.clear_requests();
    const auto answer = harness.call(
        "lcu_recommended_pages",
        parse(std::string(R"({"championId":4294967295,"position":)") + c.position_json + "}"));
    EXPECT_EQ(harness.request_lines(),
              (std::vector<std::string>{"GET " + base + c.sent + "/map/11"}))
        << c.position_json;
    EXPECT_TRUE(answer.resolved);
    // The client's two identical pages come back as a single page, because pages with equal perks
    // collapse into one.
    EXPECT_EQ(answer.text, R"([{"position":"utility","primaryStyleId":8200,"subStyleId":8000,)"
                           R"("perks":[1,2,3,4,5,6,7,8,9],"spells":[4,3]}])")
        << c.position_json;
  }

  // Without the "none" route, a call with no position gets the fake's own 404, and the rejection
  // starts with "404 ".
  harness.lcu.clear_route("GET", base + "none/map/11");
  const auto missing = harness.call("lcu_recommended_pages", parse(R"({"championId":4294967295})"));
  EXPECT_FALSE(missing.resolved);
  EXPECT_TRUE(missing.value.is_string() && missing.value.get<std::string>().starts_with("404 "))
      << to_compact_json(missing.value);
}

// Stopping the fake after connect() makes the transport fail rather than the HTTP exchange.
TEST(Commands, UnreachableClientRejectsWithTheTransportText) {
  CommandHarness harness;
  harness.connect();
  harness.lcu.stop();
  const auto answer = harness.call("lcu_match_ids");
  EXPECT_FALSE(answer.resolved);
  ASSERT_TRUE(answer.value.is_string());
  EXPECT_TRUE(answer.value.get<std::string>().starts_with("Client injoignable : "))
      << answer.value.get<std::string>();
  // The token used for authentication must not appear in the rejection text.
  EXPECT_EQ(answer.value.get<std::string>().find(harness.lcu.token()), std::string::npos);
}

}  // namespace
}  // namespace corvane
