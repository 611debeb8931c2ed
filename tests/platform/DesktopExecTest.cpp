/*
 * Checks the parsing of desktop entry Exec values. parseExec splits a value into an argument
 * vector or fails, and execProgram gives only its first word. quoteExecArgument writes one
 * argument so that parseExec reads back that same argument. Field codes such as %u and %% pass
 * through unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DesktopExec.h"

namespace platform {
namespace {

using Argv = std::vector<std::string>;

// Inside double quotes a backslash is dropped only before ", `, $ or \, so "keep \x backslash"
// keeps both characters. Quoted and unquoted runs that touch join into one word, and # starts a
// comment only at the start of a word, so a#b stays whole.
TEST(DesktopExec, ParsesQuotingAndKeepsFieldCodes) {
  const struct {
    const char* value;
    Argv argv;
  } cases[] = {
      {"firefox-esr %u", {"firefox-esr", "%u"}},
      {"  gedit\t--new-window   %U  ", {"gedit", "--new-window", "%U"}},
      {"\"/opt/My App/run\" --flag %f", {"/opt/My App/run", "--flag", "%f"}},
      {"\"a \\\"q\\\" \\`b\\` \\$c \\\\d\"", {"a \"q\" `b` $c \\d"}},
      {"\"keep \\x backslash\"", {"keep \\x backslash"}},
      {"pre\"mid dle\"post", {"premid dlepost"}},
      {"'single quoted $x' next", {"single quoted $x", "next"}},
      {"escaped\\ space", {"escaped space"}},
      {"\"\" empty", {"", "empty"}},
      {"prog --name=%c %%", {"prog", "--name=%c", "%%"}},
      {"prog #comment here", {"prog"}},
      {"prog a#b", {"prog", "a#b"}},
  };
  for (const auto& c : cases) {
    const auto argv = parseExec(c.value);
    ASSERT_TRUE(argv) << c.value;
    EXPECT_EQ(*argv, c.argv) << c.value;
    // The program is the first word, when it is not empty.
    EXPECT_EQ(execProgram(c.value),
              c.argv.front().empty() ? std::nullopt : std::optional(c.argv.front()))
        << c.value;
  }
}

// An empty value, blanks only, an unclosed quote of either kind, a trailing backslash and a
// comment-only value all yield no vector.
TEST(DesktopExec, RejectsMalformedValues) {
  // A value malformed after its first word starts no program either.
  for (const char* value :
       {"", "   ", "\"unterminated", "prog 'open", "prog \\", "# only", "prog \"open"}) {
    EXPECT_FALSE(parseExec(value)) << value;
    EXPECT_FALSE(execProgram(value)) << value;
  }
}

TEST(DesktopExec, QuotedArgumentsSurviveParsing) {
  const char* arguments[] = {
      "/usr/bin/plain",
      "/home/u/My Apps/Quietling.app/Quietling",
      "",
      "tab\there",
      "new\nline",
      "quote\"d",
      "back\\slash",
      "dollar$HOME",
      "`tick`",
      "single'quote",
      "#hash",
      "a;b&c|d<e>f*g?h(i)~j",
  };
  // Every argument, including empty ones and ones with tabs, newlines and shell characters, must
  // come back as exactly one word between prog and %u.
  for (const char* argument : arguments) {
    const std::string quoted = quoteExecArgument(argument);
    const auto argv = parseExec("prog " + quoted + " %u");
    ASSERT_TRUE(argv) << quoted;
    EXPECT_EQ(*argv, (Argv{"prog", argument, "%u"})) << quoted;
  }
  EXPECT_EQ(quoteExecArgument("/usr/bin/plain"), "/usr/bin/plain");
  EXPECT_EQ(quoteExecArgument("/a b/c"), "\"/a b/c\"");
  EXPECT_EQ(quoteExecArgument("a\"$`\\"), "\"a\\\"\\$\\`\\\\\"");
}

}  // namespace
}  // namespace platform
