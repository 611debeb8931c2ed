// The types vrax gives names and files against the reference, on the system's real
// shared MIME-info database: every name the glob rules know (in their own spelling and in
// other letter cases) against GIO's guess from the name alone, and files of many kinds
// (with and without extensions, with misleading ones, empty, binary, text, folders,
// links, special files) against `gio info -a standard::content-type`.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "Files.h"
#include "XdgTree.h"
#include "platform/ContentGuess.h"
#include "platform/MimeDatabase.h"
#include "platform/MimeGlobs.h"
#include "platform/MimeMagic.h"
#include "platform/Text.h"
#include "platform/XdgDirs.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::XdgTree;

// Appends "/mime" to each XDG data folder, keeping the order allDataDirs gives, so the first
// folder listed is the first one read by the database, globs and magic built from the result.
std::vector<std::string> mimeDirs() {
  std::vector<std::string> dirs;
  for (const auto& dir : XdgDirs::fromEnvironment().allDataDirs()) dirs.push_back(dir + "/mime");
  return dirs;
}

// Splits text at each '\n'. A trailing line feed yields no empty last line and an empty text
// yields no lines. The answer counts below rely on this to match one line to one name.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) result.push_back(line);
  return result;
}

// The fixture reads the real shared MIME-info database from every XDG mime folder. Members are
// built in declaration order, not in the order the initializers are written, so dirs_ must stay
// declared above database_, globs_ and magic_, which read it. guess_ must stay below the three it
// is built from.
class ContentGuessAgainstGio : public ::testing::Test {
 protected:
  ContentGuessAgainstGio()
      : dirs_(mimeDirs()),
        database_(dirs_),
        globs_(MimeGlobs::read(dirs_)),
        magic_(MimeMagic::read(dirs_)),
        guess_(globs_, magic_, database_) {}

  // Runs external commands through run() and provides root() and dataHome(), the folders the tests
  // write their files into.
  XdgTree tree_;
  std::vector<std::string> dirs_;
  MimeDatabase database_;
  MimeGlobs globs_;
  MimeMagic magic_;
  ContentGuess guess_;
};

// Names for every pattern of the system's globs2: a file named by each literal, one
// ending in each extension, names each other pattern matches, each in its own spelling,
// upper case and lower case.
std::vector<std::string> namesOfTheDatabase() {
  // A set drops repeats, such as an upper-case spelling equal to the name itself, and sorts the
  // names. The command line and the comparison loop therefore see them in one fixed order.
  std::set<std::string> names;
  // Only /usr/share/mime/globs2 is read, not every XDG folder. If it cannot be opened, no pattern
  // line is read and only the fixed names below remain, which the test's size check catches.
  std::ifstream in("/usr/share/mime/globs2");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A globs2 line is weight:type:pattern with optional fields after it, so the pattern starts
    // after the second colon. For "50:image/png:*.png" the colons are at 2 and 12, giving "*.png".
    std::string pattern = line.substr(line.find(':', line.find(':') + 1) + 1);
    // Cuts off any further field after the pattern. With no further colon, find gives npos and
    // substr keeps the whole rest.
    pattern = pattern.substr(0, pattern.find(':'));
    // These lines carry no pattern to turn into a name.
    if (pattern == "__NOGLOBS__") continue;
    std::string name;
    // Builds one name the glob matches. A leading '*' becomes "file", so "*.png" gives "file.png".
    // A later '*' becomes "x", '?' becomes 'q', and a bracket class gives its first character, so
    // "*.[1-9]" gives "file.1".
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const char c = pattern[i];
      if (c == '*') {
        name += i == 0 ? "file" : "x";
      } else if (c == '?') {
        name += 'q';
      } else if (c == '[') {
        // The first character of the class.
        const std::size_t close = pattern.find(']', i + 2);
        // An unclosed class ends the name at the bracket. What was built before it is still used.
        if (close == std::string::npos) break;
        // Jumping i to the ']' makes the loop resume after the whole class.
        name += pattern[i + 1];
        i = close;
      } else {
        name += c;
      }
    }
    // A pattern that begins with an unclosed class produces nothing, and an empty name is not
    // sent.
    if (name.empty()) continue;
    std::string upper = name;
    // Only ASCII letters are raised, so bytes of UTF-8 characters in a pattern pass through
    // unchanged.
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    names.insert({name, upper, lowercase(name)});
  }
  // Names that several stages or none match.
  for (const char* name :
       {"README.txt", "readme",  "Makefile.am", "x.so.1", "X.SO.1",         "Core",
        "core",       "CORE",    "x.GS",        "abc",    "archive.tar.gz", "ARCHIVE.TAR.GZ",
        "photo.JPG",  ".pdf",    ".tar.gz",     ".JPG",   "x.txt~",         "noext",
        "a.b.c.d",    ".hidden", "x.[ch]",      "file."}) {
    // Fixed names go into the same set, so one a pattern already produced is sent only once.
    names.insert(name);
  }
  return {names.begin(), names.end()};
}

