// The real platform on small hand-made trees: which entries are installed, how the
// association lists combine, bundles, names, types and folders.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "XdgTree.h"
#include "platform/DesktopEntry.h"
#include "platform/Files.h"
#include "platform/Freedesktop.h"
#include "platform/MimeAppsList.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::XdgTree;

// A minimal usable entry whose Exec program, editor, each test creates with tree.program; tests
// append keys to it to change one thing at a time.
const char* const kEntry = "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %U\n";

// Each case gets its own tree with one file, app.desktop. The by-ID lookup and the full listing
// must agree on whether it counts. NoDisplay, a missing Exec or a bad translation still count.
// Hidden, an unfound TryExec or Exec program, a malformed Exec, a non-Application Type, a stray
// line, a required value that is not UTF-8, or a first group other than Desktop Entry do not.
TEST(FreedesktopTest, InstalledMeansFirstFolderHoldsAUsableEntry) {
  static const struct {
    const char* name;
    std::string text;
    bool installed;
  } cases[] = {
      {"usable", kEntry, true},
      {"NoDisplay still counts", std::string(kEntry) + "NoDisplay=true\n", true},
      {"no Exec at all", "[Desktop Entry]\nType=Application\nName=x\n", true},
      {"Hidden", std::string(kEntry) + "Hidden=true\n", false},
      {"TryExec not found", std::string(kEntry) + "TryExec=missing-program\n", false},
      {"Exec program not found", "[Desktop Entry]\nType=Application\nExec=missing %u\n", false},
      {"Exec malformed", "[Desktop Entry]\nType=Application\nExec=\"editor\n", false},
      {"absolute Exec not there", "[Desktop Entry]\nType=Application\nExec=/no/editor\n", false},
      {"a link, not an application", "[Desktop Entry]\nType=Link\nURL=https://x\n", false},
      {"no Type", "[Desktop Entry]\nName=x\nExec=editor\n", false},
      {"a line that is not key=value", std::string(kEntry) + "what is this\n", false},
      {"a translation not UTF-8", std::string(kEntry) + "Comment[de]=\xff\xfe\n", true},
      {"every line not UTF-8 but the header", "[Desktop Entry]\nType=Appl\xe9\n", false},
      {"another group first", std::string("[Other]\n") + kEntry, false},
  };
  for (const auto& c : cases) {
    XdgTree tree;
    // Entries whose Exec names editor only count when that program exists in the tree's bin
    // folder.
    tree.program("editor");
    tree.write("system/applications/app.desktop", c.text);
    Freedesktop platform;
    // The ID is the file name without .desktop, here app.
    EXPECT_EQ(platform.LSCopyApplicationURLsForBundleIdentifier("app").has_value(), c.installed)
        << c.name;
    std::optional<std::vector<URL>> all;
    ASSERT_EQ((platform.LSCopyAllApplicationURLs(all)).code(), kStatusOK);
    // The listing holds this one entry or nothing, never a leftover from another case.
    EXPECT_EQ(all->size(), c.installed ? 1u : 0u) << c.name;
  }
}

// An ID comes from the path below the applications folder with each '/' turned into '-'. A file of
// the same ID in the user's data folder takes the ID, whatever it holds.
TEST(FreedesktopTest, DesktopFileIdsAndFolderPrecedence) {
  XdgTree tree;
  tree.program("editor");
  tree.write("system/applications/vendor/sub/tool.desktop", kEntry);
  tree.write("system/applications/shadowed.desktop", kEntry);
  tree.write("data/applications/shadowed.desktop", std::string(kEntry) + "Hidden=true\n");
  tree.write("system/applications/mine.desktop", kEntry);
  tree.write("data/applications/mine.desktop", "[Desktop Entry]\nType=Application\nName=Mine\n");
  tree.write("system/applications/not-an-entry.txt", kEntry);
  Freedesktop platform;
  // The bare ID and the ID with .desktop find the same file.
  EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("vendor-sub-tool"),
            tree.dataDirs() + "/applications/vendor/sub/tool.desktop");
  EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("vendor-sub-tool.desktop"),
            tree.dataDirs() + "/applications/vendor/sub/tool.desktop");
  // The file's base name alone is not its ID.
  EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("tool"), std::nullopt);
  // The user's Hidden entry takes the ID away; the user's own entry wins over the system's.
  EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("shadowed"), std::nullopt);
  EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("mine"),
            tree.dataHome() + "/applications/mine.desktop");
  EXPECT_EQ(platform.URLForApplicationWithBundleIdentifier("mine")->path(),
            tree.dataHome() + "/applications/mine.desktop");
  // A file without the .desktop suffix is not an entry, even with an entry's text.
  EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("not-an-entry"), std::nullopt);
  // A full path is not accepted as an identifier.
  EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier(tree.dataDirs() +
                                                            "/applications/mine.desktop"),
            std::nullopt);
  // The listing leaves out shadowed, which the user's Hidden entry masks, and lists mine at the
  // user's path.
  std::optional<std::vector<URL>> all;
  ASSERT_EQ((platform.LSCopyAllApplicationURLs(all)).code(), kStatusOK);
  std::vector<std::string> paths;
  for (const auto& url : *all) paths.push_back(url.path());
  // Ordered by ID: mine before vendor-sub-tool.
  EXPECT_EQ(paths,
            (std::vector<std::string>{tree.dataHome() + "/applications/mine.desktop",
                                      tree.dataDirs() + "/applications/vendor/sub/tool.desktop"}));
}

