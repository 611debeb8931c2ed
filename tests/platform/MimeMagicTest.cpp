// The magic rules of the MIME database: the binary format (header, sections, indented
// lines, masks, ranges, word sizes in this machine's byte order), priorities within and
// across folders, "__NOMAGIC__", malformed sections, and the extent a reader must read.
#include <gtest/gtest.h>

#include <bit>

#include "Files.h"
#include "platform/MimeMagic.h"

namespace platform {
namespace {

// Built with an explicit length of 12 because the header holds a NUL byte; constructing it from
// the bare literal would stop at that NUL and lose the final newline.
const std::string kHeader("MIME-Magic\0\n", 12);

// Writes a section header such as "[50:text/x-low]\n"; every match line written after it belongs
// to that type until the next header.
std::string section(int priority, const std::string& type) {
  return "[" + std::to_string(priority) + ":" + type + "]\n";
}

// One match line: value (and mask) with its two-byte length; suffix holds "~n", "+n".
std::string line(int indent, int offset, const std::string& value, const std::string& mask = "",
                 const std::string& suffix = "") {
  // Indent 0 writes no digit, so a top-level line starts with '>'; line(1, 2, "Q") yields "1>2="
  // followed by the length bytes and "Q\n".
  std::string text = indent > 0 ? std::to_string(indent) : "";
  text += ">" + std::to_string(offset) + "=";
  // The length goes high byte first: a two-byte value gives 0x00 then 0x02. Since only two bytes
  // are written, values longer than 65535 bytes cannot be encoded.
  text += static_cast<char>(value.size() >> 8);
  text += static_cast<char>(value.size() & 0xFF);
  text += value;
  if (!mask.empty()) text += "&" + mask;
  return text + suffix + "\n";
}

// Reduces a match to its type name so that each case compares against a single optional string.
std::optional<std::string> typeOf(const MimeMagic& magic, std::string_view data) {
  const auto match = magic.match(data);
  if (!match) return std::nullopt;
  return match->type;
}

// "ABC" fits both "AB" (priority 50) and "A" (priority 80). The mask case passes because 0x1F &
// 0xF0 equals 0x10, while 0x2F & 0xF0 gives 0x20. With "+3", "XY" is tried at offsets 4, 5 and 6,
// so it is found at 6 but not at 7.
TEST(MimeMagic, LinesMatchByValueMaskRangeAndFurtherConditions) {
  const MimeMagic magic = MimeMagic::parse({
      kHeader + section(50, "text/x-low") + line(0, 0, "AB") + section(80, "text/x-high") +
          line(0, 0, "A") + section(60, "text/x-mask") +
          line(0, 0, std::string("\x10\x00", 2), std::string("\xF0\x00", 2)) +
          section(60, "text/x-range") + line(0, 4, "XY", "", "+3") + section(60, "text/x-tree") +
          line(0, 0, "P") + line(1, 2, "Q") + line(2, 3, "!") + line(1, 2, "R") +
          section(60, "text/x-either") + line(0, 0, "E1") + line(0, 0, "E2"),
  });
  static const struct {
    std::string data;
    std::optional<std::string> type;
  } cases[] = {
      // The highest priority first, whatever the order in the file.
      {"ABC", "text/x-high"},
      {std::string("\x1F\x99", 2), "text/x-mask"},
      {std::string("\x2F\x99", 2), std::nullopt},
      {"....XY", "text/x-range"},
      {".....XY", "text/x-range"},
      {"......XY", "text/x-range"},
      {".......XY", std::nullopt},
      // The data ends before the value does.
      {"....X", std::nullopt},
      {"P.Q!", "text/x-tree"},
      {"P.Q?", std::nullopt},
      {"P.R", "text/x-tree"},
      {"P.S", std::nullopt},
      {"P", std::nullopt},
      {"E2", "text/x-either"},
      {"", std::nullopt},
  };
  // The tree cases show that a line with children matches only if one of its children also
  // matches: "P" alone fails, "P.Q?" fails at the third level, and "P.R" succeeds through the
  // second child.
  for (const auto& c : cases) EXPECT_EQ(typeOf(magic, c.data), c.type) << c.data;
  const auto match = magic.match("ABC");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->priority, 80);
  // The furthest a line looks: offset 4 + range 3 + 2 bytes.
  EXPECT_EQ(magic.extent(), 9u);
}

// With "~2" or "~4" the value is read as words of that size and compared in native byte order.
// With "~1" the value is compared byte for byte.
TEST(MimeMagic, WordSizedValuesAreInThisMachinesByteOrder) {
  const MimeMagic magic = MimeMagic::parse({
      kHeader + section(50, "application/x-word") + line(0, 0, "\x12\x34", "", "~2") +
          section(50, "application/x-long") + line(0, 0, "\x01\x02\x03\x04", "", "~4") +
          section(50, "application/x-bytes") + line(0, 0, "\x56\x78", "", "~1"),
  });
  // On a little-endian machine, the file's bytes 0x12 0x34 in a two-byte word must appear in the
  // data as 0x34 0x12.
  const bool little = std::endian::native == std::endian::little;
  EXPECT_EQ(typeOf(magic, little ? "\x34\x12" : "\x12\x34"), "application/x-word");
  EXPECT_EQ(typeOf(magic, little ? "\x12\x34" : "\x34\x12"), std::nullopt);
  EXPECT_EQ(typeOf(magic, little ? "\x04\x03\x02\x01" : "\x01\x02\x03\x04"), "application/x-long");
  EXPECT_EQ(typeOf(magic, "\x56\x78"), "application/x-bytes");
}

TEST(MimeMagic, FoldersArePickedByPriorityThenPrecedence) {
  const MimeMagic magic = MimeMagic::parse({
      kHeader + section(50, "text/x-user") + line(0, 0, "Z") + section(0, "text/x-kept") +
          line(0, 0, "__NOMAGIC__"),
      kHeader + section(50, "text/x-system") + line(0, 0, "Z") + section(70, "text/x-strong") +
          line(0, 0, "S") + section(90, "text/x-kept") + line(0, 0, "G") +
          section(0, "text/x-weightless") + line(0, 0, "W"),
  });
  // Both folders give "Z" priority 50; the tie goes to the first folder.
  EXPECT_EQ(typeOf(magic, "Z"), "text/x-user");
  EXPECT_EQ(typeOf(magic, "S"), "text/x-strong");
  // "Forget the rules below" is a rule of priority 0: the rules below stay.
  EXPECT_EQ(typeOf(magic, "G"), "text/x-kept");
  // Rules of priority 0, whether "__NOMAGIC__" or "W", never produce a match.
  EXPECT_EQ(typeOf(magic, "__NOMAGIC__"), std::nullopt);
  EXPECT_EQ(typeOf(magic, "W"), std::nullopt);
}

// In each case the broken line follows a valid "B" line inside the same section. The whole
// text/x-broken section is lost, while the sections before and after it still match.
TEST(MimeMagic, AMalformedLineDropsItsSectionOnly) {
  static const struct {
    const char* what;
    std::string broken;
  } cases[] = {
      {"bad word size", line(0, 0, "B", "", "~3")},
      {"word size not dividing", line(0, 0, "BBB", "", "~2")},
      {"unknown field", line(0, 0, "B", "", "?")},
      {"no offset", std::string(">=\x00\x01"
                                "B\n",
                                6)},
      {"no '>'", std::string("0=\x00\x01"
                             "B\n",
                             6)},
      {"indent skipping a level", line(2, 0, "B")},
      {"range without number", line(0, 0, "B", "", "+")},
  };
  // "no offset" and "no '>'" split the literal after "\x01" because a hex escape would otherwise
  // absorb the following "B". They pass length 6 so the NUL byte is kept.
  for (const auto& c : cases) {
    const MimeMagic magic = MimeMagic::parse({
        kHeader + section(50, "text/x-before") + line(0, 0, "A") + section(50, "text/x-broken") +
            line(0, 0, "B") + c.broken + section(50, "text/x-after") + line(0, 0, "C"),
    });
    EXPECT_EQ(typeOf(magic, "A"), "text/x-before") << c.what;
    EXPECT_EQ(typeOf(magic, "B"), std::nullopt) << c.what;
    EXPECT_EQ(typeOf(magic, "C"), "text/x-after") << c.what;
  }
  // Bad section headers, and a file without the header.
  const MimeMagic headers = MimeMagic::parse({
      kHeader + "[101:text/x-a]\n" + line(0, 0, "A") + "[50:not a type]\n" + line(0, 0, "B") +
          "[50:text/x-c\n" + line(0, 0, "C") + section(50, "text/x-d") + line(0, 0, "D"),
  });
  // Priority 101, a type that is not well-formed, and a missing ']' each drop only their own
  // section; "D" still matches after them.
  EXPECT_EQ(typeOf(headers, "A"), std::nullopt);
  EXPECT_EQ(typeOf(headers, "B"), std::nullopt);
  EXPECT_EQ(typeOf(headers, "C"), std::nullopt);
  EXPECT_EQ(typeOf(headers, "D"), "text/x-d");
  // Without the "MIME-Magic" header the whole file is ignored, so no rules load and the extent
  // stays 0.
  const MimeMagic headless = MimeMagic::parse({section(50, "text/x-a") + line(0, 0, "A")});
  EXPECT_EQ(typeOf(headless, "A"), std::nullopt);
  EXPECT_EQ(headless.extent(), 0u);
}

TEST(MimeMagic, FilesAreReadFromEachFolder) {
  const testsupport::TempDir dir;
  testsupport::writeFile(dir.path() + "/user/magic",
                         kHeader + section(50, "image/x-user") + line(0, 0, "\x89PNG"));
  testsupport::writeFile(dir.path() + "/system/magic",
                         kHeader + section(50, "image/png") + line(0, 0, "\x89PNG") +
                             section(50, "application/pdf") + line(0, 0, "%PDF-"));
  const MimeMagic magic =
      MimeMagic::read({dir.path() + "/none", dir.path() + "/user", dir.path() + "/system"});
  // The missing "/none" folder is skipped. The user folder comes first, so it wins the
  // equal-priority PNG rule.
  EXPECT_EQ(typeOf(magic, "\x89PNG\r\n"), "image/x-user");
  EXPECT_EQ(typeOf(magic, "%PDF-1.4"), "application/pdf");
}

}  // namespace
}  // namespace platform