TEST_F(ContentGuessAgainstGio, EveryNameOfTheDatabaseIsGuessedAsGioGuessesIt) {
  const auto names = namesOfTheDatabase();
  // More than a thousand names shows that globs2 was really read and not silently missing.
  ASSERT_GT(names.size(), 1000u);
  // The helper takes the names as arguments and must print one line per name, in argument order:
  // the type, a tab, then "certain" or "uncertain".
  std::vector<std::string> argv{VRAX_GIO_NAME_GUESS};
  argv.insert(argv.end(), names.begin(), names.end());
  const auto result = tree_.run(argv);
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto answers = lines(result.out);
  // Equal counts keep names[i] paired with answers[i]. A name that made the helper print no line
  // or two lines would shift every later answer.
  ASSERT_EQ(answers.size(), names.size());
  std::size_t agreed = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Passing std::nullopt gives no bytes, so our guess rests on the name alone, as the helper's
    // does.
    const auto ours = guess_.guess(names[i], std::nullopt);
    // Puts our guess in the helper's line form, so one string comparison checks both the type and
    // the certainty.
    const std::string mine = ours.type + (ours.uncertain ? "\tuncertain" : "\tcertain");
    EXPECT_EQ(mine, answers[i]) << "name: " << names[i];
    // Mismatches are reported but do not stop the loop, so the printed total covers every name.
    agreed += mine == answers[i] ? 1 : 0;
  }
  std::cout << "names agreeing with GIO: " << agreed << " of " << names.size() << "\n";
}

// A file to make: its name and its bytes.
struct Sample {
  const char* name;
  std::string bytes;
};

// Turns a list of ints into bytes, each cast to char, so zeros and values above 127 can be written
// in the lists below.
std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (const int value : values) result += static_cast<char>(value);
  return result;
}