// A folder of many entries is read several at a time: the listing is the same as asking
// for each ID alone, in ID order, whatever each entry is and whether it was asked for
// before the listing.
TEST(FreedesktopTest, ManyEntriesListAsEachAlone) {
  XdgTree tree;
  tree.program("editor");
  // Seven kinds of entry, cycled over the files: usable, Hidden, a missing TryExec, a missing Exec
  // program, a stray line after a translation, a Link, and a 5000-byte translated comment. Which
  // of them count is left to the lone lookups below.
  const std::string variants[] = {
      kEntry,
      std::string(kEntry) + "Hidden=true\n",
      std::string(kEntry) + "TryExec=missing-program\n",
      "[Desktop Entry]\nType=Application\nExec=missing %u\n",
      std::string(kEntry) + "Name[de]=Bearbeiter\nbroken line\n",
      "[Desktop Entry]\nType=Link\nURL=https://x\n",
      std::string(kEntry) + "Comment[de]=" + std::string(5000, 'c') + "\n",
  };
  std::vector<std::string> ids;
  for (int i = 0; i < 700; ++i) {
    // 7919 and 700 share no factor, so i * 7919 % 700 takes each value 0 to 699 once, in scattered
    // order: i = 1 gives app219, i = 2 gives app438. The files are therefore written out of ID
    // order.
    const std::string id = "app" + std::to_string(i * 7919 % 700);
    ids.push_back(id);
    // i % 7 picks the kind, so each kind is written 100 times.
    tree.write("system/applications/" + id + ".desktop", variants[i % std::size(variants)]);
    // Every tenth is masked by the user's own entry, which is not installed.
    if (i % 10 == 0) tree.write("data/applications/" + id + ".desktop", "[Desktop Entry]\n");
  }
  // String order, so app10 comes before app2; the listing must come out in this order.
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> expected;
  {
    // A separate reader looks up each ID alone to build the expected listing; the braces end it
    // before the readers under test are made.
    Freedesktop alone;
    for (const std::string& id : ids) {
      if (const auto urls = alone.LSCopyApplicationURLsForBundleIdentifier(id)) {
        expected.push_back(urls->front().path());
      }
    }
  }
  // These bounds show the fixture mixes entries that count and entries that do not: more than 100
  // but fewer than 350 of the 700.
  ASSERT_GT(expected.size(), 100u);
  ASSERT_LT(expected.size(), ids.size() / 2);
  // On every processor this may run on, and on one alone, which reads alone.
  cpu_set_t processors;
  // Saves the process's processors for the last run and for the restore at the end.
  ASSERT_EQ(sched_getaffinity(0, sizeof processors, &processors), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  // Picks the lowest processor in the saved set as the one-processor set.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &processors)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  // The listing must match both on all allowed processors and when pinned to one.
  for (const cpu_set_t* set : {&processors, &one}) {
    ASSERT_EQ(sched_setaffinity(0, sizeof *set, set), 0);
    for (const bool someAskedFirst : {false, true}) {
      Freedesktop platform;
      if (someAskedFirst) {
        // Looks up every third ID so that the listing runs after some entries were already read
        // one by one.
        for (std::size_t k = 0; k < ids.size(); k += 3) {
          platform.LSCopyApplicationURLsForBundleIdentifier(ids[k]);
        }
      }
      std::optional<std::vector<URL>> all;
      ASSERT_TRUE(platform.LSCopyAllApplicationURLs(all).ok());
      std::vector<std::string> paths;
      for (const auto& url : *all) paths.push_back(url.path());
      EXPECT_EQ(paths, expected) << someAskedFirst << " " << CPU_COUNT(set);
    }
  }
  // Puts the process back on the processors it started with.
  sched_setaffinity(0, sizeof processors, &processors);
}

// One ID, two files in one folder: the file nearest the top has it, whether the
// folder was listed first or the ID was looked up alone. A file of the ID in an
// earlier folder, even a broken link, masks it.
TEST(FreedesktopTest, OneIdInTwoPlacesGoesToTheFileNearestTheTop) {
  XdgTree tree;
  tree.program("editor");
  // vendor-tool.desktop and vendor/tool.desktop both give the ID vendor-tool; a/b-c.desktop and
  // a-b/c.desktop both give a-b-c. masked.desktop will be shadowed by the user's link.
  for (const char* file : {"vendor-tool.desktop", "vendor/tool.desktop", "a/b-c.desktop",
                           "a-b/c.desktop", "masked.desktop"}) {
    tree.write(std::string("system/applications/") + file, kEntry);
  }
  fs::create_directories(tree.dataHome() + "/applications");
  // A dangling symlink in the user's folder still takes the ID from the system file.
  fs::create_symlink("/nowhere", tree.dataHome() + "/applications/masked.desktop");
  const std::string apps = tree.dataDirs() + "/applications/";
  // Lookups are checked with the listing done before them and after them.
  for (const bool listFirst : {false, true}) {
    Freedesktop platform;
    std::optional<std::vector<URL>> all;
    if (listFirst) {
      ASSERT_EQ((platform.LSCopyAllApplicationURLs(all)).code(), kStatusOK);
    }
    // For vendor-tool, the file directly in the folder wins over the one a level down.
    EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("vendor-tool"),
              apps + "vendor-tool.desktop");
    // Of the two one level down, the test expects a/b-c.desktop to hold a-b-c.
    EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("a-b-c"), apps + "a/b-c.desktop");
    EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("masked"), std::nullopt);
    // b-c is not an ID, because the ID keeps the folder a.
    EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("b-c"), std::nullopt);
    if (!listFirst) {
      ASSERT_EQ((platform.LSCopyAllApplicationURLs(all)).code(), kStatusOK);
    }
    std::vector<std::string> paths;
    for (const auto& url : *all) paths.push_back(url.path());
    // One path per ID, in ID order; masked is absent.
    EXPECT_EQ(paths,
              (std::vector<std::string>{apps + "a/b-c.desktop", apps + "vendor-tool.desktop"}))
        << listFirst;
  }
}

