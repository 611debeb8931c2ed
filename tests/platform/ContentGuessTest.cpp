// How a file's type is decided from its name and its first bytes: a name with one type
// is enough; an unknown or ambiguous name makes the bytes count (magic priorities, the
// subclass rule, the text-or-binary rule, desktop entries); files on disk (folders,
// links, special files, empty files) and how much of a file is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Files.h"
#include "platform/ContentGuess.h"

namespace platform {
namespace {

const std::string kHeader("MIME-Magic\0\n", 12);

std::string magicSection(int priority, const std::string& type, const std::string& value) {
  std::string text = "[" + std::to_string(priority) + ":" + type + "]\n>0=";
  text += static_cast<char>(0);
  text += static_cast<char>(value.size());
  return text + value + "\n";
}

// A database in a temporary folder: types with parents, globs and magic rules.
class ContentGuessTest : public ::testing::Test {
 protected:
  ContentGuessTest() {
    const std::string mime = dir_.path() + "/mime";
    testsupport::writeFile(mime + "/types",
                           "text/plain\ntext/x-a\ntext/x-b\ntext/x-sub\nimage/png\n"
                           "application/x-desktop\napplication/x-strong\napplication/x-weak\n");
    testsupport::writeFile(mime + "/subclasses", "text/x-sub text/x-b\n");
    testsupport::writeFile(mime + "/globs2",
                           "50:image/png:*.png\n"
                           "50:text/x-a:*.ab\n"
                           "50:text/x-b:*.ab\n"
                           "50:text/x-a:*.sb\n"
                           "50:text/x-sub:*.sb\n"
                           "50:application/x-weak:*.wk\n"
                           "50:application/x-strong:*.wk\n");
    testsupport::writeFile(mime + "/magic",
                           kHeader + magicSection(90, "application/x-strong", "STRONG") +
                               magicSection(50, "image/png", "\x89PNG") +
                               magicSection(50, "text/x-b", "BEE") +
                               magicSection(50, "text/x-sub", "SUB") +
                               magicSection(50, "application/x-desktop", "[Desktop Entry]"));
    database_.emplace(std::vector<std::string>{mime});
    globs_ = MimeGlobs::read({mime});
    magic_ = MimeMagic::read({mime});
    guess_.emplace(*globs_, *magic_, *database_);
  }

  std::string file(const std::string& name, std::string_view bytes) {
    const std::string path = dir_.path() + "/files/" + name;
    testsupport::writeFile(path, bytes);
    return path;
  }