std::string png() {
  return bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
                0,    0,   1,   0,   0,    0,    1,    8,    2, 0, 0, 0,  0x90, 0x77, 0x53, 0xDE});
}
std::string jpeg() {
  return bytes(
             {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}) +
         std::string(64, '\0');
}
std::string pdf() { return "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n"; }
std::string gzip() {
  return bytes({0x1F, 0x8B, 8, 0,    0,    0,    0,    0, 0, 3, 0x4B, 0x4C,
                0x4A, 6,    0, 0xC2, 0x41, 0x24, 0x35, 3, 0, 0, 0});
}
std::string zip() {
  return "PK\x03\x04" +
         bytes({20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) +
         "a";
}
std::string utf16() { return bytes({0xFF, 0xFE, 'h', 0, 'i', 0, '\n', 0}); }
// Reads up to the first 8192 bytes of /bin/true, a real program of this machine. gcount trims the
// buffer to what was read, so a shorter file leaves no trailing zeros and an unreadable one gives
// an empty sample.
std::string elf() {
  std::ifstream in("/bin/true", std::ios::binary);
  std::string data(8192, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}
std::string mp3() { return "ID3" + bytes({3, 0, 0, 0, 0, 0x0F}) + std::string(40, '\0'); }
std::string ogg() { return "OggS" + bytes({0, 2}) + std::string(40, '\0') + "\x01vorbis"; }

// The same bytes appear under a matching name, no name, a misleading name and other letter cases.
// This shows where the name decides and where the bytes do. The empty files test the zero-size
// case with and without a known extension.
std::vector<Sample> samples() {
  const std::string html = "<!DOCTYPE html>\n<html><head><title>x</title></head></html>\n";
  return {
      {"image.png", png()},
      {"image", png()},
      {"photo.jpg", jpeg()},
      {"PHOTO.JPG", jpeg()},
      {"photo", jpeg()},
      {"report.pdf", pdf()},
      {"report", pdf()},
      {"archive.gz", gzip()},
      {"archive.tar.gz", gzip()},
      {"ARCHIVE.TAR.GZ", gzip()},
      {"archive", gzip()},
      {"bundle.zip", zip()},
      {"bundle", zip()},
      {"program", elf()},
      {"library.so.1", elf()},
      {"manual.1", ".TH X 1\n.SH NAME\nx\n"},
      {"script", "#!/bin/sh\necho hello\n"},
      {"script.sh", "#!/bin/sh\necho hello\n"},
      {"pyscript", "#!/usr/bin/env python3\nprint(1)\n"},
      {"page", html},
      {"page.html", html},
      {"page.htm", html},
      {"data.txt", bytes({0, 1, 2, 3, 0xFF, 0xFE})},
      {"fake.png", "this is only text\n"},
      {"photo.pdf", png()},
      {"document.jpg", pdf()},
      {"notes", "h\xC3\xA9llo w\xC3\xB6rld\n"},
      {"utf16", utf16()},
      {"utf16.txt", utf16()},
      {"noise", bytes({0x01, 0x02, 0x03, 0x80, 0x81})},
      {"late-binary", std::string(200, 'a') + '\x01'},
      {"form-feed", "a\fb\n"},
      {"vertical-tab", "a\vb\n"},
      {"backspace", "a\bb\n"},
      {"escape", "a\x1b[0m\n"},
      {"delete", "a\x7f\n"},
      {"Makefile", "all:\n\ttrue\n"},
      {"makefile", "all:\n\ttrue\n"},
      {"Makefile.am", "SUBDIRS = a\n"},
      {"README", "Read me.\n"},
      {"README.md", "# Title\n"},
      {"README.txt", "Read me.\n"},
      {"CMakeLists.txt", "project(x)\n"},
      {"core", bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0})},
      {"Core", "not a core\n"},
      {"main.c", "int main(void) { return 0; }\n"},
      {"main.C", "int main() { return 0; }\n"},
      {"x.GS", "print(1)\n"},
      {"launcher", "[Desktop Entry]\nType=Application\nName=x\nExec=x\n"},
      {"launcher.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=x\n"},
      {"data.xml", "<?xml version=\"1.0\"?>\n<root/>\n"},
      {"data", "<?xml version=\"1.0\"?>\n<root/>\n"},
      {"drawing", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"},
      {"song.mp3", mp3()},
      {"song", mp3()},
      {"sound", ogg()},
      {"sound.ogg", ogg()},
      {"config.json", "{\"a\": 1}\n"},
      {"config", "{\"a\": 1}\n"},
      {"old.bak", "backup\n"},
      {"notes.txt~", "backup\n"},
      {"movie.ts", bytes({0x47, 0x40, 0x00, 0x10}) + std::string(184, '\xFF') +
                       bytes({0x47, 0x40, 0x00, 0x11}) + std::string(184, '\xFF')},
      {"app.ts", "let x: number = 1;\n"},
      {"module.m", "@interface X\n@end\n"},
      {"matlab.m", "x = 1;\n"},
      {"key.asc", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nx\n"},
      {"style.css", "a { color: red; }\n"},
      {"empty", ""},
      {"empty.pdf", ""},
      {"empty.png", ""},
      {"Empty.TXT", ""},
  };
}

// gio is run once per path, so a failing run names the path it failed on.
TEST_F(ContentGuessAgainstGio, FilesAreTypedAsGioTypesThem) {
  const fs::path folder = tree_.root() + "/files";
  fs::create_directories(folder);
  std::vector<std::string> paths;
  for (const auto& sample : samples()) {
    // The temporary stream is closed at the end of the statement, so each file is complete before
    // gio or typeOfFile reads it.
    std::ofstream(folder / sample.name, std::ios::binary) << sample.bytes;
    paths.push_back((folder / sample.name).string());
  }
  // Folders, links, special files.
  fs::create_directories(folder / "folder");
  fs::create_directories(folder / "folder.pdf");
  // Link targets are relative to the link's own folder. "link" and "link.pdf" point at the
  // extension-less image sample, "broken" at nothing, and "folder-link" at the folder made above.
  fs::create_symlink("image", folder / "link");
  fs::create_symlink("image", folder / "link.pdf");
  fs::create_symlink("nowhere", folder / "broken");
  fs::create_symlink("folder", folder / "folder-link");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  // bind below creates the socket file that gets typed. The descriptor is closed only after the
  // loop.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder / "socket").string();
  // address{} zeroed sun_path, and the strict less-than leaves at least one zero after the copied
  // bytes, so the path stays terminated.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const char* name :
       {"folder", "folder.pdf", "link", "link.pdf", "broken", "folder-link", "pipe", "socket"}) {
    paths.push_back((folder / name).string());
  }
  // /dev/null adds a character device. The folder path with a trailing slash checks that the slash
  // does not change the answer.
  paths.push_back("/dev/null");
  paths.push_back(folder.string() + "/");

  std::size_t agreed = 0;
  for (const auto& path : paths) {
    // gio prints one attribute per line. The type is the text after the marker, up to the end of
    // its line.
    const auto result = tree_.run({"gio", "info", "-a", "standard::content-type", path});
    ASSERT_EQ(result.exitStatus, 0) << path << ": " << result.err;
    const std::string marker = "standard::content-type: ";
    const std::size_t at = result.out.find(marker);
    ASSERT_NE(at, std::string::npos) << result.out;
    const std::string gio = lines(result.out.substr(at + marker.size())).front();
    const auto ours = guess_.typeOfFile(path);
    // A path we cannot type prints "(none)", so it shows up as a mismatch instead of being
    // skipped.
    EXPECT_EQ(ours.value_or("(none)"), gio) << "file: " << path;
    agreed += ours == gio ? 1 : 0;
  }
  ::close(sock);
  std::cout << "files agreeing with GIO: " << agreed << " of " << paths.size() << "\n";
  // A path that does not exist yields no type at all, not some fallback type.
  EXPECT_FALSE(guess_.typeOfFile((folder / "missing").string()));
}

// Real files of this system, of whatever kinds it holds: documentation (compressed and
// not), icons, configuration files, programs, libraries, scripts, databases.
TEST_F(ContentGuessAgainstGio, FilesOfThisSystemAreTypedAsGioTypesThem) {
  std::vector<std::string> paths;
  for (const char* root : {"/usr/share/doc", "/usr/share/icons", "/usr/share/mime", "/etc",
                           "/usr/bin", "/usr/lib/x86_64-linux-gnu", "/usr/share/pixmaps",
                           "/usr/share/applications", "/usr/share/man/man1", "/usr/include"}) {
    std::error_code error;
    std::size_t taken = 0;
    // skip_permission_denied, together with the error_code overloads, keeps unreadable folders and
    // iteration errors from throwing. A root that cannot be opened starts at end and adds nothing.
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, error),
         end;
         it != end && taken < 60; it.increment(error)) {
      // The first iteration error ends this root, so the loop cannot repeat a failing step.
      if (error) break;
      // Every fifth entry, to spread over the folder.
      if (it->path().string().size() % 5 != 0) continue;
      paths.push_back(it->path().string());
      ++taken;
    }
  }
  ASSERT_GT(paths.size(), 100u);
  std::vector<std::string> argv{"gio", "info", "-a", "standard::content-type"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  // One gio run covers all the paths. Its exit status is not checked, and only paths that gio
  // printed a type for are compared.
  const auto result = tree_.run(argv);
  // The answers by path: "local path: P" then "  standard::content-type: T".
  std::map<std::string, std::string> gio;
  std::string path;
  for (const auto& line : lines(result.out)) {
    // Remembers the path of the block being read; 12 is the length of "local path: ". The type
    // line that follows is filed under that path.
    if (line.starts_with("local path: ")) path = line.substr(12);
    const std::string marker = "  standard::content-type: ";
    // gio's own spelling of each path keys the map, so typeOfFile is asked about the same string
    // that gio answered for.
    if (line.starts_with(marker)) gio[path] = line.substr(marker.size());
  }
  ASSERT_GT(gio.size(), 100u);
  std::size_t agreed = 0;
  for (const auto& [file, type] : gio) {
    const auto ours = guess_.typeOfFile(file);
    EXPECT_EQ(ours.value_or("(none)"), type) << "file: " << file;
    agreed += ours == type ? 1 : 0;
  }
  std::cout << "system files agreeing with GIO: " << agreed << " of " << gio.size() << "\n";
}