// One scenario per rule of the association standard: the lists to write and what the
// default and the list of all handlers of a type must then be.
TEST(FreedesktopTest, EffectiveDefaultFollowsTheAssociationRules) {
  // Each case gives the files to write, XDG_CURRENT_DESKTOP, the type asked, and the default and
  // full handler list expected.
  static const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    // Colon-separated desktop names; an empty string leaves the variable as the tree set it.
    const char* desktops;
    const char* type;
    std::optional<std::string> preferred;
    // Ordered list: the first element is the default whenever the default is one of the handlers.
    std::vector<std::string> all;  // the default leads when it is associated
  } cases[] = {
      {"MimeType= keys (no cache)", {}, "", "text/plain", "a", {"a", "b"}},
      {"the cache where there is one",
       {{"system/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=b.desktop;\n"}},
       "",
       "text/plain",
       "b",
       {"b"}},
      {"first installed default",
       {{"config/mimeapps.list",
         "[Default "
         "Applications]\ntext/plain=missing.desktop;hidden.desktop;b.desktop;a.desktop\n"}},
       "",
       "text/plain",
       "b",
       {"b", "a"}},
      {"user list over system list",
       {{"etc/mimeapps.list", "[Default Applications]\ntext/plain=a.desktop\n"},
        {"config/mimeapps.list", "[Default Applications]\ntext/plain=b.desktop\n"}},
       "",
       "text/plain",
       "b",
       {"b", "a"}},
      {"desktop-specific list first, desktop names lowercased",
       {{"config/mimeapps.list", "[Default Applications]\ntext/plain=a.desktop\n"},
        {"config/gnome-mimeapps.list", "[Default Applications]\ntext/plain=b.desktop\n"}},
       "X-Cinnamon:GNOME",
       "text/plain",
       "b",
       {"b", "a"}},
      {"another desktop's list does not count",
       {{"config/kde-mimeapps.list", "[Default Applications]\ntext/plain=b.desktop\n"}},
       "GNOME",
       "text/plain",
       "a",
       {"a", "b"}},
      {"removed association",
       {{"config/mimeapps.list", "[Removed Associations]\ntext/plain=a.desktop;\n"}},
       "",
       "text/plain",
       "b",
       {"b"}},
      {"a folder's removal takes from its own cache, read as far as the walk goes",
       {{"system/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=a.desktop;b.desktop;\n"},
        {"system/applications/mimeapps.list", "[Removed Associations]\ntext/plain=a.desktop;\n"}},
       "",
       "text/plain",
       "b",
       {"b"}},
      {"added association, removed one, for an alias",
       {{"config/mimeapps.list",
         "[Added Associations]\ntext/x-c=c.desktop;\n[Removed "
         "Associations]\ntext/x-csrc=a.desktop\n"}},
       "",
       "text/x-c",
       "c",
       {"c", "b"}},
      {"a type without handlers falls back to its parent", {}, "", "text/x-csrc", "a", {"a", "b"}},
      {"a scheme", {}, "", "x-scheme-handler/web", "c", {"c"}},
      {"an unknown type", {}, "", "application/x-never-heard-of", std::nullopt, {}},
      {"a bad line in a list is skipped, not the list",
       {{"config/mimeapps.list", "[Default Applications]\nnonsense\ntext/plain=b.desktop\n"}},
       "",
       "text/plain",
       "b",
       {"b", "a"}},
  };
  // Each case also with many more folders after the tree's own, each naming some other
  // type: then a query asks only the sources that name its type (an index), and must
  // answer alike.
  for (const bool manyFolders : {false, true}) {
    // Each case gets a fresh tree so that no list from one case reaches another.
    for (const auto& c : cases) {
      XdgTree tree;
      tree.program("prog");
      // All cases share four entries: a declares text/plain and text/x-csrc, b text/plain, c the
      // web scheme, and hidden text/plain but is Hidden. With no lists, text/plain's handlers are
      // a then b, as the first case expects.
      tree.application("a", "prog", "text/plain;text/x-csrc;");
      tree.application("b", "prog", "text/plain;");
      tree.application("c", "prog", "x-scheme-handler/web;");
      // Some cases name hidden as a default to show that a Hidden entry is skipped over.
      tree.application("hidden", "prog", "text/plain;", "Hidden=true\n");
      for (const auto& [file, text] : c.files) tree.write(file, text);
      // *c.desktops is false only for the empty string.
      if (*c.desktops) tree.setEnv("XDG_CURRENT_DESKTOP", c.desktops);
      if (manyFolders) {
        std::string dataDirs = tree.dataDirs();
        std::string configDirs = tree.configDirs();
        // Twenty extra data and config folders, each with a list naming only text/x-otherN or
        // text/x-elseN, which no case asks about, so no answer may change.
        for (int i = 0; i < 20; ++i) {
          const std::string name = "more" + std::to_string(i);
          tree.write(name + "/applications/mimeapps.list",
                     "[Added Associations]\ntext/x-other" + std::to_string(i) + "=a.desktop;\n");
          tree.write(name + "-etc/mimeapps.list",
                     "[Default Applications]\ntext/x-else" + std::to_string(i) + "=b.desktop;\n");
          // Appended after the tree's own folders, so these extra folders come last in precedence.
          dataDirs += ":" + tree.root() + "/" + name;
          configDirs += ":" + tree.root() + "/" + name + "-etc";
        }
        tree.setEnv("XDG_DATA_DIRS", dataDirs);
        tree.setEnv("XDG_CONFIG_DIRS", configDirs);
      }
      Freedesktop platform;
      const std::string type = c.type;
      const bool scheme = type.starts_with("x-scheme-handler/");
      if (scheme) {
        // substr(17) drops the 17-character prefix 'x-scheme-handler/': 'x-scheme-handler/web'
        // gives 'web'.
        EXPECT_EQ(platform.LSCopyDefaultHandlerForURLScheme(type.substr(17)), c.preferred)
            << c.name;
        EXPECT_EQ(platform.LSCopyAllHandlersForURLScheme(type.substr(17)), c.all) << c.name;
      } else {
        // The default is asked for the viewer role and the list for all roles; each case expects
        // the same answers either way.
        EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType(type, kLSRolesViewer),
                  c.preferred)
            << c.name;
        EXPECT_EQ(platform.LSCopyAllRoleHandlersForContentType(type, kLSRolesAll), c.all) << c.name;
      }
    }
  }
}

// A long list in mimeinfo.cache names the handlers that the entries' own MimeType= keys
// name: the first installed is the default and every installed one is listed, once and
// in order, wherever in the list they stand, also through a parent type. Duplicates,
// IDs that are not installed, masked by the user's folder or not valid come first.
TEST(FreedesktopTest, ALongCachedListAnswersAsTheEntriesDeclare) {
  // Each case names which of 40 entries, app00 to app39, point at the existing program; the rest
  // point at 'missing' and so are not installed.
  static const struct {
    const char* name;
    std::vector<int> installed;
  } cases[] = {
      {"none installed", {}},           {"the first", {0}},         {"early and late", {5, 20}},
      {"around sixteen", {15, 16, 17}}, {"past sixteen", {17, 30}}, {"the last", {39}},
  };
  // Pads to two digits so that string order matches number order: 5 gives app05.
  const auto idOf = [](int k) {
    return std::string("app") + (k < 10 ? "0" : "") + std::to_string(k);
  };
  for (const auto& c : cases) {
    // Runs with the list in mimeinfo.cache and without it, when only the entries' MimeType= keys
    // declare the type; both must answer alike.
    for (const bool cached : {true, false}) {
      XdgTree tree;
      tree.program("prog");
      std::string list;
      std::vector<std::string> expected;
      for (int k = 0; k < 40; ++k) {
        const bool installed =
            std::find(c.installed.begin(), c.installed.end(), k) != c.installed.end();
        tree.application(idOf(k), installed ? "prog" : "missing", "text/plain;");
        // app05 is left out even when installed, because the user's copy without a MimeType= key
        // masks it.
        if (installed && k != 5) expected.push_back(idOf(k));
        // Each of the first three IDs is repeated and followed by an invalid ID, so for k = 0 the
        // list gains 'app00.desktop;app00.desktop;bad id.desktop;'.
        list += idOf(k) + ".desktop;" + (k < 3 ? idOf(k) + ".desktop;bad id.desktop;" : "");
      }
      // The user's own app05, which declares no type, masks the system's entry and so
      // the associations made for it.
      tree.write("data/applications/app05.desktop",
                 "[Desktop Entry]\nType=Application\nExec=prog\n");
      if (cached)
        tree.write("system/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=" + list + "\n");
      Freedesktop platform;
      const std::optional<std::string> preferred =
          expected.empty() ? std::nullopt : std::optional<std::string>(expected.front());
      // text/x-csrc declares no handler here, so it must reach the same answers through its parent
      // text/plain.
      for (const char* type : {"text/plain", "text/x-csrc"}) {
        EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType(type, kLSRolesViewer), preferred)
            << c.name << " " << cached << " " << type;
        EXPECT_EQ(platform.LSCopyAllRoleHandlersForContentType(type, kLSRolesAll), expected)
            << c.name << " " << cached << " " << type;
      }
    }
  }
}

