/*
 * Table tests for the helpers under the credential search: reading a port, reading a lockfile,
 * matching client process names, and the UTF-8 repair and lowering applied to process text. Each
 * check prints its input on failure, so the failing row can be told apart.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lcu/finder.hpp"
#include "lcu/lockfile.hpp"
#include "lcu/process_list.hpp"
#include "lcu/utf8.hpp"

namespace corvane {
namespace {

// The expected rule is an optional single plus followed by ASCII digits, leading zeros allowed,
// with a value up to 65535. White space, a minus sign, a trailing or doubled plus, hex and
// non-ASCII digits all give no port.
TEST(PortRule, AcceptsOnlyDecimalSixteenBitNumbers) {
  const struct {
    std::string text;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {"2999", 2999},
      {"0", 0},
      {"+1", 1},
      {"00080", 80},
      {"65535", 65535},
      {"+065535", 65535},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"65536", std::nullopt},
      {"99999999999", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1 2", std::nullopt},
      {"++1", std::nullopt},
      {"1+", std::nullopt},
      {"0x10", std::nullopt},
      {"\xD9\xA1", std::nullopt},  // an Arabic-Indic digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_port(c.text), c.port) << '"' << c.text << '"';
  }
}

// White space around the whole content, including the Unicode spaces shown, is trimmed. Fields
// past the fifth are ignored, while fewer than five fields reject the file. The token keeps its
// inner and outer spaces. A port with any space, an empty port, or bytes that are not UTF-8 reject
// the file.
TEST(LockfileParsing, ReadsPortAndTokenFromTheThirdAndFourthFields) {
  using C = LcuCredentials;
  const struct {
    std::string content;
    std::optional<C> found;
  } cases[] = {
      {"LeagueClient:1234:54321:tok:https", C{54321, "tok"}},
      {"\n\n  LeagueClient:1234:54321:tok:https  \r\n\n", C{54321, "tok"}},
      {"\t\xC2\xA0\xE3\x80\x80"
       "a:b:1:t:e\xC2\x85",
       C{1, "t"}},  // Unicode white space
      {"a:b:1:t:e:f", C{1, "t"}},
      {"a:b:1:t:e:f:g:h", C{1, "t"}},
      {"a:b:+0:t:e", C{0, "t"}},
      {"a:b:1::e", C{1, ""}},
      {"::1:to ken:", C{1, "to ken"}},
      {"a:b:1: t :e", C{1, " t "}},
      {"a:b:1:t", std::nullopt},
      {"", std::nullopt},
      {"a:b: 1:t:e", std::nullopt},
      {"a:b:1 :t:e", std::nullopt},
      {"a:b:65536:t:e", std::nullopt},
      {"a:b::t:e", std::nullopt},
      {"a:b:1:t\xFF:e", std::nullopt},  // not UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_lockfile(c.content), c.found) << '"' << c.content << '"';
  }
}

// The whole name must equal a client name after lowering. Trailing spaces, paths, other suffixes
// and invalid bytes do not match.
TEST(ClientProcessName, ComparesTheWholeNameInAnyLetterCase) {
  const struct {
    std::string name;
    bool client;
  } cases[] = {
      {"LeagueClientUx.exe", true},
      {"LEAGUECLIENTUX.EXE", true},
      {"leagueclient.exe", true},
      {"LeagueClient.EXE", true},
      {"LeagueClientUxRender.exe", false},
      {"LeagueClientUx.exe ", false},
      {"LeagueClientUx", false},
      {"C:\\Riot Games\\League of Legends\\LeagueClientUx.exe", false},
      {"LeagueCl\xC4\xB0"
       "ent.exe",
       false},  // İ lowers to two code points
      {"LeagueClient\xFF.exe", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_client_process(c.name), c.client) << c.name;
  }
}

// Each invalid byte, and each sequence cut short, becomes U+FFFD. The encoded surrogate gives one
// replacement per byte, three in all, while valid text passes unchanged.
TEST(ProcessText, ReplacesInvalidUtf8AndLowersBeyondAscii) {
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b\xE2\x82"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
  EXPECT_EQ(utf8_lossy("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(unicode_lower("\xC3\x89T\xC3\x89 \xCE\xA3"), "\xC3\xA9t\xC3\xA9 \xCF\x83");
}

// Each argument is converted on its own, so a bad byte is replaced only inside the argument that
// holds it.
TEST(ProcessText, ArgumentsBecomeTextOneByOne) {
  const ProcessInfo process{1, "x", {"LeagueClientUx.exe", "--remoting-auth-token=a\xFF"}, {}};
  EXPECT_EQ(
      command_line_args(process),
      (std::vector<std::string>{"LeagueClientUx.exe", "--remoting-auth-token=a\xEF\xBF\xBD"}));
}

}  // namespace
}  // namespace corvane
