#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "XdgTree.h"
#include "platform/Files.h"
#include "platform/MimeAppsList.h"
#include "platform/MimeAppsWriter.h"

namespace platform {
namespace {

using testsupport::modeOf;
using testsupport::readFile;
using testsupport::writeFile;
using testsupport::XdgTree;

using namespace std::string_literals;

constexpr const char* kType = "x-scheme-handler/vraxtest";

// Lowercased parts of an XDG_CURRENT_DESKTOP value, as the platform passes them.
std::vector<std::string> desktopsOf(const std::string& value) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : value + ":") {
    if (c == ':') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return parts;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// After the change, every reader agrees on the new default, whatever other lists say.
TEST(MimeAppsWriter, TakesEffectForEveryReader) {
  const std::string other = std::string("[Default Applications]\n") + kType + "=other.desktop;\n";
  const std::string removedHere = std::string("[Removed Associations]\n") + kType +
                                  "=chosen.desktop;\n[Default Applications]\n" + kType +
                                  "=other.desktop;\n";
  const struct {
    const char* name;
    const char* desktop;                                     // XDG_CURRENT_DESKTOP
    std::vector<std::pair<std::string, std::string>> files;  // path below the tree, text
  } cases[] = {
      {"no list yet", "", {}},
      {"user list names another", "", {{"config/mimeapps.list", other}}},
      {"user list removes the association", "", {{"config/mimeapps.list", removedHere}}},
      {"desktop-specific user list names another",
       "GNOME",
       {{"config/mimeapps.list", other}, {"config/gnome-mimeapps.list", other}}},
      {"every part of the desktop list",
       "ubuntu:GNOME",
       {{"config/ubuntu-mimeapps.list", other}, {"config/gnome-mimeapps.list", removedHere}}},
      {"config dir names another", "", {{"etc/mimeapps.list", other}}},
      {"config dir removes the association", "", {{"etc/mimeapps.list", removedHere}}},
      {"config dir desktop list names another", "GNOME", {{"etc/gnome-mimeapps.list", other}}},
      {"data dirs name another",
       "",
       {{"data/applications/mimeapps.list", other}, {"system/applications/mimeapps.list", other}}},
      {"carriage returns",
       "",
       {{"config/mimeapps.list",
         std::string("[Default Applications]\r\n") + kType + "=other.desktop\r\n"}}},
      {"spaced key",
       "",
       {{"config/mimeapps.list",
         std::string("[Default Applications]\n ") + kType + " = other.desktop\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdgTree tree;
    tree.application("chosen", "/bin/true", std::string(kType) + ";", "",
                     "data/applications/chosen.desktop");
    tree.application("other", "/bin/true", std::string(kType) + ";", "",
                     "data/applications/other.desktop");
    for (const auto& [path, text] : c.files) writeFile(tree.root() + "/" + path, text);
    if (!c.files.empty()) {
      ASSERT_EQ(tree.gioDefault(kType, c.desktop), "other.desktop");
    }

    ASSERT_EQ((setUserDefault(tree.configHome(), desktopsOf(c.desktop), kType, "chosen")).code(),
              kStatusOK);

    EXPECT_EQ(tree.gioDefault(kType, c.desktop), "chosen.desktop");
    EXPECT_EQ(tree.xdgMimeDefault(kType, c.desktop), "chosen.desktop");
    const auto list = MimeAppsList::parse(readFile(tree.configHome() + "/mimeapps.list"));
    EXPECT_EQ(list.values("Default Applications", kType).front(), "chosen.desktop");
    EXPECT_EQ(list.values("Added Associations", kType).front(), "chosen.desktop");
    EXPECT_TRUE(list.values("Removed Associations", kType).empty());
    // Files outside the user's configuration are never written.
    for (const auto& [path, text] : c.files) {
      if (!path.starts_with("config/")) {
        EXPECT_EQ(readFile(tree.root() + "/" + path), text) << path;
      }
      // A desktop-specific list may hold only defaults: it gains no group.
      if (path.ends_with("-mimeapps.list")) {
        EXPECT_EQ(MimeAppsList::parse(readFile(tree.root() + "/" + path)).groups(),
                  MimeAppsList::parse(text).groups())
            << path;
      }
    }
  }
}

// A hostile but well-formed list: only the lines of the changed type differ afterwards.
TEST(MimeAppsWriter, EditKeepsEverythingElseByteForByte) {
  XdgTree tree;
  const std::string before =
      "# Written by hand.\n"
      "\n"
      "[X-Vendor Settings]\n"
      "zeta=1\n"
      "alpha = 2 \n"
      "[Default Applications]\n"
      "text/plain=gedit.desktop;\n"
      "   # indented comment\n"
      "x-scheme-handler/vraxtest=old.desktop;\n"
      "application/pdf=evince.desktop;okular.desktop\n"
      "\n"
      "[Added Associations]\n"
      "image/png=eog.desktop;\n"
      "[Removed Associations]\n"
      "x-scheme-handler/vraxtest=chosen.desktop;other.desktop;\n"
      "# trailing comment";
  const std::string after =
      "# Written by hand.\n"
      "\n"
      "[X-Vendor Settings]\n"
      "zeta=1\n"
      "alpha = 2 \n"
      "[Default Applications]\n"
      "text/plain=gedit.desktop;\n"
      "   # indented comment\n"
      "x-scheme-handler/vraxtest=chosen.desktop;old.desktop;\n"
      "application/pdf=evince.desktop;okular.desktop\n"
      "\n"
      "[Added Associations]\n"
      "image/png=eog.desktop;\n"
      "x-scheme-handler/vraxtest=chosen.desktop;\n"
      "[Removed Associations]\n"
      "x-scheme-handler/vraxtest=other.desktop;\n"
      "# trailing comment";
  writeFile(tree.configHome() + "/mimeapps.list", before);
  ::chmod((tree.configHome() + "/mimeapps.list").c_str(), 0640);
  ASSERT_EQ((setUserDefault(tree.configHome(), {}, kType, "chosen.desktop")).code(), kStatusOK);
  EXPECT_EQ(readFile(tree.configHome() + "/mimeapps.list"), after);
  EXPECT_EQ(modeOf(tree.configHome() + "/mimeapps.list"), 0640u);
  EXPECT_EQ(filesIn(tree.configHome()), std::vector<std::string>{"mimeapps.list"});
}

// A symlinked list stays a symlink, with the same link text; the file it leads to
// changes, keeping its permissions.
TEST(MimeAppsWriter, FollowsAndKeepsSymlinks) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link path -> link text
    std::string target;                                      // below the tree
    unsigned mode;
  } cases[] = {
      {"absolute",
       {{"config/mimeapps.list", "@/dotfiles/mimeapps.list"}},
       "dotfiles/mimeapps.list",
       0600},
      {"relative",
       {{"config/mimeapps.list", "../dotfiles/mimeapps.list"}},
       "dotfiles/mimeapps.list",
       0644},
      {"chained",
       {{"config/mimeapps.list", "../links/step1"},
        {"links/step1", "@/links/step2"},
        {"links/step2", "../dotfiles/real.list"}},
       "dotfiles/real.list",
       0664},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdgTree tree;
    tree.application("chosen", "/bin/true", "", "", "data/applications/chosen.desktop");
    const std::string target = tree.root() + "/" + c.target;
    writeFile(target, "# kept\n[Default Applications]\nx-scheme-handler/vraxtest=old.desktop;\n");
    ::chmod(target.c_str(), c.mode);
    for (const auto& [path, text] : c.links) {
      const std::string link = tree.root() + "/" + path;
      std::filesystem::create_directories(std::filesystem::path(link).parent_path());
      const std::string to = text.starts_with('@') ? tree.root() + text.substr(1) : text;
      ASSERT_EQ(::symlink(to.c_str(), link.c_str()), 0);
    }

    ASSERT_EQ((setUserDefault(tree.configHome(), {}, kType, "chosen")).code(), kStatusOK);

    for (const auto& [path, text] : c.links) {
      const std::string to = text.starts_with('@') ? tree.root() + text.substr(1) : text;
      EXPECT_TRUE(std::filesystem::is_symlink(tree.root() + "/" + path)) << path;
      EXPECT_EQ(std::filesystem::read_symlink(tree.root() + "/" + path).string(), to) << path;
    }
    EXPECT_EQ(
        readFile(target),
        "# kept\n[Default Applications]\nx-scheme-handler/vraxtest=chosen.desktop;old.desktop;\n"
        "\n[Added Associations]\nx-scheme-handler/vraxtest=chosen.desktop;\n");
    EXPECT_EQ(modeOf(target), c.mode);
    EXPECT_EQ(tree.gioDefault(kType), "chosen.desktop");
    // No temporary file is left next to the target.
    EXPECT_EQ(filesIn(std::filesystem::path(target).parent_path().string()),
              std::vector<std::string>{std::filesystem::path(target).filename().string()});
  }
}

// A link to a list that does not exist yet stays a link; the list is made where it points.
TEST(MimeAppsWriter, DanglingSymlinkGetsItsTargetCreated) {
  XdgTree tree;
  std::filesystem::create_directories(tree.root() + "/dotfiles");
  ASSERT_EQ(::symlink("../dotfiles/new.list", (tree.configHome() + "/mimeapps.list").c_str()), 0);
  ASSERT_EQ((setUserDefault(tree.configHome(), {}, kType, "chosen")).code(), kStatusOK);
  EXPECT_EQ(std::filesystem::read_symlink(tree.configHome() + "/mimeapps.list").string(),
            "../dotfiles/new.list");
  EXPECT_EQ(MimeAppsList::parse(readFile(tree.root() + "/dotfiles/new.list"))
                .values("Default Applications", kType),
            std::vector<std::string>{"chosen.desktop"});
}

TEST(MimeAppsWriter, NewListGetsUmaskPermissionsAndFolders) {
  XdgTree tree;
  const std::string configHome = tree.root() + "/fresh/config";
  const mode_t old = ::umask(027);
  const Status status = setUserDefault(configHome, {}, kType, "chosen");
  ::umask(old);
  ASSERT_EQ((status).code(), kStatusOK);
  EXPECT_EQ(modeOf(configHome + "/mimeapps.list"), 0640u);
  EXPECT_EQ(readFile(configHome + "/mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/vraxtest=chosen.desktop;\n\n"
            "[Added Associations]\nx-scheme-handler/vraxtest=chosen.desktop;\n");
}

// Every refusal leaves every file as it was and says why.
TEST(MimeAppsWriter, RefusesWithFilesUntouched) {
  const std::string good = "# mine\n[Default Applications]\ntext/plain=a.desktop;\n";
  const struct {
    const char* name;
    std::string type;
    std::string id;
    std::string list;         // contents of config/mimeapps.list
    unsigned listMode;        // its permissions
    unsigned folderMode;      // permissions of config/
    std::string desktopList;  // contents of config/gnome-mimeapps.list ("" for none)
    Status::Code status;
  } cases[] = {
      {"newline in type", "x-scheme-handler/a\n[Default Applications]", "chosen", good, 0644, 0755,
       "", kStatusInvalidArgument},
      {"equals sign in type", "x-scheme-handler/a=b", "chosen", good, 0644, 0755, "",
       kStatusInvalidArgument},
      {"bracket in type", "x-scheme-handler/[a]", "chosen", good, 0644, 0755, "",
       kStatusInvalidArgument},
      {"semicolon in type", "x-scheme-handler/a;b", "chosen", good, 0644, 0755, "",
       kStatusInvalidArgument},
      {"space in type", "x-scheme-handler/a b", "chosen", good, 0644, 0755, "",
       kStatusInvalidArgument},
      {"control character in type", "x-scheme-handler/a\x01", "chosen", good, 0644, 0755, "",
       kStatusInvalidArgument},
      {"no subtype", "x-scheme-handler", "chosen", good, 0644, 0755, "", kStatusInvalidArgument},
      {"type read as a comment", "#-scheme-handler/a", "chosen", good, 0644, 0755, "",
       kStatusInvalidArgument},
      {"newline in id", kType, "chosen\nx=y", good, 0644, 0755, "", kStatusInvalidArgument},
      {"tab in id", kType, "a\tb.desktop", good, 0644, 0755, "", kStatusInvalidArgument},
      {"path as id", kType, "../evil.desktop", good, 0644, 0755, "", kStatusInvalidArgument},
      {"empty id", kType, "", good, 0644, 0755, "", kStatusInvalidArgument},
      {"read-only list", kType, "chosen", good, 0444, 0755, "", kStatusPermissionDenied},
      {"read-only folder", kType, "chosen", good, 0644, 0555, "", kStatusPermissionDenied},
      {"NUL byte", kType, "chosen", "[Default Applications]\nk=a\0b\n"s, 0644, 0755, "",
       kStatusNotEditable},
      {"invalid UTF-8", kType, "chosen", "[Default Applications]\ntext/plain=caf\xe9.desktop\n",
       0644, 0755, "", kStatusNotEditable},
      {"line without =", kType, "chosen", "[Default Applications]\ntext/plain a.desktop\n", 0644,
       0755, "", kStatusNotEditable},
      {"key before any group", kType, "chosen", "text/plain=a.desktop\n[Default Applications]\n",
       0644, 0755, "", kStatusNotEditable},
      {"broken header", kType, "chosen", "[Default Applications\ntext/plain=a.desktop\n", 0644,
       0755, "", kStatusNotEditable},
      {"overriding desktop list is broken", kType, "chosen", good, 0644, 0755,
       "[Default Applications]\nx-scheme-handler/vraxtest=other.desktop;\nnonsense\n",
       kStatusNotEditable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdgTree tree;
    const std::string list = tree.configHome() + "/mimeapps.list";
    const std::string desktopList = tree.configHome() + "/gnome-mimeapps.list";
    writeFile(list, c.list);
    if (!c.desktopList.empty()) writeFile(desktopList, c.desktopList);
    ::chmod(list.c_str(), c.listMode);
    ::chmod(tree.configHome().c_str(), c.folderMode);
    const auto namesBefore = filesIn(tree.configHome());

    const Status status = setUserDefault(tree.configHome(), {"gnome"}, c.type, c.id);
    EXPECT_EQ(status.code(), c.status);
    EXPECT_FALSE(status.reason().empty());

    EXPECT_EQ(readFile(list), c.list);
    EXPECT_EQ(modeOf(list), c.listMode);
    if (!c.desktopList.empty()) {
      EXPECT_EQ(readFile(desktopList), c.desktopList);
    }
    EXPECT_EQ(filesIn(tree.configHome()), namesBefore);
  }
}

// A refusal names the file and, for a fault of one line, that line.
TEST(MimeAppsWriter, RefusalsNameTheFileAndLine) {
  static const struct {
    std::string list;
    std::size_t line;
  } cases[] = {
      {"[Default Applications]\ntext/plain=a.desktop\nnonsense\n", 3},
      {"# c\ntext/plain=a.desktop\n[Default Applications]\n", 2},
      {"[Default Applications\n", 1},
      {"[Default Applications]\nk=caf\xe9\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    XdgTree tree;
    const std::string list = tree.configHome() + "/mimeapps.list";
    writeFile(list, c.list);
    const Status status = setUserDefault(tree.configHome(), {}, kType, "chosen");
    EXPECT_EQ(status.code(), kStatusNotEditable);
    EXPECT_EQ(status.path(), list);
    EXPECT_EQ(status.line(), c.line);
    const std::string where = c.line > 0 ? list + ":" + std::to_string(c.line) + ": " : list + ": ";
    EXPECT_TRUE(status.toString().starts_with(where)) << status.toString();
    EXPECT_EQ(readFile(list), c.list);
  }
}

// A desktop-specific list that does not override the change is left alone.
TEST(MimeAppsWriter, LeavesUnrelatedDesktopListsAlone) {
  XdgTree tree;
  const std::string unrelated =
      "[Default Applications]\ntext/plain=a.desktop;\n[Removed Associations]\n"
      "x-scheme-handler/vraxtest=someone-else.desktop;\nbroken line that is not ours to fix\n";
  const std::string agreeing =
      "[Default Applications]\nx-scheme-handler/vraxtest=chosen.desktop;other.desktop;\n";
  writeFile(tree.configHome() + "/kde-mimeapps.list", unrelated);
  writeFile(tree.configHome() + "/plasma-mimeapps.list", agreeing);
  ::chmod((tree.configHome() + "/plasma-mimeapps.list").c_str(), 0444);
  ASSERT_EQ((setUserDefault(tree.configHome(), {"kde", "plasma"}, kType, "chosen")).code(),
            kStatusOK);
  EXPECT_EQ(readFile(tree.configHome() + "/kde-mimeapps.list"), unrelated);
  EXPECT_EQ(readFile(tree.configHome() + "/plasma-mimeapps.list"), agreeing);
}

// Concurrent writers serialise on the lock: no change is lost, not even when a writer
// whose change fails its verification puts the list back (every third writer here).
TEST(MimeAppsWriter, ConcurrentWritersLoseNothing) {
  XdgTree tree;
  writeFile(tree.configHome() + "/mimeapps.list", "# shared\n[Default Applications]\n");
  constexpr int kWriters = 50;
  const auto refused = [](int i) { return i % 3 == 0; };
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      char byte;
      (void)!::read(gate[0], &byte, 1);  // every writer starts when the gate closes
      const VerifyChange verify = [&] {
        // Lets other writers run before the list is put back.
        ::usleep(1000);
        return refused(i) ? Status::error(kStatusIOError, "refused") : Status();
      };
      const Status status =
          setUserDefault(tree.configHome(), {}, "x-scheme-handler/s" + std::to_string(i),
                         "app" + std::to_string(i), nullptr, verify);
      ::_exit(status.ok() != refused(i) ? 0 : 1);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  const std::string text = readFile(tree.configHome() + "/mimeapps.list");
  const auto list = MimeAppsList::parse(text);
  EXPECT_TRUE(text.starts_with("# shared\n[Default Applications]\n"));
  for (int i = 0; i < kWriters; ++i) {
    const std::string type = "x-scheme-handler/s" + std::to_string(i);
    const std::string id = "app" + std::to_string(i) + ".desktop";
    const std::vector<std::string> expected =
        refused(i) ? std::vector<std::string>{} : std::vector<std::string>{id};
    EXPECT_EQ(list.values("Default Applications", type), expected) << type;
    EXPECT_EQ(list.values("Added Associations", type), expected) << type;
  }
  EXPECT_EQ(filesIn(tree.configHome()), std::vector<std::string>{"mimeapps.list"});
}

// A writer that holds the lock delays a change only so long; then the change is refused
// with its reason, and the list is as it was.
TEST(MimeAppsWriter, HeldLockRefusesAfterTheWait) {
  XdgTree tree;
  const std::string before = "[Default Applications]\ntext/plain=a.desktop;\n";
  writeFile(tree.configHome() + "/mimeapps.list", before);
  const int holder = ::open(tree.configHome().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const Status refused = setUserDefault(tree.configHome(), {}, "text/plain", "b", nullptr, nullptr,
                                        std::chrono::milliseconds(50));
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.path(), tree.configHome());
  EXPECT_EQ(refused.reason(), "another process holds the lock");
  EXPECT_EQ(readFile(tree.configHome() + "/mimeapps.list"), before);
  ::close(holder);
  EXPECT_TRUE(setUserDefault(tree.configHome(), {}, "text/plain", "b", nullptr, nullptr,
                             std::chrono::milliseconds(50))
                  .ok());
}

// Under the lock, a writer removes the temporary files of writers that were killed, and
// nothing else: not a live writer's, not a file of another name.
TEST(MimeAppsWriter, RemovesTemporaryFilesOfDeadWriters) {
  XdgTree tree;
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string live = std::to_string(::getppid());
  const std::string config = tree.configHome();
  const std::vector<std::string> leftovers = {
      ".mimeapps.list." + std::to_string(dead) + "-0.tmp",
      ".kde-mimeapps.list." + std::to_string(dead) + "-3.tmp",
  };
  const std::vector<std::string> kept = {
      ".mimeapps.list." + live + "-0.tmp",                // its writer runs
      ".mimeapps.list." + std::to_string(dead) + ".tmp",  // not that name
      ".other.list." + std::to_string(dead) + "-0.tmp",
      "mimeapps.list." + std::to_string(dead) + "-0.tmp",
  };
  for (const auto& name : leftovers) writeFile(config + "/" + name, "partial");
  for (const auto& name : kept) writeFile(config + "/" + name, "keep");
  ASSERT_TRUE(setUserDefault(config, {"kde"}, "text/plain", "b").ok());
  std::vector<std::string> expected = kept;
  expected.push_back("mimeapps.list");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesIn(config), expected);
}

// A CRLF list whose last line has no line end: the line gets CR LF when an edit adds
// after it, like every other line of the file.
TEST(MimeAppsWriter, LastLineOfACrlfListKeepsItsCr) {
  XdgTree tree;
  const std::string path = tree.configHome() + "/mimeapps.list";
  for (const std::string before : {"[Default Applications]\r\ntext/html=a.desktop;",
                                   "[Added Associations]\r\ntext/html=a.desktop;"}) {
    writeFile(path, before);
    ASSERT_TRUE(setUserDefault(tree.configHome(), {}, "text/plain", "b").ok()) << before;
    const std::string after = readFile(path);
    EXPECT_TRUE(after.starts_with(before + "\r\n")) << after;
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] == '\n') {
        EXPECT_TRUE(i > 0 && after[i - 1] == '\r') << after;
      }
    }
  }
}

// Readers read a list of at most kMaxListBytes and pass over a larger one whole: the
// writer edits only a list they read, and never leaves one they would pass over.
TEST(MimeAppsWriter, EditsOnlyListsThatReadersReadBeforeAndAfter) {
  const struct {
    const char* name;
    std::size_t size;   // of the list before the change
    const char* names;  // the type's default and associations in it
    Status::Code status;
  } cases[] = {
      {"at the limit, unchanged", kMaxListBytes, "chosen.desktop;", kStatusOK},
      {"past the limit", kMaxListBytes + 1, "chosen.desktop;", kStatusNotEditable},
      {"the change would pass the limit", kMaxListBytes - 8, "other.desktop;", kStatusNotEditable},
      {"room for the change", kMaxListBytes - 4096, "other.desktop;", kStatusOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdgTree tree;
    const std::string key = std::string(kType) + "=" + c.names + "\n";
    std::string before = "[Default Applications]\n" + key + "[Added Associations]\n" + key + "#";
    before.append(c.size - before.size() - 1, 'x').append("\n");
    ASSERT_EQ(before.size(), c.size);
    writeFile(tree.userList(), before);

    EXPECT_EQ(setUserDefault(tree.configHome(), {}, kType, "chosen").code(), c.status);
    const auto after = readSmallFile(tree.userList(), kMaxListBytes);
    if (c.status != kStatusOK) {
      // Refused and untouched; readers read it exactly when it is not too large.
      EXPECT_TRUE(readFile(tree.userList()) == before) << "the list was changed";
      EXPECT_EQ(after.has_value(), c.size <= kMaxListBytes);
      continue;
    }
    ASSERT_TRUE(after.has_value()) << "readers pass over the edited list";
    EXPECT_EQ(MimeAppsList::parse(*after).values("Default Applications", kType).front(),
              "chosen.desktop");
  }
}

TEST(MimeAppsWriter, ResolvesSymlinkChainsAndLoops) {
  XdgTree tree;
  const std::string dir = tree.root();
  ASSERT_EQ(::symlink("b", (dir + "/a").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/sub/c").c_str(), (dir + "/b").c_str()), 0);
  std::filesystem::create_directories(dir + "/sub");
  ASSERT_EQ(::symlink("../missing", (dir + "/sub/c").c_str()), 0);
  EXPECT_EQ(resolveSymlinks(dir + "/a"), dir + "/sub/../missing");
  EXPECT_EQ(resolveSymlinks(dir + "/plain"), dir + "/plain");
  ASSERT_EQ(::symlink("loop2", (dir + "/loop1").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", (dir + "/loop2").c_str()), 0);
  EXPECT_FALSE(resolveSymlinks(dir + "/loop1"));
  // A list behind a loop is refused, not replaced.
  ASSERT_EQ(::symlink("../loop1", (tree.configHome() + "/mimeapps.list").c_str()), 0);
  EXPECT_NE((setUserDefault(tree.configHome(), {}, kType, "chosen")).code(), kStatusOK);
  EXPECT_TRUE(std::filesystem::is_symlink(tree.configHome() + "/mimeapps.list"));
}

// Several types are one change: each becomes the application's, in the main list and
// in a desktop list that overrides it for some of them, and the read-back sees all of
// them written. When it fails, no type is changed.
TEST(MimeAppsWriter, SeveralTypesAreOneChange) {
  const std::vector<std::string> types = {"x-scheme-handler/http", "x-scheme-handler/https",
                                          "text/html"};
  const std::string main =
      "# browsers\n[Default Applications]\nx-scheme-handler/http=old.desktop;\n"
      "[X-Mine]\nk=v\n";
  const std::string desktop =
      "[Default Applications]\nx-scheme-handler/https=old.desktop;\nimage/png=eog.desktop;\n";
  for (const bool verified : {true, false}) {
    SCOPED_TRACE(verified ? "read back" : "read back fails");
    XdgTree tree;
    tree.application("web", "/bin/true", "", "", "data/applications/web.desktop");
    writeFile(tree.userList(), main);
    writeFile(tree.configHome() + "/gnome-mimeapps.list", desktop);
    std::vector<std::string> seen;
    const VerifyChange verify = [&]() -> Status {
      const auto list = MimeAppsList::parse(readFile(tree.userList()));
      for (const auto& type : types) {
        if (list.values("Default Applications", type).front() == "web.desktop")
          seen.push_back(type);
      }
      return verified ? Status() : Status::error(kStatusIOError, "read back something else");
    };
    const Status status =
        setUserDefaults(tree.configHome(), {"gnome"}, types, "web", nullptr, verify);
    EXPECT_EQ(seen, types);
    if (!verified) {
      EXPECT_EQ(status.code(), kStatusIOError);
      EXPECT_EQ(status.reason(), "read back something else");
      EXPECT_EQ(readFile(tree.userList()), main);
      EXPECT_EQ(readFile(tree.configHome() + "/gnome-mimeapps.list"), desktop);
      EXPECT_EQ(filesIn(tree.configHome()),
                (std::vector<std::string>{"gnome-mimeapps.list", "mimeapps.list"}));
      continue;
    }
    ASSERT_TRUE(status.ok()) << status.toString();
    for (const auto& type : types) {
      EXPECT_EQ(tree.gioDefault(type, "GNOME"), "web.desktop") << type;
    }
    EXPECT_EQ(readFile(tree.configHome() + "/gnome-mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/https=web.desktop;old.desktop;\n"
              "image/png=eog.desktop;\n");
    EXPECT_TRUE(readFile(tree.userList()).starts_with("# browsers\n[Default Applications]\n"));
  }
  // One invalid type refuses the whole change before anything is touched.
  XdgTree tree;
  writeFile(tree.userList(), main);
  const std::vector<std::string> withBad = {"text/html", "text/a b"};
  EXPECT_EQ(setUserDefaults(tree.configHome(), {}, withBad, "web").code(), kStatusInvalidArgument);
  EXPECT_EQ(setUserDefaults(tree.configHome(), {}, {}, "web").code(), kStatusInvalidArgument);
  EXPECT_EQ(readFile(tree.userList()), main);
}

// Undoing a change that did not read back puts a list back only while it holds exactly
// what the change wrote; another program's later write is kept, and the failure says
// both what failed and how the list stands.
TEST(MimeAppsWriter, UndoKeepsWhatAnotherProgramWroteMeanwhile) {
  const std::string before = "# mine\n[Default Applications]\ntext/plain=a.desktop;\n";
  const std::string theirs = "# theirs\n[Default Applications]\ntext/plain=z.desktop;\n";
  const struct {
    const char* name;
    void (*otherProgram)(const std::string& list, const std::string& theirs);
    const char* left;  // what the reason says of the list; null when it was put back
  } cases[] = {
      {"nobody else wrote", [](const std::string&, const std::string&) {}, nullptr},
      {"rewritten in place",
       [](const std::string& list, const std::string& text) {
         const int fd = ::open(list.c_str(), O_WRONLY | O_TRUNC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
         ::close(fd);
       },
       "was left as it is: another program changed it after this change was written"},
      {"replaced",
       [](const std::string& list, const std::string& text) {
         writeFile(list + ".new", text);
         ASSERT_EQ(::rename((list + ".new").c_str(), list.c_str()), 0);
       },
       "was left as it is: another program replaced it after this change was written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdgTree tree;
    writeFile(tree.userList(), before);
    const Status status = setUserDefault(tree.configHome(), {}, kType, "chosen", nullptr, [&] {
      c.otherProgram(tree.userList(), theirs);
      return Status::fileError(kLSUnknownErr, tree.userList(), "read back a different default");
    });
    EXPECT_EQ(status.code(), kLSUnknownErr);
    if (c.left == nullptr) {
      EXPECT_EQ(status.reason(), "read back a different default");
      EXPECT_EQ(readFile(tree.userList()), before);
    } else {
      EXPECT_EQ(status.reason(),
                "read back a different default; " + tree.userList() + " " + c.left);
      EXPECT_EQ(readFile(tree.userList()), theirs);
    }
  }
}

// A list that cannot be put back (here: no file may grow past one byte) is reported
// with the reason and with what it holds.
TEST(MimeAppsWriter, FailedUndoSaysHowTheListStands) {
  XdgTree tree;
  const std::string before = "[Default Applications]\ntext/plain=a.desktop;\n";
  writeFile(tree.userList(), before);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const Status status = setUserDefault(tree.configHome(), {}, kType, "chosen", nullptr, [&] {
    rlimit small = saved;
    small.rlim_cur = 1;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    return Status::error(kLSUnknownErr, "read back a different default");
  });
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(status.code(), kLSUnknownErr);
  EXPECT_TRUE(status.reason().starts_with("read back a different default; " + tree.userList() +
                                          " could not be put back as it was ("))
      << status.reason();
  EXPECT_TRUE(status.reason().ends_with("File too large): it holds this change"))
      << status.reason();
  const auto list = MimeAppsList::parse(readFile(tree.userList()));
  EXPECT_EQ(list.values("Default Applications", kType), std::vector<std::string>{"chosen.desktop"});
  EXPECT_EQ(filesIn(tree.configHome()), std::vector<std::string>{"mimeapps.list"});
}

// Two configuration folders whose lists are links to one file share its lock: changes
// made through both names at once all survive, and a writer that holds the target's
// folder delays a change through either name.
TEST(MimeAppsWriter, EveryNameOfALinkedListSharesItsLock) {
  XdgTree tree;
  const std::string dotfiles = tree.root() + "/dotfiles";
  const std::string other = tree.root() + "/other-config";
  std::filesystem::create_directories(dotfiles);
  std::filesystem::create_directories(other);
  writeFile(dotfiles + "/mimeapps.list", "# shared\n[Default Applications]\n");
  for (const auto& folder : {tree.configHome(), other}) {
    ASSERT_EQ(::symlink((dotfiles + "/mimeapps.list").c_str(), (folder + "/mimeapps.list").c_str()),
              0);
  }
  constexpr int kWriters = 24;
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const Status status = setUserDefault(
          i % 2 == 0 ? tree.configHome() : other, {}, "x-scheme-handler/s" + std::to_string(i),
          "app" + std::to_string(i), nullptr, [] {
            ::usleep(2000);  // lets the other writers run into the lock
            return Status();
          });
      ::_exit(status.ok() ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto list = MimeAppsList::parse(readFile(dotfiles + "/mimeapps.list"));
  for (int i = 0; i < kWriters; ++i) {
    EXPECT_EQ(list.values("Default Applications", "x-scheme-handler/s" + std::to_string(i)),
              std::vector<std::string>{"app" + std::to_string(i) + ".desktop"})
        << i;
  }
  for (const auto& folder : {tree.configHome(), other}) {
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/mimeapps.list")) << folder;
  }

  const int holder = ::open(dotfiles.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const Status refused =
      setUserDefault(other, {}, "text/plain", "b", nullptr, nullptr, std::chrono::milliseconds(50));
  EXPECT_EQ(refused.path(), dotfiles);
  EXPECT_EQ(refused.reason(), "another process holds the lock");
  ::close(holder);
}

// The lock wait ends at its limit however often signals interrupt it.
TEST(MimeAppsWriter, LockWaitEndsOnTimeUnderSignals) {
  XdgTree tree;
  writeFile(tree.userList(), "[Default Applications]\n");
  const int holder = ::open(tree.configHome().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  struct sigaction action {};
  action.sa_handler = [](int) {};
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &saved), 0);  // no SA_RESTART
  const itimerval every{{0, 200}, {0, 200}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
  const auto start = std::chrono::steady_clock::now();
  const Status refused = setUserDefault(tree.configHome(), {}, "text/plain", "b", nullptr, nullptr,
                                        std::chrono::milliseconds(300));
  const auto waited = std::chrono::steady_clock::now() - start;
  const itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &saved, nullptr);
  ::close(holder);
  EXPECT_EQ(refused.reason(), "another process holds the lock");
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::seconds(3));
}

// A change that is refused leaves no folder it created; one that succeeds keeps them.
TEST(MimeAppsWriter, RefusedChangeRemovesTheFoldersItCreated) {
  for (const bool verified : {false, true}) {
    SCOPED_TRACE(verified ? "kept" : "refused");
    XdgTree tree;
    const std::string configHome = tree.root() + "/fresh/deeper/config";
    const Status status = setUserDefault(configHome, {}, kType, "chosen", nullptr, [&] {
      return verified ? Status() : Status::error(kLSUnknownErr, "read back a different default");
    });
    EXPECT_EQ(status.ok(), verified);
    EXPECT_EQ(std::filesystem::exists(tree.root() + "/fresh"), verified);
    if (verified) {
      EXPECT_EQ(filesIn(configHome), std::vector<std::string>{"mimeapps.list"});
    }
  }
}

// A program that rewrites the list in place (truncating it, then writing it a piece at
// a time, as `cp other.list mimeapps.list` does) while changes are made: no change is
// ever made to the empty or partial file it leaves for an instant. Afterwards the list
// is the other program's whole version, or a change of a whole version.
TEST(MimeAppsWriter, InPlaceRewriterNeverMakesAChangeStartFromAPart) {
  // The rewriter truncates the list, then writes it in parts; held up after the
  // truncation for a moment, or for longer than the pause a list just written gets.
  for (const useconds_t stall : {300u, 60000u}) {
    SCOPED_TRACE(testing::Message() << "held up " << stall << " us after truncating");
    XdgTree tree;
    const auto version = [](char name) {
      std::string text = std::string("# ") + name + "\n[Default Applications]\n";
      for (int i = 0; i < 3000; ++i) {
        text += "x-scheme-handler/" + std::string(1, name) + std::to_string(i) + "=" + name +
                ".desktop;\n";
      }
      return text;
    };
    const std::string versions[] = {version('a'), version('b')};
    writeFile(tree.userList(), versions[0]);
    int go[2];
    int done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t rewriter = ::fork();
    ASSERT_GE(rewriter, 0);
    if (rewriter == 0) {
      ::close(go[1]);
      ::close(done[0]);
      char round;
      while (::read(go[0], &round, 1) == 1) {
        const std::string& text = versions[round % 2];
        const int fd = ::open(tree.userList().c_str(), O_WRONLY | O_TRUNC);
        for (std::size_t at = 0; fd >= 0 && at < text.size(); at += 16384) {
          ::usleep(at == 0 ? stall : 300);
          if (::write(fd, text.data() + at, std::min<std::size_t>(16384, text.size() - at)) <= 0)
            break;
        }
        ::close(fd);
        (void)!::write(done[1], &round, 1);
      }
      ::_exit(0);
    }
    const auto holdsWhole = [](const std::string& text, char name) {
      const std::string line = "\nx-scheme-handler/" + std::string(1, name);
      std::size_t count = 0;
      for (std::size_t at = text.find(line); at != std::string::npos;
           at = text.find(line, at + 1)) {
        ++count;
      }
      return text.starts_with(std::string("# ") + name + "\n") && count == 3000;
    };
    int changed = 0;
    for (char round = 1; round <= 20; ++round) {
      ASSERT_EQ(::write(go[1], &round, 1), 1);
      const Status status = setUserDefault(tree.configHome(), {},
                                           "x-scheme-handler/t" + std::to_string(round), "chosen");
      char finished;
      ASSERT_EQ(::read(done[0], &finished, 1), 1);
      if (status.ok()) ++changed;
      const std::string text = readFile(tree.userList());
      EXPECT_TRUE(holdsWhole(text, 'a') || holdsWhole(text, 'b'))
          << "round " << int(round) << ": " << text.size() << " bytes, " << status.toString();
    }
    ::close(go[1]);
    ::waitpid(rewriter, nullptr, 0);
    ::close(go[0]);
    ::close(done[0]);
    ::close(done[1]);
    EXPECT_GT(changed, 0);
  }
}

// IDs as GIO takes them, spaces and list syntax included: written escaped as the
// key-file rules say, and read back as the same ID by GIO and by the list's reader.
TEST(MimeAppsWriter, IdsWithListSyntaxAreWrittenEscaped) {
  const char* ids[] = {"wine-Programs-Adobe Reader XI",
                       "semi;colon",
                       "back\\slash",
                       " leading space",
                       "ünïcode-Ëditor",
                       "a=b[c]#d"};
  for (const std::string id : ids) {
    SCOPED_TRACE(id);
    XdgTree tree;
    tree.application(id, "/bin/true", std::string(kType) + ";", "",
                     "data/applications/" + id + ".desktop");
    writeFile(tree.userList(),
              "[Default Applications]\nx-scheme-handler/vraxtest=other.desktop;\n");
    ASSERT_TRUE(setUserDefault(tree.configHome(), {}, kType, id).ok());
    const auto list = MimeAppsList::parse(readFile(tree.userList()));
    EXPECT_TRUE(list.editable());
    EXPECT_EQ(list.values("Default Applications", kType),
              (std::vector<std::string>{id + ".desktop", "other.desktop"}));
    EXPECT_EQ(list.values("Added Associations", kType), std::vector<std::string>{id + ".desktop"});
    EXPECT_EQ(tree.gioDefault(kType), id + ".desktop");
    // Made again, the change finds the ID it wrote: nothing is added twice.
    const std::string once = readFile(tree.userList());
    ASSERT_TRUE(setUserDefault(tree.configHome(), {}, kType, id).ok());
    EXPECT_EQ(readFile(tree.userList()), once);
  }
}

}  // namespace
}  // namespace platform