// A type without handlers of its own has the default of its nearest ancestor that has
// one, along a chain of parents of any length; a circle of parents ends the walk. A
// short chain and a long one, each closed into a circle.
TEST(FreedesktopTest, ATypeHasTheDefaultOfItsNearestAncestorAlongAChain) {
  // Two chain lengths; in each family, the types t0 to t(length-1) form a ring of parents.
  for (const int length : {3, 40}) {
    XdgTree tree;
    tree.program("prog");
    std::string subclasses;
    const auto type = [](const char* family, int k) {
      return std::string("x-") + family + "/t" + std::to_string(k);
    };
    for (const char* family : {"handled", "unhandled"}) {
      for (int k = 0; k < length; ++k) {
        // Each line gives a type and its parent: the next type, with the last wrapping to t0. With
        // length 3: t0 to t1, t1 to t2, t2 to t0.
        subclasses += type(family, k) + " " + type(family, (k + 1) % length) + "\n";
      }
    }
    // Written as the user's subclasses file, so only this tree's database holds the ring.
    tree.write("data/mime/subclasses", subclasses);
    // Only the handled family gets handlers: last on the final type, middle at length / 2.
    tree.application("last", "prog", type("handled", length - 1) + ";");
    tree.application("middle", "prog", type("handled", length / 2) + ";");
    Freedesktop platform;
    // Asked from the start of the chain first, so that the walk goes along it; then
    // every member, each the nearest handler at or after it.
    for (int k = 0; k < length; ++k) {
      // Walking forward from k, middle comes first for k up to length / 2, and last after that.
      // With length 3, t0 and t1 give middle, t2 gives last; with length 40, t0 to t20 give
      // middle.
      const std::string expected = k <= length / 2 ? "middle" : "last";
      EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType(type("handled", k), kLSRolesAll),
                expected)
          << length << " " << k;
      // No type in the unhandled ring has a handler, so the walk must stop after going round once
      // and answer nothing.
      EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType(type("unhandled", k), kLSRolesAll),
                std::nullopt)
          << length << " " << k;
    }
  }
}

TEST(FreedesktopTest, RefusesTypesAndSchemesThatCannotBeTypes) {
  XdgTree tree;
  Freedesktop platform;
  // Empty, a space, a newline, '=', brackets and ';' cannot form a scheme. Lookups answer nothing
  // and changes are refused.
  for (const char* scheme : {"", "a b", "x\ny", "a=b", "[x]", "a;b"}) {
    EXPECT_EQ(platform.LSCopyDefaultHandlerForURLScheme(scheme), std::nullopt) << scheme;
    EXPECT_EQ(platform.LSCopyAllHandlersForURLScheme(scheme), std::nullopt) << scheme;
    EXPECT_NE((platform.LSSetDefaultHandlerForURLScheme(scheme, "a")).code(), kStatusOK) << scheme;
  }
  // A type needs a nonempty part on each side of a slash and no newline; public.item has no slash.
  for (const char* type : {"", "text", "text/", "text/plain\n", "public.item"}) {
    EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType(type, kLSRolesAll), std::nullopt);
    EXPECT_NE((platform.LSSetDefaultRoleHandlerForContentType(type, kLSRolesAll, "a")).code(),
              kStatusOK);
  }
  // Refused changes must not create the user's list.
  EXPECT_FALSE(fs::exists(tree.configHome() + "/mimeapps.list"));
}

TEST(FreedesktopTest, AChangeIsSeenAtOnceAndSchemesIgnoreCase) {
  XdgTree tree;
  tree.program("prog");
  tree.application("a", "prog", "x-scheme-handler/web;");
  tree.application("b", "prog", "x-scheme-handler/web;");
  Freedesktop platform;
  EXPECT_EQ(platform.LSCopyDefaultHandlerForURLScheme("web"), "a");
  // The scheme is given in capitals and the ID with its .desktop suffix; both are accepted.
  ASSERT_EQ((platform.LSSetDefaultHandlerForURLScheme("WEB", "b.desktop")).code(), kStatusOK);
  // The same reader sees the change without being rebuilt.
  EXPECT_EQ(platform.LSCopyDefaultHandlerForURLScheme("web"), "b");
  EXPECT_EQ(platform.LSCopyDefaultHandlerForURLScheme("Web"), "b");
  // A new reader, made after the change, reads it back from disk.
  EXPECT_EQ(Freedesktop().LSCopyDefaultHandlerForURLScheme("web"), "b");
}

