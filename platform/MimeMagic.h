// The content rules of the shared MIME-info database (the binary `magic` file of each
// "mime" folder) and the type they give the first bytes of a file.
//
// The file starts with "MIME-Magic\0\n". Each section starts with a line
// "[priority:type]" and holds match lines
//   [indent]>offset=LLvalue[&mask][~wordsize][+range]
// where LL is the value's length as two bytes, most significant first, the mask (when
// there is one) has the value's length, and range (1 when absent) is the number of
// offsets from `offset` on at which the value may start. A line at indent n+1 is a
// further condition of the line at indent n above it: a line matches when its value is
// found and, if it has such lines, one of them matches too. A section matches when one
// of its lines at indent 0 matches. A wordsize of 2 or 4 says the value and mask are
// groups of that many bytes in the byte order of the machine reading them; the file
// holds them most significant byte first, so they are reversed on little-endian
// machines. A section with a malformed line is skipped whole.
//
// In each folder the sections are tried from the highest priority down and the first
// that matches counts; among folders the match of highest priority wins, the folder of
// higher precedence on a tie. A match of priority 0 counts as none: that is also how a
// section "[0:type]" holding the value "__NOMAGIC__" (forget the type's rules of lower
// folders) ends up, and the desktop's lookup keeps those rules too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class MimeMagic final {
 public:
  struct Match {
    std::string type;
    int priority = 0;
  };

  // Reads the magic file of each folder, in precedence order; a folder without one, or
  // with a file that does not start with the header, has no rules.
  static MimeMagic read(const std::vector<std::string>& mimeDirs);
  // The same from the contents of magic files, in precedence order.
  static MimeMagic parse(const std::vector<std::string_view>& files);
  MimeMagic(MimeMagic&&) = default;
  MimeMagic& operator=(MimeMagic&&) = default;

  // The type the rules give data (a file's first bytes); none when no rule matches.
  std::optional<Match> match(std::string_view data) const;
  // How many bytes from the start of a file the rules can look at: the largest
  // offset + range + value length of any line; 0 when there are no rules.
  std::size_t extent() const { return extent_; }

 private:
  MimeMagic() = default;

  // One match line; the lines of a section are kept in file order, each with its indent.
  struct Matchlet {
    std::uint32_t offset = 0;
    std::uint32_t range = 1;
    std::uint32_t indent = 0;
    std::string_view value;
    std::string_view mask;  // empty: every bit counts
  };
  struct Section {
    int priority = 0;
    std::string_view type;
    std::size_t begin = 0;  // its lines: matchlets_[begin, end)
    std::size_t end = 0;
  };
  // One folder's sections, highest priority first, in file order on a tie.
  struct Folder {
    std::vector<Section> sections;
  };
  void parseFolder(std::string_view file);
  static std::optional<Section> parseHeader(std::string_view header);
  // Sets extent_ from every line.
  void measure();
  // Whether the line at `at` matches data, with one of its further conditions (the lines
  // after it, up to end, that are indented one more) when it has any.
  bool matches(std::size_t at, std::size_t end, std::string_view data) const;

  // The files (the views above point into them, so the object is only moved), and
  // values and masks put in this machine's byte order.
  std::vector<std::string> files_;
  std::deque<std::string> reordered_;
  std::vector<Matchlet> matchlets_;
  std::vector<Folder> folders_;
  std::size_t extent_ = 0;
};

}  // namespace platform
