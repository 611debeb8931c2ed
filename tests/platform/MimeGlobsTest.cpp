// The glob rules of the MIME database: which types a name gets, stage by stage (literal
// names, the longest extension, other patterns), letter case and the "cs" flag, weights,
// duplicates, several folders, and lines that are not well-formed.
#include <gtest/gtest.h>

#include "Files.h"
#include "platform/MimeGlobs.h"

namespace platform {
namespace {

using Types = std::vector<std::string>;

constexpr std::string_view kGlobs =
    "# comment\n"
    "50:text/x-first:*.dup\n"
    "50:text/x-second:*.dup\n"
    "70:text/x-heavy:*.dup\n"
    "50:application/x-tgz:*.tar.gz\n"
    "50:application/gzip:*.gz\n"
    "50:text/x-csrc:*.c:cs\n"
    "50:text/x-c++src:*.C:cs\n"
    "50:text/x-c++src:*.C\n"
    "50:text/x-makefile:makefile\n"
    "50:application/x-core:core:cs\n"
    "50:application/x-core:core\n"
    "10:text/x-readme:readme*\n"
    "50:text/x-man:*.[1-9]\n"
    "60:application/x-lib:*.so.[0-9]*\n"
    "50:text/x-flagged:*.fl:x,cs,y\n"
    "50:text/x-crlf:*.crlf\r\n"
    "bad line\n"
    "abc:text/x-bad-weight:*.bw\n"
    "500:text/x-heavier-than-allowed:*.bw\n"
    "50:not a type:*.nt\n"
    "50:text/x-empty-pattern:\n"
    "50:text/x-last:*.last";

TEST(MimeGlobs, NamesGetTheTypesOfTheirBestPatterns) {
  const MimeGlobs globs = MimeGlobs::parse({kGlobs});
  static const struct {
    const char* name;
    Types types;
  } cases[] = {
      // The longest extension wins, in any letter case.
      {"a.tar.gz", {"application/x-tgz"}},
      {"A.TAR.GZ", {"application/x-tgz"}},
      {"a.gz", {"application/gzip"}},
      {".tar.gz", {"application/x-tgz"}},
      // Several types for one extension: by weight, then in the file's order.
      {"a.dup", {"text/x-heavy", "text/x-first", "text/x-second"}},
      // Case-sensitive patterns; a pattern listed twice counts as listed first.
      {"a.c", {"text/x-csrc"}},
      {"a.C", {"text/x-c++src"}},
      {"a.fl", {"text/x-flagged"}},
      {"a.FL", {}},
      // Literal names, before any extension; a case-sensitive one shadows the other.
      {"Makefile", {"text/x-makefile"}},
      {"MAKEFILE", {"text/x-makefile"}},
      {"core", {"application/x-core"}},
      {"Core", {}},
      // Other patterns only when no extension matched; all that match, by weight.
      {"README", {"text/x-readme"}},
      {"Readme.dup", {"text/x-heavy", "text/x-first", "text/x-second"}},
      {"x.so.1", {"application/x-lib", "text/x-man"}},
      {"page.1", {"text/x-man"}},
      // Line ends, the last line without one; malformed lines are skipped.
      {"a.crlf", {"text/x-crlf"}},
      {"a.last", {"text/x-last"}},
      {"a.bw", {}},
      {"a.nt", {}},
      {"nothing", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(globs.typesForName(c.name), c.types) << c.name;
}

TEST(MimeGlobs, FoldersAddTheirTypesAndTheFirstDecidesALiteralName) {
  const MimeGlobs globs = MimeGlobs::parse({
      "50:text/x-mine:*.both\n"
      "50:application/gzip:*.gz\n"
      "50:application/pdf:*.pdf\n"
      "50:text/x-mine:makefile\n"
      "20:text/x-mine:readme*\n"
      "0:text/x-kept:__NOGLOBS__\n"
      "50:text/x-kept:*.kept\n",
      "50:text/x-theirs:*.both\n"
      "50:application/x-tgz:*.tar.gz\n"
      "50:application/pdf:*.pdf\n"
      "60:text/x-heavy:*.pdf\n"
      "50:text/x-makefile:makefile\n"
      "10:text/x-readme:readme*\n"
      "50:text/x-kept:*.old\n"
      "50:text/x-other:*.other\n",
  });
  static const struct {
    const char* name;
    Types types;
  } cases[] = {
      {"a.both", {"text/x-mine", "text/x-theirs"}},
      // Each folder's longest extension.
      {"a.tar.gz", {"application/gzip", "application/x-tgz"}},
      // A type found in two folders counts once; weights order the rest.
      {"a.pdf", {"text/x-heavy", "application/pdf"}},
      {"Makefile", {"text/x-mine"}},
      {"README", {"text/x-mine", "text/x-readme"}},
      // "__NOGLOBS__" forgets nothing of the folders below.
      {"a.kept", {"text/x-kept"}},
      {"a.old", {"text/x-kept"}},
      {"a.other", {"text/x-other"}},
  };
  for (const auto& c : cases) EXPECT_EQ(globs.typesForName(c.name), c.types) << c.name;
}

TEST(MimeGlobs, PatternsAreFoundAsWrittenAndFilesAreReadFromEachFolder) {
  const testsupport::TempDir dir;
  testsupport::writeFile(dir.path() + "/user/globs2", "50:application/x-mine:*.pdf\n");
  testsupport::writeFile(dir.path() + "/system/globs2", std::string(kGlobs));
  const MimeGlobs globs =
      MimeGlobs::read({dir.path() + "/missing", dir.path() + "/user", dir.path() + "/system"});
  EXPECT_EQ(globs.typesForName("x.PDF"), Types{"application/x-mine"});
  EXPECT_EQ(globs.typesForName("x.tar.gz"), Types{"application/x-tgz"});
  EXPECT_EQ(globs.typeOfPattern("*.PDF"), "application/x-mine");
  EXPECT_EQ(globs.typeOfPattern("*.C"), "text/x-c++src");
  EXPECT_EQ(globs.typeOfPattern("*.c"), "text/x-csrc");
  EXPECT_EQ(globs.typeOfPattern("README*"), "text/x-readme");
  EXPECT_EQ(globs.typeOfPattern("*.dup"), "text/x-heavy");
  EXPECT_EQ(globs.typeOfPattern("MakeFile"), "text/x-makefile");
  EXPECT_EQ(globs.typeOfPattern("*.FL"), std::nullopt);
  EXPECT_EQ(globs.typeOfPattern("*.nope"), std::nullopt);
  EXPECT_EQ(globs.typeOfPattern(""), std::nullopt);
}

}  // namespace
}  // namespace platform