// A user's text names the database's type in any letter case, and through an alias;
// declarations count only under the name opening a file looks up (alias resolved, letter
// case as written). A change is written under the database's own spelling of the type,
// or as given for a type the database does not know, and its other spellings agree.
TEST(FreedesktopTest, ContentTypesAreLookedUpUnderTheDatabasesName) {
  XdgTree tree;
  tree.program("prog");
  // plain declares text/plain. lower and upper declare audio/amr in two spellings. custom declares
  // a type the database does not know. aliased declares the alias text/x-c.
  tree.application("plain", "prog", "text/plain;");
  tree.application("lower", "prog", "audio/amr;");
  tree.application("upper", "prog", "audio/AMR;");
  tree.application("custom", "prog", "application/x-Custom;");
  tree.application("aliased", "prog", "text/x-c;");
  static const struct {
    const char* type;
    std::optional<std::string> preferred;
  } cases[] = {
      {"text/plain", "plain"},
      {"TEXT/PLAIN", "plain"},
      {"Text/X-CSrc", "aliased"},
      {"TEXT/X-C", "aliased"},
      {"text/x-chdr", "aliased"},  // through its parent
      {"audio/AMR", "upper"},
      {"audio/amr", "upper"},
      {"AUDIO/AMR", "upper"},
      {"application/x-Custom", "custom"},
      {"application/x-custom", std::nullopt},
      {"APPLICATION/X-CUSTOM", std::nullopt},
      {"application/x-other", std::nullopt},
  };
  // Every spelling of audio/amr finds upper, the one declared in the database's spelling.
  // application/x-Custom is found only as written, since the database does not name it.
  Freedesktop platform;
  for (const auto& c : cases) {
    EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType(c.type, kLSRolesAll), c.preferred)
        << c.type;
  }
  // lower declared a spelling that lookups do not use, so only upper is listed.
  EXPECT_EQ(platform.LSCopyAllRoleHandlersForContentType("audio/amr", kLSRolesAll),
            (std::vector<std::string>{"upper"}));
  // Conformance also ignores letter case and resolves aliases.
  EXPECT_TRUE(platform.UTTypeConformsTo("TEXT/X-CSRC", "Text/Plain"));
  EXPECT_TRUE(platform.UTTypeConformsTo("Image/PNG", "public.item"));

  // Two keys in spellings other than the database's.
  tree.write("config/mimeapps.list",
             "[Default Applications]\nTEXT/X-CSRC=upper.desktop\naudio/amr=plain.desktop\n");
  // Keys in another spelling are not what opening looks up.
  EXPECT_EQ(Freedesktop().LSCopyDefaultRoleHandlerForContentType("text/x-csrc", kLSRolesAll),
            "aliased");
  EXPECT_EQ(Freedesktop().LSCopyDefaultRoleHandlerForContentType("audio/AMR", kLSRolesAll),
            "upper");
  // One change through an alias in capitals, one in mixed case, and one for an unknown type in
  // capitals.
  ASSERT_EQ(
      (platform.LSSetDefaultRoleHandlerForContentType("TEXT/X-C", kLSRolesAll, "lower")).code(),
      kStatusOK);
  ASSERT_EQ(
      (platform.LSSetDefaultRoleHandlerForContentType("Audio/Amr", kLSRolesAll, "lower")).code(),
      kStatusOK);
  ASSERT_EQ(
      (platform.LSSetDefaultRoleHandlerForContentType("APPLICATION/X-OTHER", kLSRolesAll, "custom"))
          .code(),
      kStatusOK);
  EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType("text/x-csrc", kLSRolesAll), "lower");
  EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType("audio/AMR", kLSRolesAll), "lower");
  // The unknown type keeps the spelling it was given, so asking in capitals now finds custom.
  EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType("APPLICATION/X-OTHER", kLSRolesAll),
            "custom");
  const auto list = readSmallFile(tree.configHome() + "/mimeapps.list", 1 << 20);
  ASSERT_TRUE(list);
  const MimeAppsList written = MimeAppsList::parse(*list);
  // Every spelling of an edited type now names the same application first.
  for (const auto& [key, ids] : written.entries("Default Applications")) {
    // Only APPLICATION/X-OTHER was set to custom. Every other key, including the earlier
    // TEXT/X-CSRC and audio/amr, must now lead with lower.
    const std::string expected = key == "APPLICATION/X-OTHER" ? "custom.desktop" : "lower.desktop";
    ASSERT_FALSE(ids.empty()) << key;
    EXPECT_EQ(ids.front(), expected) << key;
  }
  // Each change adds a key in the database's spelling (text/x-csrc, audio/AMR), or in the given
  // spelling for the unknown type.
  for (const char* key : {"text/x-csrc", "audio/AMR", "APPLICATION/X-OTHER"}) {
    const auto keys = written.keys("Default Applications");
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key << "\n" << *list;
  }
}

TEST(FreedesktopTest, ListsSchemesWithTheirHandlers) {
  XdgTree tree;
  tree.program("prog");
  tree.application("a", "prog", "x-scheme-handler/web;x-scheme-handler/mail;text/plain;");
  tree.application("b", "prog", "x-scheme-handler/web;");
  // gone points at a missing program, so its scheme must not be listed.
  tree.application("gone", "missing", "x-scheme-handler/gone;");
  tree.write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/web=b.desktop\n");
  Freedesktop platform;
  std::optional<std::vector<std::string>> schemes;
  std::optional<std::vector<URL>> handlers;
  ASSERT_EQ((platform.LSCopySchemesAndHandlerURLs(schemes, handlers)).code(), kStatusOK);
  // Schemes are sorted and each appears once; text/plain, not being a scheme, is absent.
  EXPECT_EQ(*schemes, (std::vector<std::string>{"mail", "web"}));
  ASSERT_EQ(handlers->size(), 2u);
  // One handler per scheme, in the schemes' order: a for mail, then b for web, where the user's
  // list makes b the default over a.
  EXPECT_EQ((*handlers)[0].path(), tree.dataDirs() + "/applications/a.desktop");
  EXPECT_EQ((*handlers)[1].path(), tree.dataDirs() + "/applications/b.desktop");
}

TEST(FreedesktopTest, FindsApplicationsByNameOrProgram) {
  XdgTree tree;
  tree.program("gedit");
  tree.write("system/applications/org.gnome.gedit.desktop",
             "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
             "Exec=gedit %U\n");
  // The locale variables are cleared and LANG is C.UTF-8, so the untranslated Name is the one
  // matched and Name[de] is not.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
    tree.setEnv(variable, std::nullopt);
  }
  tree.setEnv("LANG", "C.UTF-8");
  Freedesktop platform;
  const std::string path = tree.dataDirs() + "/applications/org.gnome.gedit.desktop";
  EXPECT_EQ(platform.fullPathForApplication("Text Editor"), path);
  EXPECT_EQ(platform.fullPathForApplication("text editor"), path);
  // The program named in Exec also finds the entry, in any letter case.
  EXPECT_EQ(platform.fullPathForApplication("GEDIT"), path);
  EXPECT_EQ(platform.fullPathForApplication("Texteditor"), std::nullopt);  // not German here
  // A mere prefix of the name does not match.
  EXPECT_EQ(platform.fullPathForApplication("Text"), std::nullopt);
  EXPECT_EQ(platform.fullPathForApplication(""), std::nullopt);
}

