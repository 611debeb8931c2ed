// Fuzz target of the magic rules: the input is a first folder's magic file and the data
// to match, each after its length in two bytes (most significant first), then the second
// folder's magic file; a file that lacks the "MIME-Magic" header gets it. Promises: a
// match is a valid type with a priority from 1 to 100; the bytes past the rules' extent
// never change the answer; the files read from disk give the texts' answer; a type seen
// in a name-and-data guess is a valid type.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTree.h"
#include "platform/ContentGuess.h"
#include "platform/MimeDatabase.h"
#include "platform/MimeGlobs.h"
#include "platform/MimeMagic.h"
#include "platform/Names.h"

namespace {

const std::string kHeader("MIME-Magic\0\n", 12);

// The next part: its length in two bytes, then its bytes (cut short at the end).
std::string_view take(std::string_view& input) {
  if (input.size() < 2) {
    input = {};
    return {};
  }
  const std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(input[0])) << 8) |
                             static_cast<unsigned char>(input[1]);
  input.remove_prefix(2);
  const std::string_view part = input.substr(0, length);
  input.remove_prefix(part.size());
  return part;
}

std::string withHeader(std::string_view file) {
  if (file.starts_with(kHeader)) return std::string(file);
  return kHeader + std::string(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using fuzz::check;
  static const fuzz::ScratchFolder scratch;
  std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::string first = withHeader(take(input));
  const std::string_view data = take(input);
  const std::string second = withHeader(input);
  scratch.write("a/magic", first);
  scratch.write("b/magic", second);

  const auto magic = platform::MimeMagic::parse({first, second});
  const auto read = platform::MimeMagic::read({scratch.path() + "/a", scratch.path() + "/b"});
  const auto match = magic.match(data);
  if (match) {
    check(platform::isValidMimeType(match->type), "a match is a valid type");
    check(match->priority > 0 && match->priority <= 100, "a match has a priority from 1 to 100");
  }
  const auto within = magic.match(data.substr(0, magic.extent()));
  check(within.has_value() == match.has_value() &&
            (!match || (within->type == match->type && within->priority == match->priority)),
        "bytes past the extent do not count");
  const auto fromDisk = read.match(data);
  check(fromDisk.has_value() == match.has_value() && (!match || fromDisk->type == match->type),
        "the files read give the texts' answer");
  check(read.extent() == magic.extent(), "the files read have the texts' extent");

  static platform::MimeDatabase database({scratch.path() + "/none"});
  static const auto globs = platform::MimeGlobs::parse({"50:text/x-a:*.ab\n50:text/x-b:*.ab\n"});
  const platform::ContentGuess guess(globs, magic, database);
  for (const char* name : {"x.ab", "noname", ""}) {
    const auto answer = guess.guess(name, data);
    check(platform::isValidMimeType(answer.type), "a guess is a valid type");
  }
  return 0;
}