  testsupport::TempDir dir_;
  std::optional<MimeDatabase> database_;
  std::optional<MimeGlobs> globs_;
  std::optional<MimeMagic> magic_;
  std::optional<ContentGuess> guess_;
};

TEST_F(ContentGuessTest, TheNameDecidesWhenItCanAndTheBytesOtherwise) {
  static const struct {
    const char* name;
    std::optional<std::string> data;
    const char* type;
    bool uncertain;
  } cases[] = {
      // One type for the name: the bytes are not looked at.
      {"fake.png", std::string("only text"), "image/png", false},
      {"fake.png", std::nullopt, "image/png", false},
      // An unknown name: the bytes decide.
      {"noname", std::string("\x89PNG....", 8), "image/png", false},
      {"noname", std::string("plain words\n"), "text/plain", false},
      {"noname", std::string("\x01\x02", 2), "application/octet-stream", true},
      {"noname", std::nullopt, "application/octet-stream", true},
      {"noname", std::string(), "application/x-zerosize", false},
      // An ambiguous name: a strong match wins, else the first name type that is the
      // matched type or one of its subclasses.
      {"x.wk", std::string("STRONG"), "application/x-strong", false},
      {"x.wk", std::string("\x01\x02", 2), "application/x-weak", true},
      {"x.ab", std::string("BEE"), "text/x-b", false},
      {"x.sb", std::string("BEE"), "text/x-sub", false},
      {"x.ab", std::string("SUB"), "text/x-a", true},
      {"x.ab", std::string("plain words\n"), "text/x-a", false},
      {"x.ab", std::string("\x89PNG", 4), "text/x-a", true},
      {"x.ab", std::nullopt, "text/x-a", true},
      // Content alone never makes a desktop entry of a named file.
      {"launcher", std::string("[Desktop Entry]\n"), "text/plain", false},
      {"", std::string("[Desktop Entry]\n"), "application/x-desktop", false},
  };
  for (const auto& c : cases) {
    const auto data = c.data ? std::optional<std::string_view>(*c.data) : std::nullopt;
    const auto guess = guess_->guess(c.name, data);
    EXPECT_EQ(guess.type, c.type) << c.name << " " << c.data.value_or("(no data)");
    EXPECT_EQ(guess.uncertain, c.uncertain) << c.name << " " << c.data.value_or("(no data)");
  }
}

TEST(LooksLikeText, ControlCharactersMakeBinaryUnlessTheStartIsClean) {
  static const struct {
    std::string data;
    bool text;
  } cases[] = {
      {"plain\tline\r\n", true},
      {"h\xC3\xA9llo \xFF\xFE", true},
      {"form\ffeed", true},
      {"back\bspace", true},
      {"del\x7f", true},
      {"vertical\vtab", false},
      {"escape\x1b[0m", false},
      {std::string("nul\0", 4), false},
      // The first 128 bytes decide when they are clean.
      {std::string(128, 'a') + "\x01", true},
      {std::string(127, 'a') + "\x01", false},
      // A form feed at the start: every byte must pass the other test.
      {"\f" + std::string(200, 'a') + "\x01", false},
      {"\f" + std::string(200, 'a'), true},
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeText(c.data), c.text) << c.data;
}

TEST_F(ContentGuessTest, FilesOnDiskAreTypedByKindNameAndFirstBytes) {
  const std::string files = dir_.path() + "/files";
  std::filesystem::create_directories(files + "/folder.png");
  const std::string png = file("picture", "\x89PNG\r\n");
  file("text.png", "just text\n");
  file("empty.png", "");
  file("binary", "\x01\x02\x03");
  std::filesystem::create_symlink("picture", files + "/link");
  std::filesystem::create_symlink("nowhere", files + "/broken");
  ASSERT_EQ(::mkfifo((files + "/pipe").c_str(), 0600), 0);
  static const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"picture", "image/png"},
      {"text.png", "image/png"},
      {"empty.png", "text/plain"},
      {"binary", "application/octet-stream"},
      {"folder.png", "inode/directory"},
      {"folder.png/", "inode/directory"},
      {"link", "image/png"},
      {"broken", "inode/symlink"},
      {"pipe", "inode/fifo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(guess_->typeOfFile(files + "/" + c.name), c.type) << c.name;
  }
  EXPECT_EQ(guess_->typeOfFile("/dev/null"), "inode/chardevice");
  EXPECT_EQ(guess_->typeOfFile(files + "/missing"), std::nullopt);
  EXPECT_EQ(guess_->typeOfFile(""), std::nullopt);
}

TEST_F(ContentGuessTest, OnlyTheBytesTheRulesLookAtAreRead) {
  // The longest rule here reads 15 bytes + 1: a control character after them is unseen.
  EXPECT_EQ(guess_->sniffLength(), 16u);
  const std::string files = dir_.path() + "/files";
  file("late", std::string(16, 'a') + "\x01");
  file("early", std::string(15, 'a') + "\x01");
  EXPECT_EQ(guess_->typeOfFile(files + "/late"), "text/plain");
  EXPECT_EQ(guess_->typeOfFile(files + "/early"), "application/octet-stream");
  // Without rules, 4096 bytes.
  const MimeMagic none = MimeMagic::parse({});
  EXPECT_EQ(ContentGuess(*globs_, none, *database_).sniffLength(), 4096u);
}

}  // namespace
}  // namespace platform
