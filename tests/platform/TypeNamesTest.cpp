// What a type text means: known types in any letter case and aliases, families,
// macOS identifiers, paths of files and folders, extensions and name patterns, and
// texts that mean none of these; the order in which the forms are tried.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "Files.h"
#include "platform/TypeNames.h"
#include "platform/UniformTypes.h"

namespace platform {
namespace {

using Kind = TypeName::Kind;

// Builds a private shared-mime-info directory under a temporary folder and a resolver over it, so
// every expected type comes only from the files written here and from the home folder given to
// TypeNames.
class TypeNamesTest : public ::testing::Test {
 protected:
  TypeNamesTest() {
    const std::string mime = dir_.path() + "/mime";
    testsupport::writeFile(mime + "/types",
                           "text/plain\ntext/html\ntext/x-csrc\nimage/png\nimage/jpeg\n"
                           "image/gif\napplication/pdf\napplication/gzip\n"
                           "application/x-compressed-tar\naudio/AMR\ninode/directory\n");
    // Each aliases line maps an alias to its canonical type, so text/x-c and image/jpg resolve to
    // text/x-csrc and image/jpeg.
    testsupport::writeFile(mime + "/aliases", "text/x-c text/x-csrc\nimage/jpg image/jpeg\n");
    // Both *.tar.gz and *.gz are listed, and the cases expect the longer pattern to win for
    // backup.tar.gz; readme* is a name pattern with no extension at all.
    testsupport::writeFile(mime + "/globs2",
                           "50:application/pdf:*.pdf\n"
                           "50:image/png:*.png\n"
                           "50:image/jpeg:*.jpg\n"
                           "50:application/x-compressed-tar:*.tar.gz\n"
                           "50:application/gzip:*.gz\n"
                           "50:text/html:*.html\n"
                           "50:text/x-csrc:*.c:cs\n"
                           "10:text/plain:readme*\n");
    // The magic file, after its MIME-Magic header, gives content starting with \x89PNG the type
    // image/png; the extensionless picture in the home folder can be typed only through it.
    testsupport::writeFile(mime + "/magic", std::string("MIME-Magic\0\n", 12) +
                                                "[50:image/png]\n>0=" + std::string("\0\x04", 2) +
                                                "\x89PNG\n");
    database_.emplace(std::vector<std::string>{mime});
    // The last argument is the home folder that a leading ~ expands to in the texts below.
    names_.emplace(*database_, std::vector<std::string>{mime}, dir_.path() + "/home");
  }

  std::optional<TypeName> resolve(std::string_view text, bool families = false) {
    return names_->resolve(text, families);
  }

  testsupport::TempDir dir_;
  std::optional<MimeDatabase> database_;
  std::optional<TypeNames> names_;
};

TEST_F(TypeNamesTest, TextsNameOneType) {
  // Each of these gets a type that only its name, its content or its being a folder explains:
  // report.pdf holds PNG bytes yet its name decides, while noext and picture have only their
  // content to go by.
  testsupport::writeFile(dir_.path() + "/home/picture", "\x89PNG\r\n");
  testsupport::writeFile(dir_.path() + "/files/report.pdf", "\x89PNG\r\n");
  testsupport::writeFile(dir_.path() + "/files/noext", "plain words\n");
  // A folder named like a PDF is still typed as a folder, with or without a trailing slash.
  std::filesystem::create_directories(dir_.path() + "/files/folder.pdf");
  const std::string files = dir_.path() + "/files";
  const struct {
    std::string text;
    const char* type;
  } cases[] = {
      // Known types and aliases, in any letter case: the database's own name.
      {"TEXT/PLAIN", "text/plain"},
      {"Image/PNG", "image/png"},
      {"text/x-c", "text/x-csrc"},
      {"IMAGE/JPG", "image/jpeg"},
      {"audio/amr", "audio/AMR"},
      // macOS identifiers, in any letter case.
      {"public.html", "text/html"},
      {"PUBLIC.JPEG", "image/jpeg"},
      {"com.adobe.pdf", "application/pdf"},
      // Extensions and name patterns.
      {".pdf", "application/pdf"},
      {"*.pdf", "application/pdf"},
      {"*.PDF", "application/pdf"},
      {".JPG", "image/jpeg"},
      {".tar.gz", "application/x-compressed-tar"},
      {"*.tar.gz", "application/x-compressed-tar"},
      {"backup.tar.gz", "application/x-compressed-tar"},
      {"README*", "text/plain"},
      {"README.md", "text/plain"},
      {"*.c", "text/x-csrc"},
      // Files and folders: by name and content, as the desktop types them.
      {files + "/report.pdf", "application/pdf"},
      {files + "/noext", "text/plain"},
      {files + "/folder.pdf", "inode/directory"},
      {files + "/folder.pdf/", "inode/directory"},
      {"~/picture", "image/png"},
      {"~", "inode/directory"},
  };
  for (const auto& c : cases) {
    const auto name = resolve(c.text);
    ASSERT_TRUE(name) << c.text;
    EXPECT_EQ(name->kind, Kind::type) << c.text;
    EXPECT_EQ(name->types, std::vector<std::string>{c.type}) << c.text;
  }
}

// Relative names are tried as files in the working directory before patterns or identifiers:
// empty.pdf exists and is empty, so it is text/plain, while other.pdf does not exist and falls
// back to its extension.
TEST_F(TypeNamesTest, NamesInTheWorkingDirectoryAreFilesFirst) {
  char saved[PATH_MAX];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  const std::string files = dir_.path() + "/files";
  testsupport::writeFile(files + "/notes", "plain words\n");
  testsupport::writeFile(files + "/public.html", "\x89PNG\r\n");
  testsupport::writeFile(files + "/picture.pdf", "\x89PNG\r\n");
  testsupport::writeFile(files + "/empty.pdf", "");
  ASSERT_EQ(::chdir(files.c_str()), 0);
  // Reduces a result to its first type, or (none) when nothing, or something other than one type,
  // comes back.
  const auto type = [&](std::string_view text) -> std::string {
    const auto name = resolve(text);
    return name && name->kind == Kind::type ? name->types.front() : "(none)";
  };
  EXPECT_EQ(type("notes"), "text/plain");
  EXPECT_EQ(type("./notes"), "text/plain");
  EXPECT_EQ(type("public.html"), "text/html");
  EXPECT_EQ(type("picture.pdf"), "application/pdf");
  EXPECT_EQ(type("empty.pdf"), "text/plain");
  EXPECT_EQ(type("other.pdf"), "application/pdf");
  EXPECT_EQ(type("."), "inode/directory");
  ASSERT_EQ(::chdir(saved), 0);
}

TEST_F(TypeNamesTest, FamiliesOnlyWhereAllowed) {
  const auto images = resolve("image/*", true);
  ASSERT_TRUE(images);
  EXPECT_EQ(images->kind, Kind::family);
  EXPECT_EQ(images->types, (std::vector<std::string>{"image/png", "image/jpeg", "image/gif"}));
  const auto upper = resolve("IMAGE/*", true);
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->types, images->types);
  const auto audio = resolve("audio/*", true);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->types, std::vector<std::string>{"audio/AMR"});
  for (const char* text : {"*", "*/*"}) {
    const auto all = resolve(text, true);
    ASSERT_TRUE(all) << text;
    EXPECT_EQ(all->kind, Kind::everything) << text;
    EXPECT_TRUE(all->types.empty()) << text;
    EXPECT_FALSE(resolve(text, false)) << text;
  }
  const auto none = resolve("nosuch/*", true);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->kind, Kind::family);
  EXPECT_TRUE(none->types.empty());
  EXPECT_FALSE(resolve("image/*", false));
  // isFamilyText is a static check of shape: a non-empty major part without blanks and a subtype
  // of exactly *.
  EXPECT_TRUE(TypeNames::isFamilyText("video/*"));
  EXPECT_FALSE(TypeNames::isFamilyText("/*"));
  EXPECT_FALSE(TypeNames::isFamilyText("a b/*"));
  EXPECT_FALSE(TypeNames::isFamilyText("image/p*"));
}

