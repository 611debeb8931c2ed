/*
 * Checks the key-file and desktop-entry readers. It covers which texts are refused as a whole, how
 * untranslated values are unescaped and lists split, which keys a selection keeps, and how the
 * program of Exec is found. Several tests read each text twice, fully and with a KeyFileSelection,
 * and require the same well-formedness verdict and the same callback records less the unwanted
 * keys. The last tests place NUL bytes everywhere in a real entry. They also check that
 * DesktopEntry and MimeAppsList accept and reject the same bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "platform/DesktopEntry.h"
#include "platform/Files.h"
#include "platform/MimeAppsList.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Before the first group only comments and blanks may come. A single line that is not UTF-8 is
// dropped alone, while a broken header, a line without '=', a NUL byte or an empty text refuses
// the whole text.
TEST(DesktopEntryTest, RefusesWhatIsNotAWellFormedEntry) {
  static const struct {
    const char* name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"plain", "[Desktop Entry]\nType=Application\nExec=x\n", true},
      {"comments and blanks first", "# c\n\n[Desktop Entry]\nName=x", true},
      {"CRLF line ends", "[Desktop Entry]\r\nName=x\r\n", true},
      {"another group first", "[Other]\nA=b\n[Desktop Entry]\nName=x\n", false},
      {"no group", "Name=x\n", false},
      {"line without =", "[Desktop Entry]\nName=x\ngarbage\n", false},
      {"broken group header", "[Desktop Entry\nName=x\n", false},
      {"a line not UTF-8", "[Desktop Entry]\nName=x\nComment[fr]=caf\xe9\n", true},
      {"only lines not UTF-8", "[Desktop Entry\xff]\nName=caf\xe9\n", false},
      {"NUL byte", std::string("[Desktop Entry]\nName=a\0b\n", 24), false},
      {"empty", "", false},
  };
  // Only whether parse produced an entry is checked here.
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopEntry::parse(c.text).has_value(), c.accepted) << c.name;
  }
}

TEST(DesktopEntryTest, KeepsUntranslatedKeysUnescaped) {
  // Name is given three times, and the last untranslated line wins: "Name = New " gives "New ",
  // with the blanks around the key dropped. Name[de] is not kept, and the Desktop Action group's
  // Name and Exec do not reach the entry.
  const auto entry = DesktopEntry::parse(
      "[Desktop Entry]\nName=Old\nName[de]=Alt\nName = New \nComment=a\\sb\\nc\\\\d\n"
      "MimeType=text/plain;x\\;y;;text/html\nHidden=true \nNoDisplay=yes\n"
      "[Desktop Action new]\nName=Action\nExec=other\n");
  ASSERT_TRUE(entry);
  // Blanks after a value are kept, as other key-file readers keep them; a boolean is
  // its first word.
  EXPECT_EQ(entry->value("Name"), "New ");
  // A line that is not UTF-8 is skipped alone: the value before it stands.
  const auto translated = DesktopEntry::parse("[Desktop Entry]\nName=ok\nName=caf\xe9\nExec=x\n");
  ASSERT_TRUE(translated);
  EXPECT_EQ(translated->value("Name"), "ok");
  EXPECT_EQ(translated->value("Exec"), "x");
  // Escapes are undone: "\s" gives a space, "\n" a line feed and "\\" one backslash, so
  // "a\sb\nc\\d" becomes "a b", a line feed, then "c\d".
  EXPECT_EQ(entry->value("Comment"), "a b\nc\\d");
  // Exec appears only in the action group, so the entry has none.
  EXPECT_EQ(entry->value("Exec"), std::nullopt);
  // The list splits at ';'. "\;" keeps a semicolon inside an item, and the empty item between ";;"
  // is dropped.
  EXPECT_EQ(entry->list("MimeType"), (std::vector<std::string>{"text/plain", "x;y", "text/html"}));
  EXPECT_TRUE(entry->boolean("Hidden"));
  // Only "true" counts as true, so "yes" reads as false.
  EXPECT_FALSE(entry->boolean("NoDisplay"));
  // Without a key list, no translated key (one holding '[') is stored.
  for (const auto& [key, value] : entry->entries()) EXPECT_EQ(key.find('['), std::string::npos);
}

TEST(DesktopEntryTest, KeepsATranslatedKeyOnlyWhenAskedForByName) {
  const std::string text =
      "[Desktop Entry]\nName=Files\nName[de]=Dateien\nName[fr]=Fichiers\nExec=nautilus\n"
      "[Desktop Action new]\nName[de]=Neues Fenster\n";
  const std::vector<std::string_view> keys = {"Name", "Name[de]"};
  // With a key list, exactly the listed names are kept, in file order, and only from the Desktop
  // Entry group. Name[fr], Exec and the action's Name[de] are left out.
  const auto entry = DesktopEntry::parse(text, &keys);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->entries(), (std::vector<std::pair<std::string, std::string>>{
                                  {"Name", "Files"}, {"Name[de]", "Dateien"}}));
}

// The program is the first word of Exec, with double quotes grouping a path that holds blanks. An
// empty Exec, an unclosed quote or no Exec at all gives nullopt.
TEST(DesktopEntryTest, FindsTheProgramExecStarts) {
  static const struct {
    const char* exec;
    std::optional<std::string> program;
  } cases[] = {
      {"Exec=gedit %U", "gedit"},
      {"Exec=/usr/bin/vlc --started-from-file %U", "/usr/bin/vlc"},
      {"Exec=\"/opt/My App/run\" %f", "/opt/My App/run"},
      {"Exec=", std::nullopt},
      {"Exec=\"unterminated", std::nullopt},
      {"Name=no exec", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto entry = DesktopEntry::parse(std::string("[Desktop Entry]\n") + c.exec + "\n");
    ASSERT_TRUE(entry) << c.exec;
    EXPECT_EQ(entry->execProgram(), c.program) << c.exec;
  }
}

TEST(DesktopEntryTest, ReadKeyFileSkipsBadLinesUnlessStrict) {
  const std::string text = "[MIME Cache]\ntext/plain=a.desktop;\nnonsense\ntext/html=b.desktop;\n";
  std::vector<std::string> keys;
  // Filters on a non-empty key because the callback is also called with an empty key, as the later
  // selection test shows.
  const auto collect = [&](std::string_view, std::string_view key, std::string_view) {
    if (!key.empty()) keys.emplace_back(key);
  };
  // When not strict, the line without '=' is passed over and both keys still arrive. Strict
  // reading refuses the same text.
  EXPECT_TRUE(readKeyFile(text, false, collect));
  EXPECT_EQ(keys, (std::vector<std::string>{"text/plain", "text/html"}));
  keys.clear();
  EXPECT_FALSE(readKeyFile(text, true, collect));
}

// Reading with a selection gives what reading everything gives, less the lines it does
// not want, whatever the line: the lines a reader passes over by their keys alone are
// exactly the key=value lines of the grammar. Each line is read with a selection that
// wants its key and with one that wants none: alone, as the last line, before long
// lines and after lines of every length up to 64 bytes and past it.
TEST(DesktopEntryTest, LinesPassedOverByTheirKeysAreTheGrammarsKeyValueLines) {
  static const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"plain", "Name=x"},
      {"translation", "Name[de]=Dateien"},
      {"blanks around the key", " \t Comment[sr@latin]  = y"},
      {"blank before '='", "Name[de] =x"},
      {"a blank inside the key", "Key with space=x"},
      {"second '=' is value", "Na=me=x"},
      {"empty value", "Name[de]="},
      {"key of sixteen bytes", "X-GNOME-Keyword1=a"},
      {"long key with locale", "X-GNOME-FullName[zh_TW]=\xe6\x96\x87"},
      {"bracket right before '='", "Name[=x"},
      {"key past 32 bytes", "X-Desktop-File-Install-Version[zh_TW]=0.26"},
      {"key past 64 bytes", std::string(70, 'K') + "[de]=x"},
      {"untranslated key past 64 bytes", std::string(70, 'K') + "=x"},
      {"control character past 64 bytes", std::string(70, 'K') + "\x01[de]=x"},
      {"wanted key with blanks before '='", "Exec   =x"},
      {"'=' at byte 31", std::string(31, 'K') + "=x"},
      {"'=' at byte 32", std::string(32, 'K') + "=x"},
      {"blanks before a long key", "  " + std::string(40, 'K') + "[de] =x"},
      {"UTF-8 key", "\xd0\x9a\xd0\xbb\xd1\x8e\xd1\x87[ru]=x"},
      {"key not UTF-8", "Name[de]\xff=x"},
      {"value not UTF-8", "Name[de]=\xff"},
      {"tab before '='", "Name\t=x"},
      {"carriage return first", "\rName=x"},
      {"carriage return last", "Name[de]=x\r"},
      {"control character in key", "Na\x01me[de]=x"},
      {"DEL in key", "Name[d\x7f]=x"},
      {"NUL in key", std::string("Na\0me=x", 8)},
      {"no key", "=x"},
      {"only blanks before '='", "        =x"},
      {"no '='", "Name[de] Dateien"},
      {"no '=' before the line feed", "Name[de]\nDateien=x"},
      {"long value", "Name[de]=" + std::string(200, 'v')},
      {"comment", "# Name=x"},
      {"comment without '='", "# just words"},
      {"comment of a translation", "#Name[de]=x"},
      {"comment with a tab", "#\tName=x"},
      {"comment with a control character", "#a\x01[=b"},
      {"comment past 64 bytes", "#" + std::string(70, 'c') + "[de]=x"},
      {"comment only", "#"},
      {"blanks before a comment", "  # Name=x"},
      {"blanks before a key", "  Exec=x"},
      {"empty line of CRLF", "\r"},
      {"group header", "[Desktop Entry]"},
      {"group-like key", "[Group]=x"},
      {"blank", "   "},
      {"empty", ""},
  };
  using Seen = std::vector<std::tuple<std::string, std::string, std::string>>;
  // A strict read that records the group, key and raw value of each line with a key.
  const auto read = [](std::string_view text, const KeyFileSelection* selection, Seen& seen) {
    return readKeyFile(
        text, true,
        [&](std::string_view group, std::string_view key, std::string_view raw) {
          if (!key.empty()) seen.emplace_back(group, key, raw);
        },
        selection);
  };
  // Surroundings for each line: none at all, short lines, a long Exec after, and long lines on
  // both sides. The loop adds 64 more, where the line before grows by one byte each time, moving
  // the tested line's start through 64 successive offsets.
  std::vector<std::pair<std::string, std::string>> places = {
      {"", ""},
      {"A=b\n", "\nName[fr]=ok\n"},
      {"", "\nExec=" + std::string(64, 'v') + "\n"},
      {"Name[x]=" + std::string(20, 'y') + "\n", "\nName[fr]=" + std::string(80, 'v')}};
  for (std::size_t shift = 0; shift < 64; ++shift) {
    places.emplace_back("Name[x]=" + std::string(shift, 'y') + "\nIcon=i\n",
                        "\nName[fr]=" + std::string(150, 'v') + "\n");
  }
  {
    for (const auto& c : cases) {
      // The tested line's own key makes a selection that wants it. "Exec" sits in both selections,
      // so the second wants none of the tested lines unless one has the key Exec.
      const KeyFileLine parsed = parseKeyFileLine(c.line);
      const std::vector<std::string_view> itsKey = {parsed.name, "Exec"};
      const std::vector<std::string_view> none = {"Exec"};
      for (const auto& [before, after] : places) {
        const std::string text = "[Desktop Entry]\n" + before + c.line + after;
        Seen all;
        // The full read decides whether the text is well formed. The selected read must give the
        // same verdict even when it passes over the line.
        const bool wellFormed = read(text, nullptr, all);
        for (const auto* keys : {&itsKey, &none}) {
          const KeyFileSelection selection{"Desktop Entry", keys};
          Seen selected;
          EXPECT_EQ(read(text, &selection, selected), wellFormed)
              << c.name << " / " << before.size();
          // For a malformed text only the verdict is compared, not the records.
          if (!wellFormed) continue;
          Seen wanted;
          for (const auto& seen : all) {
            // The expected records are the full read's records whose key the selection lists.
            // Every tested line sits in the Desktop Entry group the selection names.
            if (std::find(keys->begin(), keys->end(), std::get<1>(seen)) != keys->end()) {
              wanted.push_back(seen);
            }
          }
          EXPECT_EQ(selected, wanted) << c.name << " / " << before.size();
        }
      }
    }
  }
}

// Reading with a selection gives the same as reading everything and keeping what the
// selection names, on real entries and on entries with lines that are malformed, not
// UTF-8 or unwanted in every way.
TEST(DesktopEntryTest, ASelectionOnlyLeavesOutTheLinesItDoesNotWant) {
  using Seen = std::vector<std::tuple<std::string, std::string, std::string>>;
  // Unlike the test above, this keeps every callback, including those with an empty key, which a
  // selection must pass through unchanged.
  const auto read = [](std::string_view text, const KeyFileSelection* selection, Seen& seen) {
    return readKeyFile(
        text, true,
        [&](std::string_view group, std::string_view key, std::string_view raw) {
          seen.emplace_back(group, key, raw);
        },
        selection);
  };
  // Texts that stress the filter: values and a group name that are not UTF-8, a tab before '=', a
  // line without '=', a control character in a key, a key before any group, CRLF line ends, a
  // repeated group, and a last line without a line feed.
  std::vector<std::string> texts = {
      "[Desktop Entry]\nName=a\nName[de]=b\nName[fr]=\xff\nExec=x\n"
      "[Desktop Action new]\nName=n\nName[de]=\xfe\n",
      "[Desktop Entry]\nName[de]\t=b\nName=a\xff\nName=c\n",
      "[Desktop Entry]\nName=a\nComment[de]=ok\nName[de] no equals\n",
      "[Desktop Entry]\nName=a\n[Action \xff]\nName=b\nName[de]=c\n",
      "[Desktop Entry]\nName=a\n[Desktop Action x]\nNa\x01me[de]=c\n",
      "Name[de]=before any group\n[Desktop Entry]\nName=a\n",
      "[Desktop Entry]\r\nName[de]=b\r\nName=a\r\n   # c\n\n[Desktop Entry]\nExec=e",
  };
  // Long lines, many short ones, and a malformed line far into the file.
  std::string wide = "[Desktop Entry]\nComment[de]=" + std::string(9000, 'c') + "\nName=a\n";
  // Four hundred short translated lines of lengths 0 to 69, after a 9000-byte value, put later
  // lines at many offsets far into the text.
  for (int i = 0; i < 400; ++i)
    wide += "Name[x" + std::to_string(i) + "]=" + std::string(i % 70, 'n') + "\n";
  texts.push_back(wide + "Exec=e\n");
  texts.push_back(wide + "Exec=e\nName[de] no equals\n");
  texts.push_back(wide + "Name=last, without a line feed");
  // Each desktop file of the fixtures folder is read whole, up to 1 MiB.
  for (const auto& file : std::filesystem::directory_iterator(VRAX_FIXTURES_DIR "/applications")) {
    texts.push_back(*readSmallFile(file.path().string(), 1 << 20));
  }
  const std::vector<std::string_view> named = {"Name", "Name[de]", "Exec", "Comment[de]"};
  const std::vector<std::string_view> untranslated = {"Name", "Exec", "MimeType"};
  // A selection with nullptr keys wants the group's untranslated keys, which the expectation below
  // models as keys without '['.
  const KeyFileSelection selections[] = {
      {"Desktop Entry", nullptr}, {"Desktop Entry", &named}, {"Desktop Entry", &untranslated}};
  {
    for (const std::string& text : texts) {
      for (const KeyFileSelection& selection : selections) {
        Seen all;
        Seen selected;
        const bool wellFormed = read(text, nullptr, all);
        EXPECT_EQ(read(text, &selection, selected), wellFormed) << text.substr(0, 60);
        if (!wellFormed) continue;
        Seen wanted;
        for (const auto& [group, key, raw] : all) {
          const bool asked = selection.keys != nullptr
                                 ? std::find(selection.keys->begin(), selection.keys->end(), key) !=
                                       selection.keys->end()
                                 : key.find('[') == std::string::npos;
          // Records with an empty key are expected whatever the selection. Keyed records must be
          // in the selection's group and wanted by it.
          if (key.empty() || (group == selection.group && asked)) {
            wanted.emplace_back(group, key, raw);
          }
        }
        EXPECT_EQ(selected, wanted) << text.substr(0, 60);
      }
    }
  }
}

// A NUL byte refuses an entry wherever it is: in a line passed over unread, a line read,
// a line's end or the last bytes, with every way of reading it.
TEST(DesktopEntryTest, ANulByteAnywhereRefusesTheEntry) {
  const std::string real =
      *readSmallFile(VRAX_FIXTURES_DIR "/applications/org.gnome.Evolution.desktop", 1 << 20);
  const std::vector<std::string_view> untranslated = {"Type", "Exec", "Name", "MimeType"};
  const std::vector<std::string_view> translated = {"Name", "Name[de]", "Exec"};
  const std::vector<const std::vector<std::string_view>*> selections = {nullptr, &untranslated,
                                                                        &translated};
  // Every byte of the first and last stretches of the file (its header and its last
  // lines), and every eleventh byte between them.
  std::vector<std::size_t> places;
  // The step is 1 within 700 bytes of either end and 11 between. For a 2000-byte file that gives 0
  // to 699, then 700, 711 and so on, then every byte from 1301 to 1999.
  for (std::size_t at = 0; at < real.size(); at += (at < 700 || at + 700 > real.size()) ? 1 : 11) {
    places.push_back(at);
  }
  {
    std::vector<std::optional<std::string_view>> values;
    for (const auto* keys : selections) {
      // The untouched text must parse with each selection, so a later refusal comes from the NUL
      // alone.
      ASSERT_TRUE(DesktopEntry::parse(real, keys));
      if (keys != nullptr) {
        // parseRaw fills values for the listed keys. The same vector is reused by every call.
        ASSERT_TRUE(DesktopEntry::parseRaw(real, *keys, values));
      }
      for (const std::size_t at : places) {
        // The NUL both overwrites a byte and is inserted before it, so it lands on every kind of
        // byte and also between bytes.
        for (const bool replaced : {true, false}) {
          std::string text = real;
          if (replaced) {
            text[at] = '\0';
          } else {
            text.insert(at, 1, '\0');
          }
          EXPECT_FALSE(DesktopEntry::parse(text, keys)) << at << " ";
          if (keys != nullptr) {
            EXPECT_FALSE(DesktopEntry::parseRaw(text, *keys, values)) << at << " ";
          }
        }
      }
    }
  }
}

// The two key-file readers share one check of untrusted text: a desktop entry is refused,
// and a mimeapps.list is not editable, for exactly the same bytes.
TEST(DesktopEntryTest, BothKeyFileReadersCheckTextAlike) {
  static const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ASCII", "plain", true},
      {"two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
      {"last code point", "\xf4\x8f\xbf\xbf", true},
      {"overlong two bytes", "\xc0\xaf", false},
      {"overlong three bytes", "\xe0\x80\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", false},
      {"cut short", "\xe2\x82", false},
      {"lone continuation byte", "\x80", false},
      {"long ASCII run", "an application for editing text files", true},
      {"bad byte after a long ASCII run", "an application for\xff editing", false},
      {"bad byte at the end of a run of eight", "abcdefg\x80", false},
      {"cut short after a run of eight", "abcdefgh\xe2\x82", false},
      {"ASCII around a long character",
       "abcdefgh\xf0\x9f\x98\x80"
       "abcdefgh",
       true},
  };
  // Each case is checked directly first, then inside a desktop entry and a mimeapps.list text.
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUtf8(c.bytes), c.utf8) << c.name;
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + c.bytes + "\n";
    // A desktop entry loses only the line; an edit refuses a file it would mangle.
    const auto entry = DesktopEntry::parse(text);
    ASSERT_TRUE(entry) << c.name;
    // Bad UTF-8 costs only the Name line, so the value is present exactly for valid text.
    EXPECT_EQ(entry->value("Name").has_value(), c.utf8) << c.name;
    EXPECT_EQ(MimeAppsList::parse(text).editable(), c.utf8) << c.name;
  }
  // A control character or DEL in a key refuses the whole entry, unlike bad bytes in a value, and
  // makes the list not editable.
  for (const std::string& key : {std::string("Na\x01me"), std::string("Na\x7fme")}) {
    EXPECT_TRUE(hasControlCharacter(key));
    const std::string text = "[Desktop Entry]\n" + key + "=x\n";
    EXPECT_FALSE(DesktopEntry::parse(text).has_value());
    EXPECT_FALSE(MimeAppsList::parse(text).editable());
  }
  // A blank and a UTF-8 letter do not count as control characters.
  EXPECT_FALSE(hasControlCharacter("Name \xc3\xa9"));
}

}  // namespace
}  // namespace platform
