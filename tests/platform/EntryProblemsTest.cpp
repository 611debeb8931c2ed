// Why an entry is no application the desktop can start, and what follows from it: an
// entry that names no program is listed but cannot be made a handler, an entry that
// another folder's entry of the same ID shadows is not the one started, and a change is
// refused where the XDG variables hold relative folders that other readers would take
// differently.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "XdgTree.h"
#include "platform/Applications.h"
#include "platform/DesktopFileIndex.h"
#include "platform/EntryProblems.h"
#include "platform/Freedesktop.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::XdgTree;

// Common start of the test entries: a [Desktop Entry] group with Type=Application and a Name, to
// which each case appends its own keys.
const std::string kHead = "[Desktop Entry]\nType=Application\nName=App\n";

// Each case writes one entry into the system applications folder, where only "editor" exists as a
// program, and an empty reason marks a usable entry. An Exec key under a [Desktop Action] group
// does not count for the main entry. DBusActivatable=true replaces Exec only when the ID is a
// valid well-known bus name: "app" has one element and "org.3d.App" has an element starting with a
// digit, so both still need an Exec.
TEST(EntryProblemsTest, NamesWhyAnEntryIsNoApplicationItCouldStart) {
  static const struct {
    const char* name;
    std::string id;
    std::string text;
    const char* reason;  // "" when it is an application the desktop starts
  } cases[] = {
      {"usable", "app", kHead + "Exec=editor %U\n", ""},
      {"no Exec", "app", kHead, "its Exec key is missing or empty, so it cannot be started"},
      {"empty Exec", "app", kHead + "Exec=\n",
       "its Exec key is missing or empty, so it cannot be started"},
      {"Exec only in an action", "app",
       kHead + "[Desktop Action new]\nName=New\nExec=editor --new\n",
       "its Exec key is missing or empty, so it cannot be started"},
      {"D-Bus activatable without Exec", "org.example.App", kHead + "DBusActivatable=true\n", ""},
      {"D-Bus activatable, ID no bus name", "app", kHead + "DBusActivatable=true\n",
       "its Exec key is missing or empty, so it cannot be started"},
      {"D-Bus activatable, element starts with a digit", "org.3d.App",
       kHead + "DBusActivatable=true\n",
       "its Exec key is missing or empty, so it cannot be started"},
      {"D-Bus activatable false", "org.example.App", kHead + "DBusActivatable=false\n",
       "its Exec key is missing or empty, so it cannot be started"},
      {"Exec unbalanced quote", "app", kHead + "Exec=\"editor\n",
       "its Exec key is not a program with arguments, so it cannot be started"},
      {"program not on PATH", "app", kHead + "Exec=missing-program %u\n",
       "its program \"missing-program\" is not an executable file in any folder of PATH"},
      {"absolute program missing", "app", kHead + "Exec=/no/editor\n",
       "its program \"/no/editor\" is missing or not an executable file"},
      {"TryExec not found", "app", kHead + "Exec=editor\nTryExec=missing-program\n",
       "its TryExec program \"missing-program\" is not an executable file in any folder of PATH"},
      {"hidden", "app", kHead + "Exec=editor\nHidden=true\n",
       "it is hidden (Hidden=true), which counts as deleted"},
      {"a link", "app", "[Desktop Entry]\nType=Link\nURL=https://x\n",
       "its Type is Link, not Application"},
      {"no Type", "app", "[Desktop Entry]\nName=x\nExec=editor\n",
       "it has no Type key, so it is no application"},
      {"not a desktop entry", "app", "just text\n",
       "not a desktop entry: it does not start with a [Desktop Entry] group, or holds a NUL "
       "byte or a line that is neither a group header, key=value, a comment nor blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdgTree tree;
    tree.program("editor");
    const std::string path = tree.systemApplications() + "/" + c.id + ".desktop";
    tree.write("system/applications/" + c.id + ".desktop", c.text);
    // The ID is passed with its .desktop suffix, while c.id alone also serves as the bundle
    // identifier and bus name.
    const Status status = entryProblem(path, c.id + ".desktop", tree.bin());
    EXPECT_EQ(status.reason(), c.reason);
    if (!status.ok()) {
      // Every refusal carries kLSNotAnApplicationErr and the entry's path. toString then prefixes
      // the reason with that path, as the later tests compare.
      EXPECT_EQ(status.code(), kLSNotAnApplicationErr);
      EXPECT_EQ(status.path(), path);
    }
    // The platform says the same for the bundle identifier and for the path.
    Freedesktop platform;
    // The same reason must come from looking up c.id as a bundle identifier and from giving the
    // entry's path.
    EXPECT_EQ(platform.explainApplication(c.id).reason(), c.reason);
    EXPECT_EQ(platform.explainApplication(path).reason(), c.reason);
  }
}

// explainApplication also finds entries that would not start. It matches an ID regardless of case,
// with or without .desktop, and a Name regardless of case with a hyphen matching a space. Each
// spelling below therefore reaches the Mail entry, and "gone" reaches the hidden one.
TEST(EntryProblemsTest, ANameFindsTheEntryItWouldNameWereItInstalled) {
  XdgTree tree;
  tree.program("editor");
  tree.write("system/applications/org.example.Mail.desktop",
             "[Desktop Entry]\nType=Application\nName=Mail Reader\nExec=mail-reader %u\n");
  tree.write("system/applications/org.example.Gone.desktop",
             "[Desktop Entry]\nType=Application\nName=Gone\nExec=editor\nHidden=true\n");
  // An installed entry of that name is never the one explained.
  tree.write("system/applications/org.example.Other.desktop",
             "[Desktop Entry]\nType=Application\nName=Mail Reader\nExec=editor\n");
  // The expected text is the entry's path, a colon and the reason that its program is missing.
  const std::string mail = tree.systemApplications() + "/org.example.Mail.desktop";
  const std::string missing =
      mail + ": its program \"mail-reader\" is not an executable file in any folder of PATH";
  Freedesktop platform;
  EXPECT_EQ(platform.explainApplication("ORG.EXAMPLE.MAIL").toString(), missing);
  EXPECT_EQ(platform.explainApplication("org.example.mail.desktop").toString(), missing);
  EXPECT_EQ(platform.explainApplication("mail reader").toString(), missing);
  EXPECT_EQ(platform.explainApplication("Mail-Reader").toString(), missing);
  EXPECT_EQ(platform.explainApplication("gone").toString(),
            tree.systemApplications() +
                "/org.example.Gone.desktop: it is hidden (Hidden=true), which counts as deleted");
  // A name that matches no entry has nothing to explain, so the status is ok.
  EXPECT_TRUE(platform.explainApplication("Nothing Like It").ok());
}

// Covers paths that are no readable entry: a folder named like an entry, a bundle folder with two
// entries, and a FIFO. It then covers a read failure kept by the entry cache and an applications
// folder that cannot be examined.
TEST(EntryProblemsTest, AFileThatCannotBeReadSaysWhy) {
  XdgTree tree;
  // A folder where an entry is expected: reading it fails whoever runs the test.
  fs::create_directories(tree.root() + "/folder.desktop/inside");
  // Two.app holds two entries, so it resolves to no single entry, and the message says a bundle
  // folder must hold exactly one.
  fs::create_directories(tree.root() + "/Two.app");
  tree.write("Two.app/a.desktop", kHead + "Exec=editor\n");
  tree.write("Two.app/b.desktop", kHead + "Exec=editor\n");
  // Writing .keep creates the fifo-here folder, because mkfifo makes no parent folders.
  tree.write("fifo-here/.keep", "");
  ASSERT_EQ(::mkfifo((tree.root() + "/fifo-here/pipe.desktop").c_str(), 0600), 0);
  Freedesktop platform;
  const Status folder = entryProblem(tree.root() + "/folder.desktop", "folder.desktop", tree.bin());
  EXPECT_FALSE(folder.ok());
  EXPECT_EQ(folder.path(), tree.root() + "/folder.desktop");
  // The wording for an unreadable folder comes from the system error, so only its presence is
  // checked.
  EXPECT_NE(folder.reason(), "");
  EXPECT_EQ(platform.explainApplication(tree.root() + "/Two.app").toString(),
            tree.root() + "/Two.app: a folder that holds no desktop entry, or more than one");
  EXPECT_EQ(platform.explainApplication(tree.root() + "/fifo-here/pipe.desktop").toString(),
            tree.root() + "/fifo-here/pipe.desktop: neither a file nor a folder");
  // An entry that could not be read when it was looked up keeps its reason.
  ASSERT_EQ(::mkfifo((tree.applications() + "/org.example.Pipe.desktop").c_str(), 0600), 0);
  {
    // Only the user folder is indexed. find gives no application for the FIFO entry, yet readError
    // still returns the failure recorded for that path. explainApplication by bundle identifier
    // reports that same status.
    DesktopFileIndex index({tree.applications()});
    Applications applications(index, tree.bin());
    EXPECT_EQ(applications.find("org.example.Pipe.desktop"), nullptr);
    const Status error = applications.readError(tree.applications() + "/org.example.Pipe.desktop");
    EXPECT_FALSE(error.ok());
    EXPECT_EQ(error.path(), tree.applications() + "/org.example.Pipe.desktop");
    EXPECT_NE(error.reason(), "");
    EXPECT_EQ(platform.explainApplication("org.example.Pipe").toString(), error.toString());
  }
  // An applications folder that cannot be examined (a link to itself) may hold the ID.
  fs::remove_all(tree.applications());
  // A relative link named applications that points to itself makes every look into the folder fail
  // with too many levels of links. A fresh Freedesktop then reports that folder, since the unknown
  // ID might be inside it.
  fs::create_symlink("applications", tree.applications());
  Freedesktop looped;
  EXPECT_EQ(looped.explainApplication("org.example.Absent").toString(),
            tree.applications() + ": cannot be examined: Too many levels of symbolic links");
  // With the link removed there is no user applications folder, so the lookups below find nothing
  // at all.
  fs::remove(tree.applications());
  // Nothing there, nothing known: nothing to add.
  EXPECT_TRUE(platform.explainApplication(tree.root() + "/missing.desktop").ok());
  EXPECT_TRUE(platform.explainApplication("org.example.Absent").ok());
  EXPECT_TRUE(platform.explainApplication("").ok());
}

// Valid names have at least two dot-separated elements, none empty or starting with a digit, made
// of ASCII letters, digits, hyphens and underscores. The length is capped: "a." followed by 252
// b's passes, but followed by 254 b's fails.
TEST(EntryProblemsTest, WellKnownBusNames) {
  static const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"org.gnome.Nautilus", true},
      {"org.example.my-app_2", true},
      {"a.b", true},
      {"app", false},
      {"org..App", false},
      {".org.App", false},
      {"org.App.", false},
      {"org.3d.App", false},
      {"org.example.App+", false},
      {"org.exämple.App", false},
      {"", false},
      {"a." + std::string(252, 'b'), true},  // 255 characters
      {"a." + std::string(254, 'b'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isDBusWellKnownName(c.name), c.valid) << c.name;
}

// The user's data folder comes before the system folder, so the system copy of org.example.App is
// shadowed. bundleWithPath still returns its identifier, but with a failing launch status that
// names the entry started instead.
TEST(EntryProblemsTest, AnEntryShadowedByAnEarlierFolderIsNotTheOneStarted) {
  XdgTree tree;
  tree.program("editor");
  const std::string entry = kHead + "Exec=editor %U\n";
  tree.write("data/applications/org.example.App.desktop", entry);  // the user's, first
  tree.write("system/applications/org.example.App.desktop", entry);
  tree.write("system/applications/org.example.Other.desktop", entry);
  tree.write("elsewhere/org.example.App.desktop", entry);
  const std::string winner = tree.applications() + "/org.example.App.desktop";
  const std::string shadowed = tree.systemApplications() + "/org.example.App.desktop";
  // A lower folder's entry that is a link to the one that decides is that entry.
  tree.write("data/applications/org.example.Linked.desktop", entry);
  // create_symlink(target, link) places in the system folder a link to the user's Linked entry.
  // Both paths then lead to the entry that decides the ID.
  fs::create_symlink(tree.applications() + "/org.example.Linked.desktop",
                     tree.systemApplications() + "/org.example.Linked.desktop");
  Freedesktop platform;

  const auto bundle = platform.bundleWithPath(shadowed);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundleIdentifier, "org.example.App");
  EXPECT_EQ(bundle->launchStatus.code(), kLSNotAnApplicationErr);
  // The message names the ID with .desktop, the winning path, and that the winner comes first in
  // the data folders.
  EXPECT_EQ(bundle->launchStatus.toString(),
            shadowed + ": not the entry installed as org.example.App.desktop: " + winner +
                " comes first in the data folders and would be started instead");
  EXPECT_EQ(platform.explainApplication(shadowed).toString(), bundle->launchStatus.toString());
  // The winner, an entry no other folder shadows, a link to the entry that decides, and
  // an entry outside every applications folder are started as they are.
  for (const std::string& path : {winner, tree.systemApplications() + "/org.example.Other.desktop",
                                  tree.systemApplications() + "/org.example.Linked.desktop",
                                  tree.root() + "/elsewhere/org.example.App.desktop"}) {
    // Each of these four paths must launch as it is: the winner itself, an unshadowed entry, a
    // link to the winner, and an entry in no applications folder.
    const auto other = platform.bundleWithPath(path);
    ASSERT_TRUE(other) << path;
    EXPECT_TRUE(other->launchStatus.ok()) << path << ": " << other->launchStatus.toString();
  }
}

