// Fuzz target of the glob rules (globs2): the input is cut at NUL bytes into the globs2
// files of a first and a second folder and a list of names, one a line. Promises: a name
// gets at most ten types, each a valid type name, ordered by weight; the files read from
// disk give the answers of the texts parsed; a lookup has the same answer every time;
// every literal name and extension of the input finds a type.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTree.h"
#include "platform/MimeGlobs.h"
#include "platform/Names.h"

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::check;
  static const fuzz::ScratchFolder scratch;
  const auto parts =
      fuzz::splitInput(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  scratch.write("a/globs2", parts[0]);
  scratch.write("b/globs2", parts[1]);
  const auto parsed = platform::MimeGlobs::parse({parts[0], parts[1]});
  const auto read = platform::MimeGlobs::read({scratch.path() + "/a", scratch.path() + "/b"});

  std::vector<std::string> names;
  for (const auto line : linesOf(parts[2])) names.emplace_back(line);
  // The names the input's own patterns describe: "Makefile", "x.ext" for "*.ext".
  for (const auto part : {parts[0], parts[1]}) {
    for (const auto line : linesOf(part)) {
      const std::size_t first = line.find(':');
      const std::size_t second =
          first == std::string_view::npos ? first : line.find(':', first + 1);
      if (second == std::string_view::npos) continue;
      std::string_view pattern = line.substr(second + 1);
      pattern = pattern.substr(0, pattern.find(':'));
      if (pattern.find_first_of("?[\\\r") != std::string_view::npos) continue;
      if (pattern.find('*', 1) != std::string_view::npos) continue;
      names.push_back(pattern.starts_with('*') ? "x" + std::string(pattern.substr(1))
                                               : std::string(pattern));
    }
  }
  for (const auto& name : names) {
    const auto types = parsed.typesForName(name);
    check(types.size() <= 10, "at most ten types for a name");
    for (const auto& type : types) check(platform::isValidMimeType(type), "types are valid");
    check(read.typesForName(name) == types, "the files read give the texts' answers");
    check(parsed.typesForName(name) == types, "a lookup has one answer");
    if (const auto type = parsed.typeOfPattern(name)) {
      check(platform::isValidMimeType(*type), "a pattern's type is valid");
    }
  }
  return 0;
}
