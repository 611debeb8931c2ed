// End-to-end runs of the vrax program in a temporary XDG tree built from real desktop
// entries (with stub programs on PATH for the programs they run) and the system's shared
// MIME-info database: standard output, standard error and exit status compared byte for
// byte, and every change read back by `gio mime` and `xdg-mime query default`.
//
// The program runs as installed: a copy at <prefix>/bin/vrax, with the placeholder bundle
// at <prefix>/lib/vrax/Quietling.app where the installed tool looks for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ExpectedTexts.h"
#include "Files.h"
#include "RunProcess.h"
#include "XdgTree.h"
#include "vrax/Identifiers.h"

namespace vrax::testing {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// status holds the exit status, or 128 plus the signal number when the process was killed, as a
// shell reports it.
struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

// The shared temporary XDG tree with the fixture's applications installed system-wide
// (and stub programs for the programs they run), and the tool installed under a prefix
// of its own.
class ToolTree {
 public:
  // The steps run in order. The fixture entries are copied first. Stub programs are then made on
  // the tree's PATH, so the entries' programs exist. Next, update-desktop-database writes the MIME
  // cache for the copied entries. Last, the tool is copied under a prefix of its own.
  explicit ToolTree(bool withPlaceholder = true) {
    fs::create_directories(root() / "prefix/bin");
    fs::copy(VRAX_FIXTURES_DIR "/applications", applications(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    prepare({"/bin/sh", VRAX_FIXTURES_DIR "/make-stubs.sh", applications().string(), tree_.bin()});
    prepare({"update-desktop-database", applications().string()});
    fs::copy_file(VRAX_PROGRAM, program());
    // The copy gets read, write and execute for its owner and execute for everyone else, so it can
    // be run.
    fs::permissions(program(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // With withPlaceholder false, or with no built bundle, no lib/vrax folder is made. Tests that
    // need the bundle check VRAX_PLACEHOLDER_BUNDLE themselves.
    if (withPlaceholder && fs::exists(VRAX_PLACEHOLDER_BUNDLE)) {
      fs::create_directories(root() / "prefix/lib/vrax");
      fs::copy(VRAX_PLACEHOLDER_BUNDLE, root() / "prefix/lib/vrax/Quietling.app",
               fs::copy_options::recursive);
    }
  }

  fs::path root() const { return tree_.root(); }
  fs::path applications() const { return tree_.systemApplications(); }
  fs::path program() const { return root() / "prefix/bin/vrax"; }
  fs::path userList() const { return tree_.userList(); }
  // The path the tool prints for an installed application of the fixture.
  std::string entry(const std::string& id) const {
    // Only system-wide entries are built this way. Entries the tests write to the user's data
    // folder are joined by hand to root()/data/applications.
    return (applications() / (id + ".desktop")).string();
  }

  void setEnv(const std::string& name, const std::string& value) { tree_.setEnv(name, value); }

  // Runs a program (a bare name is looked up in the tree's PATH) in the tree's
  // environment. Standard output goes to outPath when given.
  Output run(const std::vector<std::string>& arguments,
             const std::optional<fs::path>& outPath = std::nullopt) const {
    // The temporary folder is removed when run returns, so the captured text must be read out
    // before then.
    const testsupport::TempDir outputs("vrax-e2e-run");
    const testsupport::ProcessResult result = testsupport::runProcess(
        arguments, tree_.environment(),
        {outPath.value_or(outputs.path() + "/out").string(), outputs.path() + "/err", !outPath});
    // A process killed by a signal reports 128 plus the signal number, so it never looks like a
    // normal exit status.
    return Output{result.signal != 0 ? 128 + result.signal : result.exitStatus, result.out,
                  result.err};
  }

  Output vrax(std::vector<std::string> arguments) const {
    // The installed copy is put in front, so the tool sees its own folder as <prefix>/bin.
    arguments.insert(arguments.begin(), program().string());
    return run(arguments);
  }

  std::string gioDefault(const std::string& type) const { return tree_.gioDefault(type); }
  std::string xdgMimeDefault(const std::string& type) const { return tree_.xdgMimeDefault(type); }

 private:
  // A failing preparation step is recorded with EXPECT and the constructor carries on. The step's
  // standard error is shown to explain the later failures.
  void prepare(const std::vector<std::string>& argv) const {
    const testsupport::ProcessResult result = tree_.run(argv);
    EXPECT_EQ(result.exitStatus, 0) << argv.at(0) << ": " << result.err;
  }

  testsupport::XdgTree tree_;
};

// Expected start of standard output for every successful setHandler; the new default's desktop
// file ID and a newline follow it.
const std::string kSuccess = "Veltrane SUCCESS: Default handler has succesfully changed to ";
// Expected start of the message for a failed lookup. It is followed by the value given with --URL,
// or by "<subtype>" when a built-in flag was used.
const std::string kNothing =
    "Veltrane ERROR: An incompatible combination was used, or no application is registered to "
    "handle ";

// --- the command line ------------------------------------------------------------------------

struct LineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status;
};

std::vector<LineCase> commandLineCases() {
  // Padding ends each option name at column 40. "<type>:" is 7 characters plus 33 spaces,
  // "<application>:" is 14 plus 26, 33 spaces plus "--bogus" is 40, and 35 plus "--all" is 40.
  // With no command, help is printed but the status is 1. A command's own help wins over any
  // misuse next to it.
  const std::string spaces33(33, ' ');
  return {
      {"Nothing", {}, helpListing(true), "", 1},
      {"Help", {"help"}, helpListing(true), "", 0},
      {"HelpWithWords", {"help", "getApps"}, helpListing(true), "", 0},
      {"HelpAlias", {"-h"}, helpListing(true), "", 0},
      {"Version", {"version"}, "Version: 1.0\n", "", 0},
      {"VersionAlias", {"-v"}, "Version: 1.0\n", "", 0},
      {"UnknownCommand", {"foo"}, helpListing(false), "Command \"foo\" not found\n\n", 1},
      {"VersionWithWord",
       {"version", "x"},
       "",
       "Expected no arguments, got 1.\nUsage: vrax version\n",
       1},
      {"ListingWithWords",
       {"getApps", "a", "b"},
       "",
       "Expected no arguments, got 2.\nUsage: vrax getApps\n",
       1},
      {"GetHandlerHelp", {"getHandler", "-h"}, getHandlerUsage() + "\n", "", 0},
      {"GetHandlerHelpBesideMisuse",
       {"getHandler", "--bogus", "--help"},
       getHandlerUsage() + "\n",
       "",
       0},
      {"SetHandlerHelp", {"setHandler", "--help"}, setHandlerUsage() + "\n", "", 0},
      {"GetHandlerWithoutType",
       {"getHandler"},
       "",
       getHandlerUsage() + "\nMissing options:\n<type>:" + spaces33 + kTypeNames + "\n\n",
       1},
      {"GetHandlerAllAlone",
       {"getHandler", "--all"},
       "",
       getHandlerUsage() + "\nMissing options:\n<type>:" + spaces33 + kTypeNames + "\n\n",
       1},
      {"GetHandlerTwoTypes",
       {"getHandler", "--UTI", "text/plain", "--internet"},
       "",
       getHandlerUsage() + "\nConflicting options:\n<type>:" + spaces33 + "--UTI, --internet\n\n",
       1},
      {"GetHandlerKeyWithoutValue",
       {"getHandler", "--URL"},
       "",
       getHandlerUsage() + "\nRequired values for options but given none:\n\t--URL\n\n",
       1},
      {"GetHandlerUnknownOption",
       {"getHandler", "--web", "--bogus"},
       "",
       getHandlerUsage() + "\nUnrecognized options:\n" + spaces33 + "--bogus\n\n",
       1},
      // Combined flags split by user-perceived character, not by byte.
      {"CombinedFlagOfAnAccentedLetter",
       {"getHandler", "--mail", "-\xC3\xA9"},
       "",
       getHandlerUsage() + "\nUnrecognized options:\n" + std::string(38, ' ') + "-\xC3\xA9\n\n",
       1},
      {"CombinedFlagsWithACombiningAccent",
       {"getHandler", "--mail", "-e\xCC\x81x"},
       "",
       getHandlerUsage() + "\nUnrecognized options:\n" + std::string(38, ' ') + "-e\xCC\x81\n" +
           std::string(38, ' ') + "-x\n\n",
       1},
      {"CombinedFlagsOfBytesThatAreNotUTF8",
       {"getHandler", "--mail", "-\xFF\xFE"},
       "",
       getHandlerUsage() + "\nUnrecognized options:\n" + std::string(38, ' ') + "-\xFF\n" +
           std::string(38, ' ') + "-\xFE\n\n",
       1},
      {"SetHandlerWithoutApplication",
       {"setHandler", "--web"},
       "",
       setHandlerUsage() + "\nMissing options:\n<application>:" + std::string(26, ' ') +
           "--app, --application\n\n",
       1},
      {"SetHandlerWithoutAnything",
       {"setHandler"},
       "",
       setHandlerUsage() + "\nMissing options:\n<application>:" + std::string(26, ' ') +
           "--app, --application\n<type>:" + spaces33 + kTypeNames + "\n\n",
       1},
      {"SetHandlerWithAll",
       {"setHandler", "--web", "--app", "org.kde.falkon", "--all"},
       "",
       setHandlerUsage() + "\nUnrecognized options:\n" + std::string(35, ' ') + "--all\n\n",
       1},
      {"SetHandlerTwoApplications",
       {"setHandler", "--web", "--app", "a", "--application", "b"},
       "",
       setHandlerUsage() + "\nConflicting options:\n<application>:" + std::string(26, ' ') +
           "--app, --application\n\n",
       1},
  };
}

// The cases share one tree built once for the whole suite. This is sound only because no case
// changes anything, which each run checks through the user's list.
class CommandLineTest : public ::testing::TestWithParam<LineCase> {
 protected:
  // The tree is held by raw pointer because it must outlive every parameterised test.
  // TearDownTestSuite deletes it and resets the pointer.
  static void SetUpTestSuite() { tree_ = new ToolTree(); }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  static ToolTree* tree_;
};
ToolTree* CommandLineTest::tree_ = nullptr;

TEST_P(CommandLineTest, PrintsExactlyAndEndsWithItsStatus) {
  const auto& c = GetParam();
  Output result = tree_->vrax(c.arguments);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
  // The user's list must not even be created; any write would bring the file into being.
  EXPECT_FALSE(fs::exists(tree_->userList())) << "nothing may change";
}

// Each case's name becomes its test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, ::testing::ValuesIn(commandLineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- getHandler ------------------------------------------------------------------------------

class EndToEndTest : public ::testing::Test {
 protected:
  // A fixture member is built for every test, so each EndToEndTest starts with a fresh tree and
  // its own user list.
  ToolTree tree;
};

TEST_F(EndToEndTest, BuiltInSchemesReportWhatGioReports) {
  // Several flags map to the same scheme. Every alias must report exactly what gio reports for
  // that scheme.
  const std::map<std::string, std::string> flags{
      {"--internet", "http"}, {"--web", "http"}, {"--browser", "http"}, {"--mail", "mailto"},
      {"--email", "mailto"},  {"--ftp", "ftp"},  {"--rss", "rss"},      {"--news", "news"}};
  int found = 0;
  for (const auto& [flag, scheme] : flags) {
    // gio answers with a desktop file ID. The tool prints the entry's full path, so the expected
    // line joins the ID to the system applications folder.
    std::string gio = tree.gioDefault("x-scheme-handler/" + scheme);
    Output result = tree.vrax({"getHandler", flag});
    // When gio knows no default, the tool fails with status 1 and the message names "<subtype>",
    // not the scheme.
    if (gio.empty()) {
      EXPECT_EQ(result.out, "") << flag;
      EXPECT_EQ(result.err, kNothing + "<subtype>\n") << flag;
      EXPECT_EQ(result.status, 1) << flag;
    } else {
      ++found;
      EXPECT_EQ(result.out, (tree.applications() / gio).string() + "\n") << flag;
      EXPECT_EQ(result.err, "") << flag;
      EXPECT_EQ(result.status, 0) << flag;
    }
  }
  // Requiring at least four found defaults stops the loop from passing with every lookup empty.
  EXPECT_GE(found, 4) << "the fixture has browsers, mail and news clients";
}

TEST_F(EndToEndTest, SchemesAndTypesByValue) {
  const std::string http = tree.gioDefault("x-scheme-handler/http");
  ASSERT_NE(http, "");
  EXPECT_EQ(tree.vrax({"getHandler", "--URL", "http"}).out,
            (tree.applications() / http).string() + "\n");
  // --all lists every application declaring the scheme, one path per line. Only two known browsers
  // are looked for, in any order.
  Output all = tree.vrax({"getHandler", "--URL", "http", "--all"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find(tree.entry("org.gnome.Epiphany") + "\n"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find(tree.entry("org.kde.falkon") + "\n"), std::string::npos) << all.out;

  // A role is accepted and, for a type, the answer is still gio's default.
  Output text = tree.vrax({"getHandler", "--UTI", "text/plain", "--role", "Viewer"});
  EXPECT_EQ(text.out, (tree.applications() / tree.gioDefault("text/plain")).string() + "\n");

  Output nobody = tree.vrax({"getHandler", "--URL", "Web+Nobody"});
  EXPECT_EQ(nobody.out, "");
  EXPECT_EQ(nobody.err, kNothing + "Web+Nobody\n");
  EXPECT_EQ(nobody.status, 1);

  Output mailAll = tree.vrax({"getHandler", "--mail", "--all"});
  // A built-in flag with --all fails with the "<subtype>" message and status 1.
  EXPECT_EQ(mailAll.err, kNothing + "<subtype>\n");
  EXPECT_EQ(mailAll.status, 1);
}

// --- setHandler ------------------------------------------------------------------------------

struct ChangeCase {
  std::vector<std::string> arguments;  // after "setHandler"
  std::string type;                    // the MIME type that changes
  std::string id;                      // the new default's desktop file ID, no suffix
  std::vector<std::string> readBack;   // getHandler arguments that read it back
};

TEST_F(EndToEndTest, ChangesAreReadBackByEveryClient) {
  const std::string gedit = tree.entry("org.gnome.gedit");
  const std::string evince = tree.entry("org.gnome.Evince");
  // An application is named by display name, by desktop file ID in any case with or without its
  // suffix, by path, or by file URL. Each case gives the bare ID it must resolve to. The image
  // case sets with role viewer and reads back with role editor, so a role keeps no separate
  // default.
  const ChangeCase cases[] = {
      {{"--web", "--app", "Falkon"}, "x-scheme-handler/http", "org.kde.falkon", {"--internet"}},
      {{"--browser", "--app", "org.gnome.Epiphany"},
       "x-scheme-handler/http",
       "org.gnome.Epiphany",
       {"--web"}},
      {{"--email", "--app", "claws-mail"}, "x-scheme-handler/mailto", "claws-mail", {"--mail"}},
      {{"--ftp", "--app", "FileZilla"}, "x-scheme-handler/ftp", "filezilla", {"--ftp"}},
      {{"--rss", "--app", "net.sourceforge.liferea"},
       "x-scheme-handler/rss",
       "net.sourceforge.liferea",
       {"--rss"}},
      {{"--news", "--app", "pan"}, "x-scheme-handler/news", "org.gnome.pan", {"--news"}},
      {{"--URL", "web+vrax", "--app", "org.kde.falkon"},
       "x-scheme-handler/web+vrax",
       "org.kde.falkon",
       {"--URL", "web+vrax"}},
      {{"--UTI", "text/plain", "--app", gedit},
       "text/plain",
       "org.gnome.gedit",
       {"--UTI", "text/plain"}},
      {{"--UTI", "image/png", "--role", "viewer", "--application", "org.gnome.eog"},
       "image/png",
       "org.gnome.eog",
       {"--UTI", "image/png", "--role", "editor"}},
      {{"--UTI", "application/pdf", "--app", "file://" + evince},
       "application/pdf",
       "org.gnome.Evince",
       {"--UTI", "application/pdf"}},
      // Names shared with helper entries mean the application itself.
      {{"--UTI", "application/pdf", "--app", "Okular"},
       "application/pdf",
       "org.kde.okular",
       {"--UTI", "application/pdf"}},
      {{"--UTI", "inode/directory", "--app", "Thunar"},
       "inode/directory",
       "thunar",
       {"--UTI", "inode/directory"}},
      {{"--mail", "--app", "balsa"}, "x-scheme-handler/mailto", "org.desktop.Balsa", {"--mail"}},
      // An ID with its suffix, in any case, is reported as the bare ID.
      {{"--web", "--app", "org.kde.falkon.desktop"},
       "x-scheme-handler/http",
       "org.kde.falkon",
       {"--web"}},
      {{"--web", "--app", "ORG.GNOME.EPIPHANY.DESKTOP"},
       "x-scheme-handler/http",
       "org.gnome.Epiphany",
       {"--web"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"setHandler"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Output result = tree.vrax(arguments);
    // A failure is labelled by the case's last argument, which is the application as it was given.
    EXPECT_EQ(result.out, kSuccess + c.id + "\n") << c.arguments.back();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Both gio and xdg-mime must see the new default, since each reads the lists with its own
    // code.
    EXPECT_EQ(tree.gioDefault(c.type), c.id + ".desktop") << c.type;
    EXPECT_EQ(tree.xdgMimeDefault(c.type), c.id + ".desktop") << c.type;
    std::vector<std::string> read{"getHandler"};
    read.insert(read.end(), c.readBack.begin(), c.readBack.end());
    // Reading back goes through the flag or value in readBack, often another alias than the one
    // that set it.
    EXPECT_EQ(tree.vrax(read).out, tree.entry(c.id) + "\n") << c.type;
  }
}

TEST_F(EndToEndTest, AnIdentifierMayEndInDesktop) {
  // The bundle identifier of org.telegram.desktop.desktop is org.telegram.desktop.
  writeFile(tree.root() / "bin/telegram-desktop", "#!/bin/sh\n");
  fs::permissions(tree.root() / "bin/telegram-desktop", fs::perms::owner_all);
  // The entry is written to the user's data folder, outside the fixture's system folder.
  const fs::path entry = tree.root() / "data/applications/org.telegram.desktop.desktop";
  writeFile(entry,
            "[Desktop Entry]\nType=Application\nName=Telegram Desktop\n"
            "Exec=telegram-desktop -- %u\nMimeType=x-scheme-handler/tg;\n");
  // The five spellings are the ID, the ID with its suffix, the Name, the program name and the
  // path. Each must give org.telegram.desktop, with only the final ".desktop" of the file name
  // removed.
  for (const char* application : {"org.telegram.desktop", "org.telegram.desktop.desktop",
                                  "Telegram Desktop", "telegram-desktop", entry.c_str()}) {
    Output result = tree.vrax({"setHandler", "--URL", "tg", "--app", application});
    EXPECT_EQ(result.out, kSuccess + "org.telegram.desktop\n") << application;
    EXPECT_EQ(result.err, "") << application;
    EXPECT_EQ(tree.gioDefault("x-scheme-handler/tg"), "org.telegram.desktop.desktop");
    EXPECT_EQ(tree.vrax({"getHandler", "--URL", "tg"}).out, entry.string() + "\n");
  }
}

TEST_F(EndToEndTest, ChangeWinsOverADesktopSpecificList) {
  // With XDG_CURRENT_DESKTOP set to ubuntu:GNOME, gnome-mimeapps.list in the config folder is read
  // before mimeapps.list. Its default is therefore the one in force, as the assertion confirms
  // before any change.
  tree.setEnv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  writeFile((tree.root() / "config/gnome-mimeapps.list").string(),
            "[Default Applications]\nx-scheme-handler/http=org.kde.falkon.desktop;\n");
  ASSERT_EQ(tree.gioDefault("x-scheme-handler/http"), "org.kde.falkon.desktop");
  Output result = tree.vrax({"setHandler", "--web", "--app", "Epiphany"});
  EXPECT_EQ(result.out, kSuccess + "org.gnome.Epiphany\n");
  // After the change, both gio and xdg-mime must report the new browser despite the
  // desktop-specific list.
  EXPECT_EQ(tree.gioDefault("x-scheme-handler/http"), "org.gnome.Epiphany.desktop");
  EXPECT_EQ(tree.xdgMimeDefault("x-scheme-handler/http"), "org.gnome.Epiphany.desktop");
  EXPECT_EQ(tree.vrax({"getHandler", "--web"}).out, tree.entry("org.gnome.Epiphany") + "\n");
}

TEST_F(EndToEndTest, NoneRegistersAndSetsThePlaceholder) {
  // Without the built bundle there is nothing to register, so the test is skipped.
  if (!fs::exists(VRAX_PLACEHOLDER_BUNDLE)) GTEST_SKIP() << "Quietling.app is not built";
  const std::string id = kPlaceholderBundleID;
  Output result = tree.vrax({"setHandler", "--mail", "--app", "None"});
  EXPECT_EQ(result.out, kSuccess + id + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // Registering the placeholder writes an entry named by its bundle identifier into the user's
  // data folder.
  EXPECT_TRUE(fs::exists(tree.root() / "data/applications" / (id + ".desktop")));
  EXPECT_EQ(tree.gioDefault("x-scheme-handler/mailto"), id + ".desktop");
  EXPECT_EQ(tree.xdgMimeDefault("x-scheme-handler/mailto"), id + ".desktop");
  EXPECT_EQ(tree.vrax({"getHandler", "--mail"}).out,
            (tree.root() / "data/applications" / (id + ".desktop")).string() + "\n");
  // Registered now: a second change uses it as it is.
  EXPECT_EQ(tree.vrax({"setHandler", "--UTI", "text/plain", "--app", "None"}).out,
            kSuccess + id + "\n");
  // The second change, for a file type, must reuse the registered entry.
  EXPECT_EQ(tree.gioDefault("text/plain"), id + ".desktop");
}

// Choosing the web browser (http in any spelling) moves https and the pages and
// pseudo-schemes the browser declares along with http, as desktops do; https alone moves
// only https; the placeholder takes http and https.
TEST_F(EndToEndTest, ChoosingTheWebBrowserMovesItsWholeSet) {
  const std::vector<std::string> pages = {"text/html", "application/xhtml+xml"};
  const std::vector<std::string> schemes = {"x-scheme-handler/http", "x-scheme-handler/https"};
  const std::vector<std::string> others = {"x-scheme-handler/about", "x-scheme-handler/unknown"};
  for (const char* option : {"--web", "--browser", "--internet"}) {
    // --browser picks another application than the other two options. Each pass must therefore
    // move the whole set away from the previous pass's browser.
    const std::string app =
        std::string(option) == "--browser" ? "org.gnome.Epiphany" : "org.kde.falkon";
    const Output changed = tree.vrax({"setHandler", option, "--app", app});
    ASSERT_EQ(changed.out, kSuccess + app + "\n") << option << ": " << changed.err;
    // Both http and https follow the chosen browser. The pages are also checked through xdg-mime.
    for (const auto& type : schemes) EXPECT_EQ(tree.gioDefault(type), app + ".desktop") << type;
    for (const auto& type : pages) {
      EXPECT_EQ(tree.gioDefault(type), app + ".desktop") << type;
      EXPECT_EQ(tree.xdgMimeDefault(type), app + ".desktop") << type;
    }
    // https is read back by value, so the move is visible through the tool too.
    EXPECT_EQ(tree.vrax({"getHandler", "--URL", "https"}).out, tree.entry(app) + "\n");
  }
  // Neither browser declares about: or unknown:, so no default is written for them.
  const std::string list = readFile(tree.userList());
  // The list file itself is searched, not gio's answer, so only a default written by the tool
  // counts.
  for (const auto& type : others) EXPECT_EQ(list.find(type), std::string::npos) << list;

  // "HTTP" in capitals is taken as http and moves the whole set back.
  ASSERT_EQ(tree.vrax({"setHandler", "--URL", "HTTP", "--app", "org.gnome.Epiphany"}).out,
            kSuccess + "org.gnome.Epiphany\n");
  for (const auto& type : schemes) EXPECT_EQ(tree.gioDefault(type), "org.gnome.Epiphany.desktop");
  EXPECT_EQ(tree.gioDefault("text/html"), "org.gnome.Epiphany.desktop");

  // https alone: http and the pages stay.
  ASSERT_EQ(tree.vrax({"setHandler", "--URL", "https", "--app", "org.kde.falkon"}).out,
            kSuccess + "org.kde.falkon\n");
  // Only https changed; http and text/html keep the browser set by the capitalised change.
  EXPECT_EQ(tree.gioDefault("x-scheme-handler/https"), "org.kde.falkon.desktop");
  EXPECT_EQ(tree.gioDefault("x-scheme-handler/http"), "org.gnome.Epiphany.desktop");
  EXPECT_EQ(tree.gioDefault("text/html"), "org.gnome.Epiphany.desktop");

  if (fs::exists(VRAX_PLACEHOLDER_BUNDLE)) {
    const std::string id = kPlaceholderBundleID;
    // The placeholder takes only the two schemes; text/html keeps the last browser chosen for the
    // pages.
    ASSERT_EQ(tree.vrax({"setHandler", "--web", "--app", "None"}).out, kSuccess + id + "\n");
    for (const auto& type : schemes) EXPECT_EQ(tree.gioDefault(type), id + ".desktop") << type;
    EXPECT_EQ(tree.gioDefault("text/html"), "org.gnome.Epiphany.desktop");
  }
}

// A browser that declares about: and unknown: takes them too; what it does not declare
// stays with its old default.
TEST_F(EndToEndTest, TheWebBrowserTakesThePseudoSchemesItDeclares) {
  writeFile(tree.root() / "bin/surf", "#!/bin/sh\n");
  fs::permissions(tree.root() / "bin/surf", fs::perms::owner_all);
  // Surf declares about: and unknown:, and declares text/html only as "Text/HTML".
  writeFile(tree.root() / "data/applications/surf.desktop",
            "[Desktop Entry]\nType=Application\nName=Surf\nExec=surf %u\n"
            "MimeType=x-scheme-handler/http;x-scheme-handler/about;x-scheme-handler/unknown;"
            "Text/HTML;\n");
  ASSERT_EQ(tree.vrax({"setHandler", "--web", "--app", "surf"}).out, kSuccess + "surf\n");
  for (const char* type : {"x-scheme-handler/http", "x-scheme-handler/https",
                           "x-scheme-handler/about", "x-scheme-handler/unknown"}) {
    EXPECT_EQ(tree.gioDefault(type), "surf.desktop") << type;
  }
  // It declares text/html only in a spelling opening never looks up: that default stays.
  EXPECT_NE(tree.gioDefault("text/html"), "surf.desktop");
  // No text/html key is written at all, so the earlier default for it survives untouched.
  EXPECT_EQ(readFile(tree.userList()).find("text/html"), std::string::npos);
}

TEST(EndToEndWithoutPlaceholderTest, MissingPlaceholderIsReportedAndNothingChanges) {
  // This tree has no lib/vrax folder, so the placeholder cannot be found anywhere.
  ToolTree tree(/*withPlaceholder=*/false);
  Output result = tree.vrax({"setHandler", "--mail", "--app", "None"});
  // The refusal is printed on standard output and the run still ends with 0, as the status check
  // below shows.
  EXPECT_EQ(result.out, "Veltrane ERROR -10814: No application found for " +
                            std::string(kPlaceholderBundleID) +
                            " (This error occurs when Quietling.app is not found.)\n");
  // The reason names every folder searched: the program's own, ~/Applications and the
  // installation's lib/vrax.
  EXPECT_TRUE(std::regex_match(
      result.err, std::regex("vrax: Quietling\\.app was not found in /.*/bin, /.*/Applications, "
                             "/.*/lib/vrax\n")))
      << result.err;
  EXPECT_EQ(result.status, 0);
  // The user's list is not even created.
  EXPECT_FALSE(fs::exists(tree.userList()));
}

struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;  // after "setHandler"
  std::string out;
  std::string err;
  int status;
};

// Runs each refused change and checks its output, its status and that the user's list is
// still byte for byte `list`.
template <std::size_t N>
void expectRefused(ToolTree& tree, const FailureCase (&cases)[N], const std::string& list) {
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"setHandler"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Output result = tree.vrax(arguments);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    // The list is compared after every case, so a case that touches it is named at once.
    EXPECT_EQ(readFile(tree.userList().string()), list) << c.name;
  }
}

TEST_F(EndToEndTest, FailuresAreReportedAndChangeNothing) {
  // These files sit in the home folder, outside every data folder, so they can be named only by
  // path or URL.
  const std::string home = (tree.root() / "home").string();
  writeFile(home + "/site.desktop",
            "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
  writeFile(home + "/untyped.desktop", "[Desktop Entry]\nName=Untyped\nExec=gedit\n");
  writeFile(home + "/notes.txt", "notes\n");
  // The hand-written comment line makes any rewrite of the list visible, even one that keeps the
  // same default.
  const std::string list =
      "# chosen by hand\n[Default Applications]\nx-scheme-handler/http=org.kde.falkon.desktop;\n";
  writeFile(tree.userList().string(), list);
  // The fixture's entry whose program does not exist in the tree.
  const std::string thunderbird = tree.entry("thunderbird");  // its program is missing

  // Some refusals print their message on standard output and end with 0, while others print on
  // standard error and end with 1; each case fixes which. Schemes holding a newline or a list line
  // are refused as invalid, so nothing like them reaches the list. A reason line starting with
  // "vrax:" follows the message when the tool can say why.
  const FailureCase cases[] = {
      {"InvalidScheme",
       {"--URL", "1abc", "--app", "Falkon"},
       "Veltrane ERROR -30774: 1abc is not a valid URI Scheme.\n",
       "",
       0},
      {"OneLetterScheme",
       {"--URL", "h", "--app", "Falkon"},
       "Veltrane ERROR -30774: h is not a valid URI Scheme.\n",
       "",
       0},
      {"SchemeWithNewline",
       {"--URL", "http\n", "--app", "Falkon"},
       "Veltrane ERROR -30774: http\n is not a valid URI Scheme.\n",
       "",
       0},
      {"SchemeWithInjectedLine",
       {"--URL", "http\nx-scheme-handler/ftp=evil.desktop", "--app", "Falkon"},
       "Veltrane ERROR -30774: http\nx-scheme-handler/ftp=evil.desktop is not a valid URI "
       "Scheme.\n",
       "",
       0},
      {"EmptyScheme",
       {"--URL", "", "--app", "Falkon"},
       "Veltrane ERROR -30774:  is not a valid URI Scheme.\n",
       "",
       0},
      {"TypeWithInjectedLine",
       {"--UTI", "text/plain\n[Default Applications]", "--app", "Falkon"},
       "Veltrane ERROR -10810: An unknown error has occurred.\n",
       "vrax: \"text/plain\\n[Default Applications]\" is not a valid MIME type\n",
       0},
      {"UninstalledApplication",
       {"--web", "--app", thunderbird},
       "Veltrane ERROR -10814: No application found for thunderbird\n",
       "vrax: " + thunderbird +
           ": its program \"/usr/bin/thunderbird\" is missing or not an "
           "executable file\n",
       0},
      {"UninstalledApplicationByName",
       {"--web", "--app", "Thunderbird"},
       "",
       "Veltrane ERROR -10811: Thunderbird is not a valid application.\nvrax: " + thunderbird +
           ": its program \"/usr/bin/thunderbird\" is missing or not an executable file\n",
       1},
      {"UnknownName",
       {"--web", "--app", "No Such Browser"},
       "",
       "Veltrane ERROR -10811: No Such Browser is not a valid application.\n",
       1},
      {"UnknownIdentifier",
       {"--mail", "--app", "org.example.Nothing"},
       "",
       "Veltrane ERROR -10811: org.example.Nothing is not a valid application.\n",
       1},
      {"LowerCaseNone",
       {"--mail", "--app", "none"},
       "",
       "Veltrane ERROR -10811: none is not a valid application.\n",
       1},
      {"MissingPath",
       {"--web", "--app", "/nonexistent/x.desktop"},
       "",
       "Veltrane ERROR -10811: /nonexistent/x.desktop is not a valid application.\n",
       1},
      {"LinkEntry",
       {"--web", "--app", home + "/site.desktop"},
       "",
       "Veltrane ERROR -10811: " + home +
           "/site.desktop is not a valid application.\n"
           "vrax: " +
           home + "/site.desktop: its Type is Link, not Application\n",
       1},
      {"EntryWithoutType",
       {"--URL", "web+x", "--app", home + "/untyped.desktop"},
       "",
       "Veltrane ERROR -67857: " + home +
           "/untyped.desktop is not a valid Package.\n"
           "vrax: " +
           home + "/untyped.desktop: it has no Type key, so it is no application\n",
       1},
      {"PlainFile",
       {"--web", "--app", home + "/notes.txt"},
       "",
       "Veltrane ERROR -10811: " + home +
           "/notes.txt is not a valid application.\n"
           "vrax: " +
           home +
           "/notes.txt: not a desktop entry: it does not start with a [Desktop Entry] group, or "
           "holds a NUL byte or a line that is neither a group header, key=value, a comment nor "
           "blank\n",
       1},
      {"FileURLToNothing",
       {"--UTI", "text/plain", "--app", "file:///nonexistent/x.desktop"},
       "",
       "Veltrane ERROR -10814: No application found for file:///nonexistent/x.desktop\n",
       1},
      {"FileURLToLink",
       {"--web", "--app", "file://" + home + "/site.desktop"},
       "",
       "Veltrane ERROR -10811: file://" + home +
           "/site.desktop is not a valid application.\n"
           "vrax: " +
           home + "/site.desktop: its Type is Link, not Application\n",
       1},
      {"URLWithEmptyPath",
       {"--web", "--app", "mailto:"},
       "",
       "Veltrane ERROR 262: mailto: is not a valid filesystem URL.\n",
       1},
      {"WebURLWithEmptyPath",
       {"--web", "--app", "https://example.org"},
       "",
       "Veltrane ERROR 262: https://example.org is not a valid filesystem URL.\n",
       1},
      {"FileURLWithEmptyPath",
       {"--web", "--app", "file:"},
       "",
       "Veltrane ERROR -10810: An unknown error has occurred.\n",
       1},
      {"WebURL",
       {"--web", "--app", "https://example.org/browser"},
       "",
       "Veltrane ERROR -10811: https://example.org/browser is not a valid application.\n",
       1},
      {"EmptyApplication",
       {"--web", "--app", ""},
       "",
       "Veltrane ERROR -10811:  is not a valid application.\n",
       1},
  };
  expectRefused(tree, cases, list);
  // After every refusal, gio still sees the hand-written default.
  EXPECT_EQ(tree.gioDefault("x-scheme-handler/http"), "org.kde.falkon.desktop");
}

// Entries the desktop would not start are no applications to choose, however they are
// named: one that names no program (but is still listed, as GIO lists it), one another
// folder's entry shadows, one that is hidden. The reason follows the message.
TEST_F(EndToEndTest, EntriesThatWouldNotStartAreRefusedWithTheReason) {
  const fs::path user = tree.root() / "data/applications";
  const std::string silent = (user / "org.example.Silent.desktop").string();
  // The entry has an Exec key only in an action group, so its main group names no program.
  writeFile(silent,
            "[Desktop Entry]\nType=Application\nName=Silent\nMimeType=x-scheme-handler/web+x;\n"
            "[Desktop Action new]\nExec=gedit\n");
  // This entry has no Exec but is D-Bus activatable; choosing it succeeds further down.
  writeFile((user / "org.example.Bus.desktop").string(),
            "[Desktop Entry]\nType=Application\nName=Bus\nDBusActivatable=true\n");
  writeFile((user / "hidden.desktop").string(),
            "[Desktop Entry]\nType=Application\nName=Gone\nExec=gedit\nHidden=true\n");
  // The user's own Falkon comes first; the system's is not the one that would start.
  const std::string falkon = (user / "org.kde.falkon.desktop").string();
  // The user's data folder comes before XDG_DATA_DIRS, so this copy shadows the system entry with
  // the same ID.
  writeFile(falkon, readFile(tree.entry("org.kde.falkon")));
  const std::string cannotStart = "its Exec key is missing or empty, so it cannot be started";
  // A list default is written by hand, so any refused change would show up as a different file.
  const std::string list =
      "[Default Applications]\nx-scheme-handler/web+x=org.kde.falkon.desktop;\n";
  writeFile(tree.userList().string(), list);

  const FailureCase cases[] = {
      {"NoExecById",
       {"--URL", "web+x", "--app", "org.example.Silent"},
       "",
       "Veltrane ERROR -10811: org.example.Silent is not a valid application.\nvrax: " + silent +
           ": " + cannotStart + "\n",
       1},
      {"NoExecByIdWithSuffix",
       {"--URL", "web+x", "--app", "org.example.Silent.desktop"},
       "",
       "Veltrane ERROR -10811: org.example.Silent.desktop is not a valid application.\nvrax: " +
           silent + ": " + cannotStart + "\n",
       1},
      {"NoExecByName",
       {"--URL", "web+x", "--app", "silent"},
       "",
       "Veltrane ERROR -10811: silent is not a valid application.\nvrax: " + silent + ": " +
           cannotStart + "\n",
       1},
      {"NoExecByPath",
       {"--URL", "web+x", "--app", silent},
       "",
       "Veltrane ERROR -10811: " + silent + " is not a valid application.\nvrax: " + silent + ": " +
           cannotStart + "\n",
       1},
      {"NoExecByURL",
       {"--URL", "web+x", "--app", "file://" + silent},
       "",
       "Veltrane ERROR -10811: file://" + silent + " is not a valid application.\nvrax: " + silent +
           ": " + cannotStart + "\n",
       1},
      {"ShadowedPath",
       {"--URL", "web+x", "--app", tree.entry("org.kde.falkon")},
       "",
       "Veltrane ERROR -10811: " + tree.entry("org.kde.falkon") +
           " is not a valid application.\nvrax: " + tree.entry("org.kde.falkon") +
           ": not the entry installed as org.kde.falkon.desktop: " + falkon +
           " comes first in the data folders and would be started instead\n",
       1},
      {"HiddenById",
       {"--URL", "web+x", "--app", "hidden"},
       "",
       "Veltrane ERROR -10811: hidden is not a valid application.\nvrax: " +
           (user / "hidden.desktop").string() +
           ": it is hidden (Hidden=true), which counts as deleted\n",
       1},
  };
  expectRefused(tree, cases, list);
  // Still listed, as GIO lists them; a D-Bus activatable entry can be chosen.
  const std::string apps = tree.vrax({"getApps"}).out;
  EXPECT_NE(apps.find(silent + "\n"), std::string::npos);
  // --all for web+x expects the user's copy and then the entry without Exec; the shadowed system
  // copy is not listed.
  EXPECT_EQ(tree.vrax({"getHandler", "--URL", "web+x", "--all"}).out,
            falkon + "\n" + silent + "\n");
  EXPECT_EQ(tree.vrax({"setHandler", "--URL", "web+x", "--app", "org.example.Bus"}).out,
            kSuccess + "org.example.Bus\n");
  // The user's own Falkon, by path, is the one that starts.
  EXPECT_EQ(tree.vrax({"setHandler", "--URL", "web+x", "--app", falkon}).out,
            kSuccess + "org.kde.falkon\n");
}

// A relative XDG folder is ignored in reading, as the standard says, but other programs
// take it from their working folder: a change is refused rather than made where they do
// not look. Reading keeps working.
TEST(EndToEndRelativeTest, RelativeXdgFoldersRefuseChanges) {
  for (const std::string variable : {"XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) {
    SCOPED_TRACE(variable);
    // The tree is built inside the loop, so each variable is tested on a fresh tree.
    ToolTree tree;
    // XDG_CONFIG_HOME becomes just "cfg". XDG_DATA_DIRS keeps the real absolute folder and adds
    // the relative "share", so reading still finds the fixture's entries.
    const std::string value = variable == "XDG_CONFIG_HOME"
                                  ? std::string("cfg")
                                  : tree.applications().parent_path().string() + ":share";
    tree.setEnv(variable, value);
    // The reason reads "holds" for the list variable XDG_DATA_DIRS and "is" for the single folder
    // XDG_CONFIG_HOME.
    const std::string reason = "vrax: " + variable +
                               (variable == "XDG_DATA_DIRS" ? " holds" : " is") +
                               " a relative path (\"" + value +
                               "\"); other programs would read a different list, so the change "
                               "is not made\n";
    Output result = tree.vrax({"setHandler", "--web", "--app", "org.kde.falkon"});
    EXPECT_EQ(result.out, "Veltrane ERROR -10810: An unknown error has occurred.\n");
    EXPECT_EQ(result.err, reason);
    EXPECT_EQ(result.status, 0);
    // Registering the placeholder writes an entry: refused too.
    result = tree.vrax({"setHandler", "--mail", "--app", "None"});
    EXPECT_EQ(result.err, reason);
    EXPECT_EQ(result.status, 0);
    // No entry is written, and no fallback config folder in home is created either.
    EXPECT_TRUE(fs::is_empty(tree.root() / "data/applications"));
    EXPECT_FALSE(fs::exists(tree.userList()));
    EXPECT_FALSE(fs::exists(tree.root() / "home/.config"));
    // Reading through the same environment still answers.
    result = tree.vrax({"getHandler", "--UTI", "text/plain"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out, "");
  }
}

TEST_F(EndToEndTest, OutputThatCannotBeWrittenFailsTheRun) {
  // The tool's own commands and the framework's (help, version, a command's usage).
  const std::vector<std::vector<std::string>> commands = {
      {"getApps"}, {"getSchemes"}, {"getUTIs"}, {"getHandler", "--web"},
      {"version"}, {"help"},       {"-v"},      {"getHandler", "-h"},
  };
  for (const auto& command : commands) {
    std::vector<std::string> arguments{tree.program().string()};
    arguments.insert(arguments.end(), command.begin(), command.end());
    // Every write to /dev/full fails with ENOSPC. Standard output is sent there and not read back.
    Output result = tree.run(arguments, fs::path("/dev/full"));
    EXPECT_EQ(result.err, "An error occurred: standard output: No space left on device\n")
        << command.front();
    EXPECT_EQ(result.status, 1) << command.front();
  }
  Output change = tree.run({tree.program().string(), "setHandler", "--web", "--app", "Falkon"},
                           fs::path("/dev/full"));
  // A change whose success message cannot be written also fails the run with 1.
  EXPECT_EQ(change.status, 1);
  EXPECT_EQ(change.err, "An error occurred: standard output: No space left on device\n");
}

// --- the listings ----------------------------------------------------------------------------

std::vector<std::string> lines(const std::string& text) {
  // getline drops each newline, so "a\n\n" gives the two lines "a" and "".
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Splits "key\t\t\t\tvalue"; none when the line has another shape.
std::optional<std::pair<std::string, std::string>> splitPair(const std::string& line) {
  // The first run of four tabs splits the line. "http\t\t\t\t/x.desktop" gives ("http",
  // "/x.desktop"). A line starting with the separator, one with an empty value, or one whose value
  // holds a tab (five tabs, say) gives none.
  auto tabs = line.find("\t\t\t\t");
  if (tabs == std::string::npos || tabs == 0) return std::nullopt;
  std::string value = line.substr(tabs + 4);
  if (value.empty() || value.find('\t') != std::string::npos) return std::nullopt;
  return std::pair{line.substr(0, tabs), value};
}

TEST_F(EndToEndTest, GetAppsListsInstalledEntriesOnly) {
  Output result = tree.vrax({"getApps"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // This guarantees a non-empty listing whose last line is a desktop entry path.
  ASSERT_TRUE(result.out.ends_with(".desktop\n"));
  auto paths = lines(result.out);
  EXPECT_NE(std::find(paths.begin(), paths.end(), tree.entry("org.kde.falkon")), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), tree.entry("org.gnome.gedit")), paths.end());
  // Its program is not on PATH, so it is not installed.
  EXPECT_EQ(std::find(paths.begin(), paths.end(), tree.entry("thunderbird")), paths.end());
  // Every listed path must exist as a file.
  for (const auto& path : paths) EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(EndToEndTest, FoldersAndEntriesDatedAfter2038AreRead) {
  // Such a time does not fit 32 bits: a 32-bit build without 64-bit times (which come
  // only with 64-bit file offsets and inode numbers) fails to stat the folder and its
  // entries with EOVERFLOW, as it does on a file system with 64-bit inode numbers, and
  // finds no application there.
  static_assert(sizeof(time_t) == 8 && sizeof(off_t) == 8 && sizeof(ino_t) == 8,
                "built without 64-bit times, file offsets and inode numbers");
  const Output apps = tree.vrax({"getApps"});
  ASSERT_EQ(apps.status, 0);
  // A listing of only a newline holds no path, and the equality after the date change would then
  // prove nothing.
  ASSERT_NE(apps.out, "\n");
  const Output handler = tree.vrax({"getHandler", "--internet"});
  ASSERT_EQ(handler.status, 0);
  // The same far-future time is used for both access and modification.
  const timespec year2100[2] = {{4102444800, 0}, {4102444800, 0}};
  for (const auto& item : fs::recursive_directory_iterator(tree.applications())) {
    // AT_SYMLINK_NOFOLLOW dates a link itself, not its target.
    ASSERT_EQ(::utimensat(AT_FDCWD, item.path().c_str(), year2100, AT_SYMLINK_NOFOLLOW), 0)
        << item.path();
  }
  // Dating files leaves the folder's own times alone, so the folder is dated separately, following
  // links.
  ASSERT_EQ(::utimensat(AT_FDCWD, tree.applications().c_str(), year2100, 0), 0);
  EXPECT_EQ(tree.vrax({"getApps"}).out, apps.out);
  EXPECT_EQ(tree.vrax({"getHandler", "--internet"}).out, handler.out);
}

TEST_F(EndToEndTest, RunsWhereProcIsNotMounted) {
  // An empty file system over /proc in a mount namespace of its own: the command line
  // comes from main's argument vector, not from /proc/self/cmdline.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own runtime needs /proc";
#endif
  // The wrapper mounts an empty tmpfs over /proc and then execs the rest: "$0" is the first word
  // after the script and "$@" the others.
  const std::string wrapper = "mount -t tmpfs none /proc && exec \"$0\" \"$@\"";
  // A harmless run of `true` probes for user and mount namespaces; where they are missing, the
  // test is skipped.
  if (tree.run({"unshare", "-rm", "sh", "-c", wrapper, "true"}).status != 0) {
    GTEST_SKIP() << "no user and mount namespaces here";
  }
  // This confirms that /proc/self is really absent inside the wrapper.
  ASSERT_NE(tree.run({"unshare", "-rm", "sh", "-c", wrapper, "test", "-e", "/proc/self"}).status,
            0);
  const auto withoutProc = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"unshare", "-rm", "sh", "-c", wrapper, tree.program().string()});
    return tree.run(arguments);
  };
  Output version = withoutProc({"-v"});
  EXPECT_EQ(version.out, "Version: 1.0\n");
  EXPECT_EQ(version.status, 0);
  Output handler = withoutProc({"getHandler", "--internet"});
  // The answer is the fixture's system default for http, found without /proc.
  EXPECT_EQ(handler.out, tree.entry("org.gnome.Epiphany") + "\n");
  EXPECT_EQ(handler.status, 0);
  // A display name with a space is resolved without /proc too.
  Output named = withoutProc({"setHandler", "--mail", "--app", "Claws Mail"});
  EXPECT_EQ(named.out, kSuccess + "claws-mail\n");
  EXPECT_EQ(named.err, "");
  // The installed tool still finds the placeholder bundle of its installation.
  if (fs::exists(VRAX_PLACEHOLDER_BUNDLE)) {
    Output none = withoutProc({"setHandler", "--news", "--app", "None"});
    EXPECT_EQ(none.out, kSuccess + kPlaceholderBundleID + "\n");
    EXPECT_EQ(none.err, "");
  }
}

TEST_F(EndToEndTest, GetSchemesListsSortedSchemesWithGiosDefaults) {
  // A default set just before must appear in the listing, with the same entry gio names.
  ASSERT_EQ(tree.vrax({"setHandler", "--URL", "web+vrax", "--app", "org.kde.falkon"}).status, 0);
  Output result = tree.vrax({"getSchemes"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  ASSERT_TRUE(result.out.ends_with("\n\n")) << "a final empty line";
  // The final newline is cut off first, so the empty last line does not become a row.
  auto rows = lines(result.out.substr(0, result.out.size() - 1));
  ASSERT_GE(rows.size(), 5u);
  std::vector<std::string> schemes;
  for (const auto& row : rows) {
    auto pair = splitPair(row);
    ASSERT_TRUE(pair) << row;
    schemes.push_back(pair->first);
    std::string gio = tree.gioDefault("x-scheme-handler/" + pair->first);
    // Only the file name is compared, because gio answers with an ID and the listing with a path.
    EXPECT_EQ(fs::path(pair->second).filename().string(), gio) << row;
  }
  EXPECT_TRUE(std::is_sorted(schemes.begin(), schemes.end()));
  // On sorted names, no equal neighbours means no scheme is listed twice.
  EXPECT_EQ(std::adjacent_find(schemes.begin(), schemes.end()), schemes.end());
  for (const char* scheme : {"http", "mailto", "webcal", "web+vrax"}) {
    EXPECT_NE(std::find(schemes.begin(), schemes.end(), scheme), schemes.end()) << scheme;
  }
}

// Opening a URL looks up its scheme in lower case: an entry that declares
// x-scheme-handler/Zed handles no scheme, as for GIO; a scheme given in any case is
// changed and read under its lower-case name.
TEST_F(EndToEndTest, SchemesAreLookedUpInLowerCase) {
  writeFile(tree.root() / "bin/zed", "#!/bin/sh\n");
  fs::permissions(tree.root() / "bin/zed", fs::perms::owner_all);
  const fs::path entry = tree.root() / "data/applications/zed-app.desktop";
  // Only zed-lower is declared in lower case. Zed and ZED-Editor are declared in a case that
  // opening never looks up.
  writeFile(
      entry,
      "[Desktop Entry]\nType=Application\nName=Zed\nExec=zed %U\n"
      "MimeType=x-scheme-handler/Zed;X-Scheme-Handler/ZED-Editor;x-scheme-handler/zed-lower;\n");
  const std::string row = entry.string() + "\n";
  const auto listed = [&] {
    std::map<std::string, std::string> schemes;
    for (const auto& line : lines(tree.vrax({"getSchemes"}).out)) {
      if (auto pair = splitPair(line)) schemes[pair->first] = pair->second;
    }
    return schemes;
  };
  auto schemes = listed();
  EXPECT_EQ(schemes.count("zed"), 0u);
  EXPECT_EQ(schemes.count("Zed"), 0u);
  EXPECT_EQ(schemes.count("zed-editor"), 0u);
  // Only the lower-case declaration appears in the listing.
  EXPECT_EQ(schemes["zed-lower"], entry.string());
  for (const auto& [scheme, handler] : schemes) {
    // Whatever the listing prints, a lookup by that name finds.
    EXPECT_EQ(tree.vrax({"getHandler", "--URL", scheme}).out, handler + "\n") << scheme;
  }
  for (const char* scheme : {"zed", "zed-editor"}) {
    // The second spelling capitalises the first letter: "zed" becomes "Zed" and "zed-editor"
    // becomes "Zed-editor".
    for (const std::string& spelled : {std::string(scheme), std::string(1, 'Z') + (scheme + 1)}) {
      Output found = tree.vrax({"getHandler", "--URL", spelled});
      EXPECT_EQ(found.out, "") << spelled;
      EXPECT_EQ(found.status, 1) << spelled;
    }
    EXPECT_EQ(tree.gioDefault(std::string("x-scheme-handler/") + scheme), "") << scheme;
  }
  for (const char* scheme : {"zed-lower", "Zed-Lower", "ZED-LOWER"}) {
    EXPECT_EQ(tree.vrax({"getHandler", "--URL", scheme}).out, row) << scheme;
    // Any capitalisation of zed-lower finds the entry, both as default and with --all.
    EXPECT_EQ(tree.vrax({"getHandler", "--URL", scheme, "--all"}).out, row) << scheme;
  }
  // A change under another spelling is made under the lower-case one, and reads back in
  // every spelling.
  ASSERT_EQ(tree.vrax({"setHandler", "--URL", "ZED", "--app", "org.kde.falkon"}).out,
            kSuccess + "org.kde.falkon\n");
  for (const char* scheme : {"zed", "Zed"}) {
    EXPECT_EQ(tree.vrax({"getHandler", "--URL", scheme}).out, tree.entry("org.kde.falkon") + "\n")
        << scheme;
  }
  EXPECT_EQ(tree.gioDefault("x-scheme-handler/zed"), "org.kde.falkon.desktop");
  EXPECT_EQ(listed()["zed"], tree.entry("org.kde.falkon"));
  // A list's key in capitals is not the name opening looks up.
  writeFile(tree.userList(),
            "[Default Applications]\nx-scheme-handler/Zed=org.gnome.Epiphany.desktop\n"
            "x-scheme-handler/zed=org.kde.falkon.desktop\n"
            "x-scheme-handler/Zed-Lower=org.gnome.Epiphany.desktop\n");
  // The capitalised key is ignored, so "Zed" resolves through x-scheme-handler/zed.
  EXPECT_EQ(tree.vrax({"getHandler", "--URL", "Zed"}).out, tree.entry("org.kde.falkon") + "\n");
  // The key Zed-Lower is ignored too, so zed-lower stays with the entry that declares it.
  EXPECT_EQ(tree.vrax({"getHandler", "--URL", "zed-lower"}).out, row);
}

TEST_F(EndToEndTest, GetUTIsListsEveryTypeWithItsHandler) {
  // Setting text/plain first makes at least one row's handler known in advance.
  ASSERT_EQ(tree.vrax({"setHandler", "--UTI", "text/plain", "--app", "org.gnome.gedit"}).status, 0);
  Output result = tree.vrax({"getUTIs"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  ASSERT_TRUE(result.out.ends_with("\n\n"));
  auto rows = lines(result.out.substr(0, result.out.size() - 1));
  EXPECT_GT(rows.size(), 500u) << "the shared MIME-info database declares hundreds of types";
  std::map<std::string, std::string> types;
  std::vector<std::string> order;
  for (const auto& row : rows) {
    auto pair = splitPair(row);
    ASSERT_TRUE(pair) << row;
    order.push_back(pair->first);
    types[pair->first] = pair->second;
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(types["text/plain"], tree.entry("org.gnome.gedit"));
  for (const char* type : {"application/pdf", "image/png", "text/html"}) {
    std::string gio = tree.gioDefault(type);
    // A type without a default shows "No application set." in the value column.
    EXPECT_EQ(types[type],
              gio.empty() ? "No application set." : (tree.applications() / gio).string())
        << type;
  }
}

// Names and values from files are untrusted: a file name, a folder name, a MimeType=
// value, a list key or a cached ID with a line break, a tab, '=' or a scheme that is not
// one never adds, splits or fakes a line of any listing, and what a listing shows, a
// lookup finds.
TEST_F(EndToEndTest, HostileNamesNeverForgeALine) {
  const fs::path user = tree.root() / "data/applications";
  const std::string body = "[Desktop Entry]\nType=Application\nName=X\nExec=sh\n";
  // This file name holds a newline and a tab.
  writeFile(user / "evil\nFORGED\tline.desktop", body + "MimeType=x-scheme-handler/evil;\n");
  // The folder name holds a newline, so every entry inside it has one in its path.
  fs::create_directories(user / "sub\nFORGED");
  writeFile(user / "sub\nFORGED" / "x.desktop", body + "MimeType=x-scheme-handler/evil;\n");
  // Desktop entry escapes turn \n, \t and \s into a newline, a tab and a space. The MimeType value
  // therefore hides a forged listing line, a capitalised scheme, '=', a leading digit and a space.
  // Only "fine" is a usable lower-case scheme.
  writeFile(user / "forger.desktop",
            body +
                "MimeType=x-scheme-handler/http\\nFORGED\\t\\t\\t\\t/tmp/evil;"
                "x-scheme-handler/UPPER;x-scheme-handler/a=b;x-scheme-handler/1x;"
                "x-scheme-handler/a\\sb;x-scheme-handler/fine;\n");
  // The keys hold a space and a tab. The first value names an ID with an escaped newline ahead of
  // forger.desktop.
  writeFile(tree.userList(),
            "[Default Applications]\n"
            "x-scheme-handler/fine=evil\\nFORGED.desktop;forger.desktop;\n"
            "x-scheme-handler/b c=forger.desktop;\n"
            "x-scheme-handler/tab\tFORGED=forger.desktop;\n");
  // Lines appended to the MIME cache: one has '=' inside its value, one has brackets in the
  // scheme.
  std::ofstream cache(tree.applications() / "mimeinfo.cache", std::ios::app);
  cache << "x-scheme-handler/cached=b=forger.desktop;\\nFORGED;\n"
           "x-scheme-handler/x[y]=forger.desktop;\n";
  cache.close();

  // Nothing from the forged names may appear: no "FORGED", no "evil" (which only the oddly named
  // file and folder declare), and no control byte but newline and tab.
  const auto clean = [](const std::string& out) {
    EXPECT_EQ(out.find("FORGED"), std::string::npos) << out;
    EXPECT_EQ(out.find("evil"), std::string::npos) << out;
    for (const char c : out) {
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 || c == '\n' || c == '\t') << static_cast<int>(u);
    }
  };
  Output apps = tree.vrax({"getApps"});
  EXPECT_EQ(apps.status, 0);
  clean(apps.out);
  auto paths = lines(apps.out);
  // The entry with the odd MimeType value is still listed as an application.
  EXPECT_NE(std::find(paths.begin(), paths.end(), (user / "forger.desktop").string()), paths.end());
  for (const auto& path : paths) EXPECT_TRUE(fs::is_regular_file(path)) << path;

  Output schemes = tree.vrax({"getSchemes"});
  EXPECT_EQ(schemes.status, 0);
  clean(schemes.out);
  std::map<std::string, std::string> listed;
  for (const auto& row : lines(schemes.out.substr(0, schemes.out.size() - 1))) {
    const auto pair = splitPair(row);
    ASSERT_TRUE(pair) << row;
    listed.insert(*pair);
  }
  // Each malformed or capitalised name is absent from the scheme listing.
  for (const char* bad : {"a=b", "1x", "a b", "b c", "cached", "x[y]", "UPPER"}) {
    EXPECT_EQ(listed.count(bad), 0u) << bad;
  }
  // The list's first choice for fine is skipped and its second, forger.desktop, is shown.
  EXPECT_EQ(listed["fine"], (user / "forger.desktop").string());
  // Opening an upper: link looks up x-scheme-handler/upper, which nobody declares.
  EXPECT_EQ(listed.count("upper"), 0u);
  for (const auto& [scheme, path] : listed) {
    // Every listed scheme, looked up by name, must find the same path the listing showed.
    EXPECT_EQ(tree.vrax({"getHandler", "--URL", scheme}).out, path + "\n") << scheme;
  }
  clean(tree.vrax({"getUTIs"}).out);
  Output http = tree.vrax({"getHandler", "--URL", "http", "--all"});
  clean(http.out);
  // --all for http must not show the path hidden in the escaped MimeType value.
  EXPECT_EQ(http.out.find("/tmp/evil"), std::string::npos);
}

}  // namespace
}  // namespace vrax::testing