TEST(FreedesktopTest, TypesFromTheSharedDatabase) {
  XdgTree tree;
  Freedesktop platform;
  // The types come from the tree's shared MIME database. The checks below expect an alias such as
  // text/x-c not to be listed as a type of its own.
  const auto types = platform.UTCopyDeclaredTypeIdentifiers();
  ASSERT_TRUE(types);
  EXPECT_NE(std::find(types->begin(), types->end(), "text/plain"), types->end());
  EXPECT_NE(std::find(types->begin(), types->end(), "text/x-csrc"), types->end());
  EXPECT_EQ(std::find(types->begin(), types->end(), "text/x-c"), types->end()) << "an alias";
  static const struct {
    const char* type;
    const char* parent;
    bool conforms;
  } cases[] = {
      {"text/x-csrc", "text/plain", true},  {"text/x-c", "text/plain", true},
      {"text/x-csrc", "text/x-c", true},    {"application/x-shellscript", "text/plain", true},
      {"text/plain", "text/x-csrc", false}, {"image/png", "text/plain", false},
      {"image/png", "public.item", true},   {"image/png", "public.content", true},
      {"text/x-c", "public.item", true},    {"application/x-nothing", "public.item", false},
      {"public.item", "public.item", true}, {"image/png", "application/octet-stream", true},
  };
  // Conformance follows aliases and parents. Known types conform to public.item and
  // public.content, an unknown type does not, and image/png also conforms to
  // application/octet-stream.
  for (const auto& c : cases) {
    EXPECT_EQ(platform.UTTypeConformsTo(c.type, c.parent), c.conforms) << c.type << " " << c.parent;
  }
}

TEST(FreedesktopTest, OpensBundlesAtPaths) {
  XdgTree tree;
  tree.program("editor");
  // The Comment holds a \s escape and the French Name gives the info dictionary a localized key to
  // leave out.
  tree.write("system/applications/kde/editor.desktop",
             std::string(kEntry) + "Comment=a\\sb\nName[fr]=Editeur\n");
  tree.write("link.desktop", "[Desktop Entry]\nType=Link\nURL=https://x\n");
  tree.write("untyped.desktop", "[Desktop Entry]\nName=x\n");
  tree.write("notes.txt", "just text\n");
  tree.write("My App.app/org.example.My.desktop", kEntry);
  tree.write("My App.app/editor", "");
  tree.write("Empty.app/readme", "");
  Freedesktop platform;

  const auto entry = platform.bundleWithPath(tree.dataDirs() + "/applications/kde/editor.desktop");
  ASSERT_TRUE(entry && entry->infoDictionary);
  // kde/editor.desktop below the applications folder gives the identifier kde-editor.
  EXPECT_EQ(entry->bundleIdentifier, "kde-editor");
  const InfoDictionary& info = *entry->infoDictionary;
  EXPECT_EQ(info.at("CFBundleIdentifier"), "kde-editor");
  EXPECT_EQ(info.at("CFBundlePackageType"), "APPL");
  EXPECT_EQ(info.at("Name"), "Editor");
  // The \s escape is read as a space.
  EXPECT_EQ(info.at("Comment"), "a b");
  EXPECT_EQ(info.count("Name[fr]"), 0u);
  // A single entry file has no resource folder.
  EXPECT_FALSE(entry->resourceURL);

  // Entries other than applications still open, with their Type as the package type; one without
  // Type has no package type.
  EXPECT_EQ(platform.bundleWithPath(tree.root() + "/link.desktop")
                ->infoDictionary->at("CFBundlePackageType"),
            "Link");
  EXPECT_EQ(platform.bundleWithPath(tree.root() + "/untyped.desktop")
                ->infoDictionary->count("CFBundlePackageType"),
            0u);
  // A file that is not an entry, a missing path and an empty path give no bundle.
  EXPECT_FALSE(platform.bundleWithPath(tree.root() + "/notes.txt"));
  EXPECT_FALSE(platform.bundleWithPath(tree.root() + "/missing"));
  EXPECT_FALSE(platform.bundleWithPath(""));

  // A folder ending in .app is a bundle. Its identifier is the name of the .desktop file inside
  // it, minus the suffix, and its resources are the folder itself.
  const auto app = platform.bundleWithURL(URL::fileURLWithPath(tree.root() + "/My App.app"));
  ASSERT_TRUE(app && app->infoDictionary);
  EXPECT_EQ(app->bundleIdentifier, "org.example.My");
  EXPECT_EQ(app->bundlePath, tree.root() + "/My App.app");
  ASSERT_TRUE(app->resourceURL);
  EXPECT_EQ(app->resourceURL->path(), tree.root() + "/My App.app");

  // A .app folder without an entry still opens, but has neither an info dictionary nor an
  // identifier.
  const auto empty = platform.bundleWithPath(tree.root() + "/Empty.app");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->infoDictionary);
  EXPECT_FALSE(empty->bundleIdentifier);
  // Only file URLs open bundles.
  EXPECT_FALSE(platform.bundleWithURL(*URL::parse("https://example.org/My%20App.app")));
}

TEST(FreedesktopTest, FoldersOfTheInstallation) {
  XdgTree tree;
  // The executable's path fixes the installation's folders: from /opt/vrax/bin/vrax, the test
  // expects /opt/vrax/lib/vrax and a main bundle at /opt/vrax/bin.
  Freedesktop platform(XdgDirs::fromEnvironment(), "/opt/vrax/bin/vrax");
  const auto folders = platform.URLsForDirectory(kApplicationDirectory, kAllDomainsMask);
  ASSERT_EQ(folders.size(), 2u);
  // The user's Applications folder comes first, then the installation's lib folder.
  EXPECT_EQ(folders[0].path(), tree.home() + "/Applications");
  EXPECT_EQ(folders[1].path(), "/opt/vrax/lib/vrax");
  // Kinds of folder that the platform does not have give an empty list.
  EXPECT_TRUE(platform.URLsForDirectory(kPreferencePanesDirectory, kAllDomainsMask).empty());
  EXPECT_EQ(platform.mainBundle().bundlePath, "/opt/vrax/bin");
  // The main bundle is the folder holding the executable and has no identifier.
  EXPECT_FALSE(platform.mainBundle().bundleIdentifier);
  EXPECT_FALSE(platform.bundleWithIdentifier("org.vrax.Veltrane"));
}

TEST(FreedesktopTest, FilesExistAndExecute) {
  XdgTree tree;
  tree.program("tool");
  tree.write("plain", "x");
  Freedesktop platform;
  EXPECT_TRUE(platform.fileExistsAtPath(tree.bin() + "/tool"));
  EXPECT_TRUE(platform.isExecutableFileAtPath(tree.bin() + "/tool"));
  EXPECT_TRUE(platform.isExecutableFileAtPath(tree.bin()));  // a folder can be entered
  EXPECT_TRUE(platform.fileExistsAtPath(tree.root() + "/plain"));
  // A file that tree.write made is expected to exist but not be executable.
  EXPECT_FALSE(platform.isExecutableFileAtPath(tree.root() + "/plain"));
  EXPECT_FALSE(platform.fileExistsAtPath(tree.root() + "/missing"));
  // An empty path names no file.
  EXPECT_FALSE(platform.fileExistsAtPath(""));
}

