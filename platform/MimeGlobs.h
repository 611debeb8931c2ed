// The file-name rules of the shared MIME-info database (the `globs2` file of each "mime"
// folder) and the type a file gets from its name alone, as the desktop's own lookup
// gives it.
//
// Each line of globs2 is "weight:type:pattern[:flags]"; the flag "cs" makes the pattern
// case-sensitive, every other pattern matches its name in any ASCII letter case. A
// pattern listed twice for one type in a folder counts once, as first listed.
//
// A name is matched in three stages; the first stage with a match decides:
//   1. literal names ("Makefile"): one type, from the first folder (in precedence order)
//      that has the name;
//   2. simple extension patterns ("*.tar.gz"): in each folder the longest pattern that
//      matches, with all its types; the folders' answers together;
//   3. other patterns ("README*", "*.so.[0-9]*"), matched as fnmatch does, in every
//      folder.
// Each stage tries the name in lower case against the case-insensitive patterns first,
// and only when that finds nothing as written against every pattern. A type found twice
// counts once with its highest weight; the types are ordered by weight, highest first.
//
// "__NOGLOBS__" lines, which ask to forget the type's patterns of the folders of lower
// precedence, are skipped: the desktop's lookup (GIO with the folders' mime.cache files)
// keeps those patterns, and what opens a file follows it.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class MimeGlobs final {
 public:
  // Reads the globs2 file of each folder, in precedence order; a folder without one has
  // no patterns. Lines that are not well-formed are skipped.
  static MimeGlobs read(const std::vector<std::string>& mimeDirs);
  // The same from the texts of globs2 files, in precedence order.
  static MimeGlobs parse(const std::vector<std::string_view>& texts);
  MimeGlobs(MimeGlobs&&) = default;
  MimeGlobs& operator=(MimeGlobs&&) = default;

  // The types a file of that name has by its name alone, best first; empty when no
  // pattern matches. More than one type means the name alone is ambiguous.
  std::vector<std::string> typesForName(std::string_view name) const;
  // The type of a pattern the database holds as written ("*.pdf", "*.C", "README*"),
  // compared as the pattern matches names (ignoring case unless case-sensitive); the
  // one of highest weight when several types share it. None when no folder has it.
  std::optional<std::string> typeOfPattern(std::string_view pattern) const;

 private:
  MimeGlobs() = default;

  struct Glob {
    std::string_view pattern;  // as matched: lower case unless caseSensitive; no '*' for suffixes
    std::string_view raw;      // as written
    std::string_view type;
    int weight = 50;
    bool caseSensitive = false;
  };
  struct Folder {
    std::vector<Glob> literals;
    std::vector<Glob> suffixes;  // "*.ext" patterns without their '*'
    std::vector<Glob> patterns;  // everything else
  };
  struct Found {
    std::string_view type;
    int weight;
  };

  void parseFolder(std::string_view text);
  // Whether an earlier glob of the list has the same pattern and type: only the first
  // counts.
  static bool repeats(const std::vector<Glob>& globs, std::size_t index);
  // The literal stage: the one type a name has by an exact name; none when there is none.
  std::optional<std::string_view> literalType(std::string_view name, std::string_view lower) const;
  // Stage 2 for one spelling of the name; caseSensitiveToo admits case-sensitive patterns.
  std::vector<Found> suffixTypes(std::string_view name, bool caseSensitiveToo) const;
  // Stage 3 for one spelling of the name.
  std::vector<Found> patternTypes(std::string_view name, bool caseSensitiveToo) const;

  // The files' texts (the views above point into them, so the object is only moved),
  // and lower-case copies of case-insensitive patterns written with capitals.
  std::vector<std::string> texts_;
  std::deque<std::string> lowered_;
  std::vector<Folder> folders_;
};

}  // namespace platform