TEST_F(TypeNamesTest, AFamilyStandsForTheMembersAnApplicationDeclares) {
  const std::vector<std::string> declared{"image/png",       "image/jpg",  "IMAGE/GIF",
                                          "image/png",       "text/plain", "x-scheme-handler/http",
                                          "image/x-unknown", "video/*",    "not a type"};
  const auto images = resolve("image/*", true);
  ASSERT_TRUE(images);
  EXPECT_EQ(names_->declaredMembers(*images, declared),
            (std::vector<std::string>{"image/png", "image/jpeg"}));
  // For everything, a declared type unknown to the database such as image/x-unknown is kept, but
  // x-scheme-handler/http is not.
  const auto all = resolve("*", true);
  ASSERT_TRUE(all);
  EXPECT_EQ(names_->declaredMembers(*all, declared),
            (std::vector<std::string>{"image/png", "image/jpeg", "text/plain", "image/x-unknown"}));
  const auto audio = resolve("audio/*", true);
  ASSERT_TRUE(audio);
  EXPECT_TRUE(names_->declaredMembers(*audio, declared).empty());
  // A single type comes back as itself even though application/pdf is not among the declarations.
  const auto one = resolve(".pdf");
  ASSERT_TRUE(one);
  EXPECT_EQ(names_->declaredMembers(*one, declared), std::vector<std::string>{"application/pdf"});
}

// None of these resolve even with families allowed: a bare word with no matching file, an unknown
// type, the abstract identifiers public.item and public.content, a pattern no glob has, bracket
// and inner-star patterns, and paths to missing files.
TEST_F(TypeNamesTest, OtherTextsMeanNothing) {
  for (const char* text :
       {"", "pdf", "plain words", "text/x-unknown", "public.item", "public.content", "*.nope",
        "x.[ch]", "/no/such/file.pdf", "~/missing.pdf", "a*b*"}) {
    EXPECT_FALSE(resolve(text, true)) << text;
  }
}

// mimeTypeOfUniformType matches identifiers in any letter case, and abstract ones such as
// public.data have no MIME type.
TEST(UniformTypes, CommonIdentifiersHaveTheirMimeTypes) {
  static const struct {
    const char* identifier;
    std::optional<std::string_view> type;
  } cases[] = {
      {"public.html", "text/html"},
      {"public.plain-text", "text/plain"},
      {"public.jpeg", "image/jpeg"},
      {"public.png", "image/png"},
      {"com.adobe.pdf", "application/pdf"},
      {"public.xml", "application/xml"},
      {"public.json", "application/json"},
      {"public.zip-archive", "application/zip"},
      {"public.mp3", "audio/mpeg"},
      {"public.mpeg-4", "video/mp4"},
      {"com.microsoft.word.doc", "application/msword"},
      {"org.openxmlformats.wordprocessingml.document",
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"public.svg-image", "image/svg+xml"},
      {"com.compuserve.gif", "image/gif"},
      {"public.tiff", "image/tiff"},
      {"public.rtf", "application/rtf"},
      {"public.comma-separated-values-text", "text/csv"},
      {"Public.HTML", "text/html"},
      {"public.item", std::nullopt},
      {"public.content", std::nullopt},
      {"public.data", std::nullopt},
      {"public.nothing", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mimeTypeOfUniformType(c.identifier), c.type) << c.identifier;
}

}  // namespace
}  // namespace platform