TEST(FreedesktopTest, LaunchingABundleRegistersAndStartsIt) {
  XdgTree tree;
  const std::string bundle = tree.root() + "/Some Place/Quiet.app";
  const std::string marker = tree.root() + "/started";
  tree.write("Some Place/Quiet.app/org.example.Quiet.desktop",
             "[Desktop Entry]\nType=Application\nName=Quiet\nNoDisplay=true\nExec=Quiet %u\n");
  // The script only creates the marker file, which shows that the program really ran.
  tree.write("Some Place/Quiet.app/Quiet", "#!/bin/sh\n: > '" + marker + "'\n");
  ::chmod((bundle + "/Quiet").c_str(), 0755);
  Freedesktop platform;
  // The bundle lies outside every applications folder, so before launch its ID finds nothing.
  EXPECT_FALSE(platform.LSCopyApplicationURLsForBundleIdentifier("org.example.Quiet"));
  Status error;
  // After launching, the ID must resolve to an entry in the user's applications folder, as checked
  // below.
  const auto running = platform.launchApplicationAtURL(URL::fileURLWithPath(bundle),
                                                       kLaunchWithoutAddingToRecents, &error);
  ASSERT_TRUE(running) << error.toString();
  EXPECT_NE(running->processIdentifier, -1);
  const auto urls = platform.LSCopyApplicationURLsForBundleIdentifier("org.example.Quiet");
  ASSERT_TRUE(urls);
  EXPECT_EQ(urls->front().path(), tree.dataHome() + "/applications/org.example.Quiet.desktop");
  // Waits up to 1000 times 10 ms, ten seconds, for the script to create the marker.
  for (int i = 0; i < 1000 && !fs::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(marker));

  // A non-file URL is refused, and the error is filled in.
  EXPECT_FALSE(
      platform.launchApplicationAtURL(*URL::parse("https://example.org/x.app"), 0, &error));
  EXPECT_FALSE(error.ok());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The lists in the order of the mime-apps standard: the user's config folder, the system
// config folders, the user's applications folder, the system applications folders; each
// place's desktop-specific list before its mimeapps.list.
TEST(FreedesktopTest, ListsTakePrecedenceInTheStandardOrder) {
  static const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> lists;  // file -> default named
    // The entry expected to win.
    const char* preferred;
  } cases[] = {
      {"config dirs before the user's applications folder",
       {{"etc/mimeapps.list", "b"}, {"data/applications/mimeapps.list", "c"}},
       "b"},
      {"user's config before config dirs",
       {{"config/mimeapps.list", "a"}, {"etc/mimeapps.list", "b"}},
       "a"},
      {"user's applications folder before the system's",
       {{"data/applications/mimeapps.list", "c"}, {"system/applications/mimeapps.list", "d"}},
       "c"},
      {"desktop list before the plain one in the same folder",
       {{"etc/mimeapps.list", "a"}, {"etc/xfce-mimeapps.list", "b"}},
       "b"},
      {"a later folder's desktop list after an earlier plain one",
       {{"etc/mimeapps.list", "a"}, {"data/applications/xfce-mimeapps.list", "b"}},
       "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdgTree tree;
    // With XFCE as the desktop, the desktop-specific list is xfce-mimeapps.list.
    tree.setEnv("XDG_CURRENT_DESKTOP", "XFCE");
    tree.program("prog");
    // Four entries declare the same type, so only the lists decide which one wins.
    for (const char* id : {"a", "b", "c", "d"}) tree.application(id, "prog", "text/x-rank;");
    for (const auto& [file, id] : c.lists) {
      tree.write(file, "[Default Applications]\ntext/x-rank=" + id + ".desktop;\n");
    }
    // A fresh reader for each case reads only that case's lists.
    EXPECT_EQ(Freedesktop().LSCopyDefaultRoleHandlerForContentType("text/x-rank", kLSRolesAll),
              c.preferred);
  }
}

// Looking up one application, listing them all, then looking it up again: the entry the
// first lookup read stays valid through the listing (run under the sanitizers).
TEST(FreedesktopTest, EntriesStayValidAcrossAListingOfEveryApplication) {
  XdgTree tree;
  tree.program("prog");
  tree.application("one", "prog", "text/plain;");
  tree.application("two", "prog", "text/plain;");
  Freedesktop platform;
  const auto first = platform.absolutePathForAppBundleWithIdentifier("one");
  ASSERT_TRUE(first);
  std::optional<std::vector<URL>> all;
  ASSERT_TRUE(platform.LSCopyAllApplicationURLs(all).ok());
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 2u);
  // The second lookup must give the same path as the first.
  EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("one"), first);
  EXPECT_EQ(platform.URLForApplicationWithBundleIdentifier("two"),
            URL::fileURLWithPath(tree.dataDirs() + "/applications/two.desktop"));
  // Associations still resolve after the listing.
  EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType("text/plain", kLSRolesAll), "one");
}

// A system with hundreds of data folders, read by a process that may open few files at
// once: the folders are not all kept open, and every entry is still found, looked up
// by its ID or listed, in either order.
TEST(FreedesktopTest, ManyFoldersAreReadWithFewFileDescriptors) {
  XdgTree tree;
  tree.program("editor");
  // 150 folders, each with one entry appN, far more than the 64 descriptors allowed below.
  constexpr int kFolders = 150;
  std::string dirs;
  for (int i = 0; i < kFolders; ++i) {
    const std::string dir = tree.root() + "/many/d" + std::to_string(i);
    tree.write("many/d" + std::to_string(i) + "/applications/app" + std::to_string(i) + ".desktop",
               kEntry);
    // XDG_DATA_DIRS lists d0 first and d149 last, separated by colons.
    dirs += (i == 0 ? "" : ":") + dir;
  }
  tree.setEnv("XDG_DATA_DIRS", dirs);
  const std::string last = tree.root() + "/many/d" + std::to_string(kFolders - 1) +
                           "/applications/app" + std::to_string(kFolders - 1) + ".desktop";
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // The destructor puts back the original limit when the test returns, whether it passes or an
  // ASSERT ends it early.
  const struct Restore {
    struct rlimit limit;
    ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
  } restore{before};
  struct rlimit lowered = before;
  // Lowers only the soft limit, and never raises it above what it was.
  lowered.rlim_cur = std::min<rlim_t>(before.rlim_cur, 64);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  for (const bool listFirst : {false, true}) {
    Freedesktop platform;
    std::optional<std::vector<URL>> all;
    if (listFirst) {
      ASSERT_TRUE(platform.LSCopyAllApplicationURLs(all).ok());
    }
    // The entry in the last folder, then the one in the first.
    EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("app" + std::to_string(kFolders - 1)),
              last)
        << listFirst;
    EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier("app0"),
              tree.root() + "/many/d0/applications/app0.desktop")
        << listFirst;
    if (!listFirst) {
      ASSERT_TRUE(platform.LSCopyAllApplicationURLs(all).ok());
    }
    ASSERT_TRUE(all);
    // Every folder's entry is listed, one per ID.
    EXPECT_EQ(all->size(), static_cast<std::size_t>(kFolders)) << listFirst;
  }
}