// A database of the user's own beside the system's, made by update-mime-database as a
// package would: its patterns add to the system's (the same extension in both, a
// shorter extension of the user's, a literal name, a pattern), its magic rules tie with
// the system's, and it asks to forget the system's rules of some types.
TEST_F(ContentGuessAgainstGio, AUsersDatabaseAddsToTheSystemsAsInGio) {
  // A package file in the data home's mime/packages, from which update-mime-database builds the
  // user's own database in dataHome()/mime.
  testsupport::writeFile(tree_.dataHome() + "/mime/packages/vrax-test.xml", R"(<?xml version="1.0"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-vrax-test">
    <glob pattern="*.vraxtest"/>
    <glob pattern="*.pdf"/>
    <magic priority="90"><match type="string" offset="0" value="VRAXMAGIC"/></magic>
  </mime-type>
  <mime-type type="text/x-vrax-low">
    <sub-class-of type="text/plain"/>
    <glob pattern="*.gz"/>
    <glob pattern="*.ts"/>
    <magic priority="50"><match type="string" offset="0" value="%PDF-"/></magic>
  </mime-type>
  <mime-type type="text/x-vrax-names">
    <glob pattern="makefile"/>
    <glob pattern="readme*" weight="20"/>
    <glob pattern="*.mk"/>
    <glob pattern="*.so.[0-9]*" weight="10"/>
  </mime-type>
  <mime-type type="application/json">
    <glob pattern="*.json"/>
  </mime-type>
  <mime-type type="image/png">
    <glob-deleteall/>
    <glob pattern="*.pngx"/>
  </mime-type>
  <mime-type type="image/gif">
    <magic-deleteall/>
  </mime-type>
</mime-info>
)");
  const auto made = tree_.run({"update-mime-database", tree_.dataHome() + "/mime"});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  const auto dirs = mimeDirs();
  // The test depends on the data home's folder leading the list, as XDG puts the data home before
  // the system data folders.
  ASSERT_EQ(dirs.front(), tree_.dataHome() + "/mime");
  // The database, globs, magic and guess are built fresh from the updated folders. The fixture's
  // members were read before the package existed and do not include it.
  MimeDatabase database(dirs);
  const MimeGlobs globs = MimeGlobs::read(dirs);
  const MimeMagic magic = MimeMagic::read(dirs);
  const ContentGuess guess(globs, magic, database);

  // Each name reaches one user rule: .pdf shared with the system, .gz shorter than the system's
  // .tar.gz, .ts, the literal makefile against "Makefile", the weighted readme*, *.so.[0-9]*, png
  // globs that were deleted, the new .pngx, and json declared again.
  const std::vector<std::string> names{"x.vraxtest", "x.pdf",    "X.PDF",  "a.tar.gz",  "a.gz",
                                       "x.ts",       "Makefile", "README", "x.mk",      "x.so.1",
                                       "x.png",      "x.pngx",   "x.json", "README.txt"};
  std::vector<std::string> argv{VRAX_GIO_NAME_GUESS};
  argv.insert(argv.end(), names.begin(), names.end());
  // A failed run shows up as a wrong answer count in the assertion below.
  const auto answers = lines(tree_.run(argv).out);
  ASSERT_EQ(answers.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto ours = guess.guess(names[i], std::nullopt);
    EXPECT_EQ(ours.type + (ours.uncertain ? "\tuncertain" : "\tcertain"), answers[i])
        << "name: " << names[i];
  }

  const std::string folder = tree_.root() + "/files";
  // Files whose bytes meet the user's magic rules: the user-only string at priority 90, PDF bytes
  // with and without a .pdf name against the user's priority-50 rule, GIF bytes after the gif
  // magic was deleted, and bytes under a .ts name.
  const std::vector<std::pair<std::string, std::string>> files{
      {"ours", "VRAXMAGIC and more\n"},
      {"pdf", "%PDF-1.4\n"},
      {"gif", "GIF89a\x01"},
      {"report.pdf", "%PDF-1.4\n"},
      {"video.ts", std::string("G@\0\x10", 4)},
  };
  for (const auto& [name, bytes] : files) {
    testsupport::writeFile(folder + "/" + name, bytes);
    const auto result =
        tree_.run({"gio", "info", "-a", "standard::content-type", folder + "/" + name});
    const std::string marker = "standard::content-type: ";
    const std::size_t at = result.out.find(marker);
    ASSERT_NE(at, std::string::npos) << result.out;
    EXPECT_EQ(guess.typeOfFile(folder + "/" + name).value_or("(none)"),
              lines(result.out.substr(at + marker.size())).front())
        << "file: " << name;
  }
}

}  // namespace
}  // namespace platform