// For each XDG variable given a relative value, every change fails with kLSUnknownErr and the same
// reason. That covers default URL and content-type handlers and registering a bundle, and none of
// them creates a folder, while listing applications still works. A list variable is refused when
// any one part is relative, as "/etc/xdg:etc" shows.
TEST(EntryProblemsTest, RelativeXdgFoldersRefuseAChangeAndStillRead) {
  static const struct {
    const char* variable;
    const char* value;
    const char* reason;
  } cases[] = {
      {"XDG_CONFIG_HOME", "cfg",
       "XDG_CONFIG_HOME is a relative path (\"cfg\"); other programs would read a different "
       "list, so the change is not made"},
      {"XDG_DATA_HOME", "./data",
       "XDG_DATA_HOME is a relative path (\"./data\"); other programs would read a different "
       "list, so the change is not made"},
      {"XDG_CONFIG_DIRS", "/etc/xdg:etc",
       "XDG_CONFIG_DIRS holds a relative path (\"/etc/xdg:etc\"); other programs would read a "
       "different list, so the change is not made"},
      {"XDG_DATA_DIRS", "share",
       "XDG_DATA_DIRS holds a relative path (\"share\"); other programs would read a different "
       "list, so the change is not made"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    XdgTree tree;
    tree.program("editor");
    tree.write("system/applications/editor.desktop",
               kHead + "Exec=editor %U\nMimeType=text/plain;\n");
    tree.write("data/applications/mine.desktop", kHead + "Exec=editor %U\n");
    tree.setEnv(c.variable, c.value);
    // Where the lists would go: the tree's folders, or the defaults below HOME that
    // reading takes in place of a relative value.
    const std::string folders[] = {tree.configHome(), tree.home() + "/.config",
                                   tree.home() + "/.local"};
    // The folders are removed first, so their absence afterwards shows the refused change did not
    // create them.
    for (const auto& folder : folders) fs::remove_all(folder);
    Freedesktop platform;
    const Status status = platform.LSSetDefaultHandlerForURLScheme("web+x", "editor");
    EXPECT_EQ(status.code(), kLSUnknownErr);
    EXPECT_EQ(status.toString(), c.reason);
    EXPECT_FALSE(
        platform.LSSetDefaultRoleHandlerForContentType("text/plain", kLSRolesAll, "editor").ok());
    for (const auto& folder : folders) EXPECT_FALSE(fs::exists(folder)) << folder;
    // Registering a bundle writes an entry: refused as well.
    tree.write("Q.app/org.example.Q.desktop", kHead + "Exec=Q %u\n");
    tree.write("Q.app/Q", "");
    Status launch;
    EXPECT_FALSE(
        platform.launchApplicationAtURL(URL::fileURLWithPath(tree.root() + "/Q.app"), 0, &launch));
    EXPECT_EQ(launch.toString(), c.reason);
    EXPECT_FALSE(fs::exists(tree.applications() + "/org.example.Q.desktop"));
    for (const auto& folder : folders) EXPECT_FALSE(fs::exists(folder)) << folder;
    // Reading works as before.
    std::optional<std::vector<URL>> all;
    // The entries written above are still listed; all is dereferenced only after the ok status.
    EXPECT_TRUE(platform.LSCopyAllApplicationURLs(all).ok());
    EXPECT_FALSE(all->empty());
  }
}

// A relative HOME is named only once a folder is derived from it. While both home variables are
// set, nothing is listed, but unsetting XDG_DATA_HOME makes the data home come from HOME.
TEST(EntryProblemsTest, ARelativeHomeCountsOnlyWhereAFolderIsDerivedFromIt) {
  XdgTree tree;
  tree.setEnv("HOME", "home");
  // Both homes given: HOME decides no list.
  EXPECT_TRUE(XdgDirs::fromEnvironment().relativeVariables.empty());
  tree.setEnv("XDG_DATA_HOME", std::nullopt);
  const XdgDirs dirs = XdgDirs::fromEnvironment();
  EXPECT_EQ(dirs.relativeVariables,
            (std::vector<std::pair<std::string, std::string>>{{"HOME", "home"}}));
  EXPECT_EQ(dirs.relativeVariableProblem(),
            "HOME is a relative path (\"home\"); other programs would read a different list, so "
            "the change is not made");
  // An empty part of a list is no relative path; every relative variable is named.
  tree.setEnv("XDG_DATA_DIRS", tree.dataDirs() + "::");
  tree.setEnv("XDG_CONFIG_HOME", "");
  tree.setEnv("XDG_CONFIG_DIRS", "etc");
  EXPECT_EQ(XdgDirs::fromEnvironment().relativeVariables,
            (std::vector<std::pair<std::string, std::string>>{{"XDG_CONFIG_DIRS", "etc"},
                                                              {"HOME", "home"}}));
}

}  // namespace
}  // namespace platform