// A change is read back through a fresh reader; one that does not take effect is
// reported with its reason and leaves the user's lists byte for byte as they were.
TEST(FreedesktopTest, AChangeThatDoesNotTakeEffectIsUndone) {
  static const struct {
    const char* name;
    const char* id;
  } cases[] = {
      {"no such entry", "absent"},
      {"hidden entry", "hidden"},
      {"entry whose program is missing", "broken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XdgTree tree;
    // With XFCE as the desktop, xfce-mimeapps.list counts too, so the test checks that it is left
    // untouched.
    tree.setEnv("XDG_CURRENT_DESKTOP", "XFCE");
    tree.program("prog");
    // good is the current default. hidden is Hidden, broken names a missing program, and absent
    // has no entry at all.
    tree.application("good", "prog", "text/plain;");
    tree.application("hidden", "prog", "text/plain;", "Hidden=true\n");
    tree.application("broken", "no-such-program", "text/plain;");
    // The comment line means the check is byte for byte, not just the same associations.
    const std::string list = "# mine\n[Default Applications]\ntext/plain=good.desktop;\n";
    const std::string desktopList = "[Default Applications]\ntext/plain=good.desktop;\n";
    tree.write("config/mimeapps.list", list);
    tree.write("config/xfce-mimeapps.list", desktopList);
    Freedesktop platform;
    const Status status =
        platform.LSSetDefaultRoleHandlerForContentType("text/plain", kLSRolesAll, c.id);
    EXPECT_FALSE(status.ok());
    // The failure must come from reading the default back, not from a check made before writing.
    EXPECT_NE(status.toString().find("read back a different default"), std::string::npos)
        << status.toString();
    // The file must still exist, with exactly its old bytes.
    EXPECT_EQ(readSmallFile(tree.configHome() + "/mimeapps.list", 1 << 20), list);
    EXPECT_EQ(readSmallFile(tree.configHome() + "/xfce-mimeapps.list", 1 << 20), desktopList);
    // The same reader still answers with the old default.
    EXPECT_EQ(platform.LSCopyDefaultRoleHandlerForContentType("text/plain", kLSRolesAll), "good");
  }
  // Without a list before, none is left behind.
  XdgTree tree;
  Freedesktop platform;
  EXPECT_FALSE(platform.LSSetDefaultHandlerForURLScheme("web", "absent").ok());
  EXPECT_FALSE(fs::exists(tree.configHome() + "/mimeapps.list"));
}

// A desktop file ID may itself end in ".desktop"; one suffix is dropped for its bundle
// identifier, and the identifier, with or without that suffix, finds it again.
TEST(FreedesktopTest, IdsEndingInDotDesktopRoundTrip) {
  XdgTree tree;
  tree.program("prog");
  // The file written is org.example.desktop.desktop.
  tree.application("org.example.desktop", "prog", "x-scheme-handler/tg;");
  tree.application("plain", "prog", "x-scheme-handler/tg;");
  const std::string path = tree.dataDirs() + "/applications/org.example.desktop.desktop";
  Freedesktop platform;
  for (const char* given : {"org.example.desktop", "org.example.desktop.desktop"}) {
    SCOPED_TRACE(given);
    EXPECT_EQ(platform.absolutePathForAppBundleWithIdentifier(given), path);
    // Either spelling sets the default, stored under the ID with one suffix dropped.
    const Status status = platform.LSSetDefaultHandlerForURLScheme("tg", given);
    ASSERT_TRUE(status.ok()) << status.toString();
    EXPECT_EQ(Freedesktop().LSCopyDefaultHandlerForURLScheme("tg"), "org.example.desktop");
    // Resets the default to plain, so that the next spelling makes a real change.
    ASSERT_TRUE(platform.LSSetDefaultHandlerForURLScheme("tg", "plain").ok());
  }
  const auto bundle = platform.bundleWithPath(path);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundleIdentifier, "org.example.desktop");
  // plain, the default left by the loop, leads the list.
  EXPECT_EQ(platform.LSCopyAllHandlersForURLScheme("tg"),
            (std::vector<std::string>{"plain", "org.example.desktop"}));
}

// A path to an entry names the same application however it is spelled: "..", "//",
// "." and a symlinked folder are resolved, and so is a symlinked applications folder.
TEST(FreedesktopTest, EntryPathsAreResolvedBeforeTheirIdIsDerived) {
  XdgTree tree;
  tree.program("prog");
  // Empty type lists, since only the paths matter here.
  tree.application("tool", "prog", "", "", "system/applications/tool.desktop");
  tree.application("vendor-tool", "prog", "", "", "system/applications/vendor/tool.desktop");
  // link points at the vendor folder, so link/tool.desktop is vendor/tool.desktop.
  fs::create_directory_symlink(tree.dataDirs() + "/applications/vendor", tree.root() + "/link");
  const std::string apps = tree.dataDirs() + "/applications";
  static const struct {
    std::string path;
    const char* id;
  } cases[] = {
      {apps + "/vendor/tool.desktop", "vendor-tool"},
      {apps + "/vendor/../vendor/tool.desktop", "vendor-tool"},
      {apps + "//vendor/tool.desktop", "vendor-tool"},
      {apps + "/vendor/./tool.desktop", "vendor-tool"},
      {apps + "/vendor/../tool.desktop", "tool"},
      {tree.root() + "/link/tool.desktop", "vendor-tool"},
  };
  Freedesktop platform;
  for (const auto& c : cases) {
    const auto bundle = platform.bundleWithPath(c.path);
    ASSERT_TRUE(bundle) << c.path;
    // vendor/../tool.desktop reaches the top-level tool.desktop and so gives tool, not
    // vendor-tool.
    EXPECT_EQ(bundle->bundleIdentifier, c.id) << c.path;
  }
  // The data folder itself reached through a symlink.
  fs::create_directory_symlink(tree.dataDirs(), tree.root() + "/shared");
  // XDG_DATA_DIRS now names only the symlink, while the path asked for uses the real folder; both
  // must give the same ID.
  tree.setEnv("XDG_DATA_DIRS", tree.root() + "/shared");
  const auto bundle = Freedesktop().bundleWithPath(apps + "/vendor/tool.desktop");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundleIdentifier, "vendor-tool");
}

}  // namespace
}  // namespace platform
