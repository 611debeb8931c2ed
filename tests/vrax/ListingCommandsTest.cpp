// getApps, getSchemes and getUTIs: the pair order (NFC, code points), the four-tab format
// with its final empty line, and nothing on standard output when the data is missing.
#include <gtest/gtest.h>

#include "VraxTestSupport.h"
#include "vrax/ListingCommands.h"

namespace vrax::testing {
namespace {

using platform::FakePlatform;

std::vector<std::string> keys(const std::vector<Pair>& pairs) {
  std::vector<std::string> result;
  result.reserve(pairs.size());
  for (const auto& pair : pairs) result.push_back(pair.first);
  return result;
}

// The expected order follows from the comment above: "Zed" leads because 'Z' (U+005A) is below 'a'
// (U+0061), and "e\xcc\x81x" normalises to U+00E9 then 'x', so it follows the bare "\xc3\xa9" as a
// longer key beginning with it. "\xe4\xb8\xad" is U+4E2D and lands last.
TEST(PairOrderTest, KeysSortByCodePointsAfterNormalisation) {
  // "e" + combining acute is "é" (U+00E9) in NFC, which sorts after "f"; unnormalised
  // bytes would put it before. Upper case sorts before lower case; a key before every
  // longer key that begins with it.
  std::map<std::string, std::string> map{{"f", "1"},        {"e\xcc\x81x", "2"},  {"http", "3"},
                                         {"https", "4"},    {"Zed", "5"},         {"apple", "6"},
                                         {"\xc3\xa9", "7"}, {"\xe4\xb8\xad", "8"}};
  EXPECT_EQ(keys(sortedPairs(map)),
            (std::vector<std::string>{"Zed", "apple", "f", "http", "https", "\xc3\xa9",
                                      "e\xcc\x81x", "\xe4\xb8\xad"}));
}

// The composed and decomposed keys normalise to the same text, yet both survive as separate pairs.
// The test pins their relative order, with the decomposed key first, and puts the invalid UTF-8
// key right after its valid prefix "a".
TEST(PairOrderTest, KeysWithOneNormalFormAndInvalidUtf8KeepAFixedOrder) {
  std::map<std::string, std::string> map{
      {"\xc3\xa9", "composed"}, {"e\xcc\x81", "decomposed"}, {"a\xff", "bad"}, {"a", "plain"}};
  auto pairs = sortedPairs(map);
  EXPECT_EQ(keys(pairs), (std::vector<std::string>{"a", "a\xff", "e\xcc\x81", "\xc3\xa9"}));
  // Index 2 still carries "decomposed", so the two equal-after-normalisation keys kept their own
  // values and neither overwrote the other.
  EXPECT_EQ(pairs[2].second, "decomposed");
}

// There are three distinct outcomes: missing data gives an empty optional, so nothing is printed;
// an empty list gives an empty string; otherwise each pair becomes key, four tabs, value, line
// feed. An empty value still keeps its tabs, and spaces in a path pass through unquoted.
TEST(PairFormatTest, FourTabsAndALineFeedPerPair) {
  EXPECT_FALSE(formatPairs(std::nullopt));
  EXPECT_EQ(formatPairs(std::vector<Pair>{}), "");
  EXPECT_EQ(formatPairs(std::vector<Pair>{{"http", "/a b.desktop"}, {"mailto", ""}}),
            "http\t\t\t\t/a b.desktop\nmailto\t\t\t\t\n");
}

// With nothing installed the output is only the final empty line. "z" is installed before "y" and
// is printed first, so paths are not sorted.
TEST_F(WrappersTest, GetAppsPrintsPathsInThePlatformsOrder) {
  EXPECT_EQ(run({"vrax", "getApps"}).out, "\n");
  install("z", "/b/z.desktop");
  install("y", "/a/y.desktop");
  RunResult result = run({"vrax", "getApps"});
  EXPECT_EQ(result.out, "/b/z.desktop\n/a/y.desktop\n");
  EXPECT_EQ(result.status, 0);
}

// Both ff and tb claim mailto, and the explicit default makes tb win there. http is expected to
// show ff, the only entry claiming it, with no default set. The space in "x y.desktop" is printed
// as is.
TEST_F(WrappersTest, GetSchemesPrintsSortedPairsAndAFinalEmptyLine) {
  install("tb", "/apps/tb.desktop", "", {"x-scheme-handler/mailto"});
  install("ff", "/apps/ff.desktop", "", {"x-scheme-handler/http", "x-scheme-handler/mailto"});
  install("xy", "/apps/x y.desktop", "", {"x-scheme-handler/web+x"});
  fake->setDefault("x-scheme-handler/mailto", "tb");
  RunResult result = run({"vrax", "getSchemes"});
  EXPECT_EQ(result.out,
            "http\t\t\t\t/apps/ff.desktop\n"
            "mailto\t\t\t\t/apps/tb.desktop\n"
            "web+x\t\t\t\t/apps/x y.desktop\n"
            "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Types without a handler print "No application set." in place of a path. "Zzz/upper" comes first
// because upper case sorts before lower case.
TEST_F(WrappersTest, GetUTIsPrintsEveryTypeWithItsHandler) {
  EXPECT_EQ(run({"vrax", "getUTIs"}).out, "\n");
  install("org.gnome.TextEditor", "/apps/te.desktop");
  for (const char* type : {"text/plain", "image/png", "Zzz/upper"}) {
    fake->addType({type, {"public.item"}, {}});
  }
  fake->setDefault("text/plain", "org.gnome.TextEditor");
  RunResult result = run({"vrax", "getUTIs"});
  EXPECT_EQ(result.out,
            "Zzz/upper\t\t\t\tNo application set.\n"
            "image/png\t\t\t\tNo application set.\n"
            "text/plain\t\t\t\t/apps/te.desktop\n"
            "\n");
  EXPECT_EQ(result.status, 0);
}

// Both listing operations fail before either command runs. Each failing command leaves standard
// output empty, not even the final empty line, and exits with status 1.
TEST_F(WrappersTest, ListingFailuresPrintOnlyTheirMessage) {
  fake->fail(FakePlatform::Operation::copyAllApplicationURLs, Status::error(-10822));
  fake->fail(FakePlatform::Operation::copySchemesAndHandlerURLs, Status::error(-10822));
  struct {
    const char* command;
    const char* err;
  } cases[] = {
      {"getApps", "Veltrane ERROR: Couldn't generate the list of installed applications.\n"},
      {"getSchemes", "Veltrane ERROR: Couldn't generate list of URI Schemes.\n"},
  };
  for (const auto& c : cases) {
    RunResult result = run({"vrax", c.command});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
}  // namespace vrax::testing
