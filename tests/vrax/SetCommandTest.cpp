// setHandler through the whole framework: resolution failures fail the run, change
// failures are printed and do not, and the role reaches only content-type changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "VraxTestSupport.h"
#include "vrax/SetCommand.h"

namespace vrax::testing {
namespace {

// This is the exact success prefix, spelling included; each test appends the identifier and a line
// feed.
const std::string kSuccess = "Veltrane SUCCESS: Default handler has succesfully changed to ";

// defaults() prints these masks with std::to_string. The expectations below read viewer as 2,
// editor as 4 and shell as 8, in this order.
constexpr platform::LSRolesMask kRoles[] = {platform::kLSRolesViewer, platform::kLSRolesEditor,
                                            platform::kLSRolesShell};

// The fixture installs two applications by identifier, path and display name. It points the main
// bundle at /opt/vrax/bin, the directory the placeholder search reports when it finds nothing.
class SetCommandTest : public WrappersTest {
 protected:
  void SetUp() override {
    WrappersTest::SetUp();
    install("firefox-esr", "/apps/firefox-esr.desktop", "Firefox ESR");
    install("org.gnome.TextEditor", "/apps/te.desktop", "Text Editor");
    fake->setMainBundle("/opt/vrax/bin");
  }

  // Arguments are taken by value, so prepending the program and subcommand leaves the caller's
  // vector untouched.
  RunResult set(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"vrax", "setHandler"});
    return run(arguments);
  }

  // Every default the registry holds, "type role=ID", for the types the tests change.
  std::vector<std::string> defaults() const {
    std::vector<std::string> found;
    // Only these types are inspected. Changes to ftp or news are checked through defaultOf
    // directly instead.
    for (const char* type :
         {"text/plain", "x-scheme-handler/http", "x-scheme-handler/https",
          "x-scheme-handler/mailto", "x-scheme-handler/rss", "x-scheme-handler/web+x"}) {
      for (const platform::LSRolesMask role : kRoles) {
        // Only roles holding a default produce a line. Walking type, then role in kRoles order,
        // gives the fixed order that the expected vectors rely on.
        if (auto id = fake->defaultOf(type, role)) {
          found.push_back(std::string(type) + " " + std::to_string(role) + "=" + *id);
        }
      }
    }
    return found;
  }
};

// Several flags alias one scheme. The default is cleared before each case so the check afterwards
// sees only this run's change. The app is named by display name, yet success names the identifier.
TEST_F(SetCommandTest, SchemeFlagsChangeTheirSchemeAndNameTheIdentifier) {
  struct {
    const char* flag;
    const char* scheme;
  } cases[] = {{"--web", "http"},    {"--internet", "http"}, {"--browser", "http"},
               {"--mail", "mailto"}, {"--email", "mailto"},  {"--ftp", "ftp"},
               {"--rss", "rss"},     {"--news", "news"}};
  for (const auto& c : cases) {
    fake->setDefault(std::string("x-scheme-handler/") + c.scheme, std::nullopt);
    RunResult result = set({c.flag, "--app", "Firefox ESR"});
    EXPECT_EQ(result.out, kSuccess + "firefox-esr\n") << c.flag;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fake->defaultOf(std::string("x-scheme-handler/") + c.scheme), "firefox-esr")
        << c.flag;
  }
}

// The placeholder is already registered, so "None" resolves to it without launching anything.
TEST_F(SetCommandTest, NoneMakesThePlaceholderTheHandler) {
  installPlaceholderEntry("/home/u/.local/share/applications/" + kPlaceholder + ".desktop",
                          "/opt/vrax/bin/Quietling.app/Quietling %u");
  RunResult result = set({"--mail", "--app", "None"});
  EXPECT_EQ(result.out, kSuccess + kPlaceholder + "\n");
  EXPECT_EQ(fake->defaultOf("x-scheme-handler/mailto"), kPlaceholder);
  EXPECT_TRUE(fake->launches().empty());
}

// Here the placeholder exists only as a bundle in /opt/vrax/bin. It is launched exactly once so it
// can be set, and a content type without --role gets all three roles.
TEST_F(SetCommandTest, UnregisteredPlaceholderIsLaunchedOnceThenSet) {
  placeholderIn("/opt/vrax/bin");
  RunResult result = set({"--UTI", "text/plain", "--application", "None"});
  EXPECT_EQ(result.out, kSuccess + kPlaceholder + "\n");
  EXPECT_EQ(fake->launches().size(), 1u);
  EXPECT_EQ(defaults(), (std::vector<std::string>{"text/plain 2=" + kPlaceholder,
                                                  "text/plain 4=" + kPlaceholder,
                                                  "text/plain 8=" + kPlaceholder}));
}

// A missing placeholder is a change failure: the coded message goes to standard output and the
// detail to standard error. The run still ends with status 0 and changes nothing.
TEST_F(SetCommandTest, MissingPlaceholderIsReportedOnStandardOutput) {
  RunResult result = set({"--mail", "--app", "None"});
  EXPECT_EQ(result.out, "Veltrane ERROR -10814: No application found for " + kPlaceholder +
                            " (This error occurs when Quietling.app is not found.)\n");
  EXPECT_EQ(result.err, "vrax: Quietling.app was not found in /opt/vrax/bin\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(defaults(), std::vector<std::string>{});
}

// The invalid inputs include a one-letter name, a trailing newline, a space and a trailing colon.
// Each is reported on standard output with -30774 while the status stays 0.
TEST_F(SetCommandTest, InvalidSchemesArePrintedAndChangeNothing) {
  for (const char* scheme : {"1abc", "h", "http\n", "a b", "mailto:"}) {
    RunResult result = set({"--URL", scheme, "--app", "firefox-esr"});
    EXPECT_EQ(result.out,
              std::string("Veltrane ERROR -30774: ") + scheme + " is not a valid URI Scheme.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_EQ(defaults(), std::vector<std::string>{});
}

// The same operation fails twice with different codes. The second file error carries a line
// number, which appears as "path:3:" on standard error.
TEST_F(SetCommandTest, RefusedChangesArePrintedWithTheirStatus) {
  // The status line names the code's case; the reason goes to standard error.
  fake->fail(
      platform::FakePlatform::Operation::setDefaultHandler,
      Status::fileError(-10822, "/home/u/.config/mimeapps.list", "locked by another program"));
  // The scheme is given in upper case; the refusal comes from the change step, not from scheme
  // checking.
  RunResult result = set({"--URL", "HTTPS", "--app", "firefox-esr"});
  EXPECT_EQ(result.out,
            "Veltrane ERROR -10822: There was an error trying to communicate with the Launch "
            "Services Server.\n");
  EXPECT_EQ(result.err, "vrax: /home/u/.config/mimeapps.list: locked by another program\n");
  EXPECT_EQ(result.status, 0);

  fake->fail(platform::FakePlatform::Operation::setDefaultHandler,
             Status::fileError(-10660, "/home/u/.config/mimeapps.list", "not a key and value", 3));
  result = set({"--UTI", "text/plain", "--app", "firefox-esr"});
  EXPECT_EQ(result.out,
            "Veltrane ERROR -10660: firefox-esr cannot be accessed because it is in the Trash.\n");
  EXPECT_EQ(result.err, "vrax: /home/u/.config/mimeapps.list:3: not a key and value\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(defaults(), std::vector<std::string>{});
}

// Identifier lookup succeeds, but copyApplicationURLs fails. The result is reported as -10814 on
// standard output with status 0, not as a resolution failure.
TEST_F(SetCommandTest, ResolvedButUnknownApplicationLeavesTheTypeUnchanged) {
  // Found by identifier, but the registry has no locations for it.
  install("org.example.Stale", "/apps/stale.desktop");
  fake->fail(platform::FakePlatform::Operation::copyApplicationURLs);
  RunResult result = set({"--UTI", "text/plain", "--app", "org.example.Stale"});
  EXPECT_EQ(result.out, "Veltrane ERROR -10814: No application found for org.example.Stale\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(defaults(), std::vector<std::string>{});
}

// Each case pairs the arguments after "setHandler" with the complete expected standard error.
struct ResolutionFailure {
  std::vector<std::string> arguments;
  std::string err;
};

// Every case fails resolution: standard output stays empty, the status is 1, and the message
// repeats the application text as typed. /etc/hosts is added so it exists but is rejected as not a
// desktop entry.
TEST_F(SetCommandTest, UnresolvedApplicationFailsTheRunWithTheTextAsTyped) {
  fake->addFile("/etc/hosts");
  const ResolutionFailure cases[] = {
      {{"--web", "--app", "Nonexistent Browser"},
       "Veltrane ERROR -10811: Nonexistent Browser is not a valid application.\n"},
      {{"--URL", "web+x", "--app", "mailto:"},
       "Veltrane ERROR 262: mailto: is not a valid filesystem URL.\n"},
      {{"--UTI", "text/plain", "--app", "file:///nowhere/x.desktop"},
       "Veltrane ERROR -10814: No application found for file:///nowhere/x.desktop\n"},
      {{"--mail", "--app", "/etc/hosts"},
       "Veltrane ERROR -10811: /etc/hosts is not a valid application.\n"
       "vrax: /etc/hosts: not a desktop entry\n"},
      {{"--mail", "--app", "file:"}, "Veltrane ERROR -10810: An unknown error has occurred.\n"},
  };
  for (const auto& c : cases) {
    RunResult result = set(c.arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_EQ(defaults(), std::vector<std::string>{});
}

// An entry whose program is missing is rejected under every naming form: identifier, file name,
// display name, path and file URL. Each gives the same detail, naming its path.
TEST_F(SetCommandTest, AnEntryThatCannotBeStartedIsNoApplicationHoweverItIsNamed) {
  platform::FakePlatform::Entry silent("org.example.Silent", "Silent", {"text/plain"});
  silent.noProgram = true;
  fake->install("/apps/silent.desktop", silent);
  for (const std::string text : {"org.example.Silent", "org.example.Silent.desktop", "Silent",
                                 "/apps/silent.desktop", "file:///apps/silent.desktop"}) {
    SCOPED_TRACE(text);
    RunResult result = set({"--UTI", "text/plain", "--app", text});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Veltrane ERROR -10811: " + text +
                              " is not a valid application.\n"
                              "vrax: /apps/silent.desktop: its Exec key is missing or empty, so it "
                              "cannot be started\n");
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_EQ(defaults(), std::vector<std::string>{});
  // Still listed: it is installed, only not startable.
  const auto apps = LSWrappers::copyAllApps();
  ASSERT_TRUE(apps);
  EXPECT_NE(std::find(apps->begin(), apps->end(), "/apps/silent.desktop"), apps->end());
}

// Role names are matched regardless of case, and "reader" falls back to all three roles. The final
// --rss run shows that a scheme ignores --role and gets all three.
TEST_F(SetCommandTest, RoleReachesOnlyContentTypes) {
  struct {
    std::vector<std::string> role;
    std::vector<std::string> defaults;
  } cases[] = {
      {{}, {"text/plain 2=vim", "text/plain 4=vim", "text/plain 8=vim"}},
      {{"--role", "viewer"}, {"text/plain 2=vim"}},
      {{"--role", "EDITOR"}, {"text/plain 4=vim"}},
      {{"--role", "Shell"}, {"text/plain 8=vim"}},
      {{"--role", "all"}, {"text/plain 2=vim", "text/plain 4=vim", "text/plain 8=vim"}},
      {{"--role", "reader"}, {"text/plain 2=vim", "text/plain 4=vim", "text/plain 8=vim"}}};
  install("vim", "/apps/vim.desktop", "Vim");
  for (const auto& c : cases) {
    fake->setDefault("text/plain", std::nullopt);
    std::vector<std::string> arguments{"--UTI", "text/plain", "--app", "Vim"};
    arguments.insert(arguments.end(), c.role.begin(), c.role.end());
    RunResult result = set(arguments);
    EXPECT_EQ(result.out, kSuccess + "vim\n");
    EXPECT_EQ(defaults(), c.defaults);
  }
  fake->setDefault("text/plain", std::nullopt);
  set({"--rss", "--app", "firefox-esr", "--role", "viewer"});
  EXPECT_EQ(defaults(), (std::vector<std::string>{"x-scheme-handler/rss 2=firefox-esr",
                                                  "x-scheme-handler/rss 4=firefox-esr",
                                                  "x-scheme-handler/rss 8=firefox-esr"}));
}

// The misuse cases are a missing app, a missing type, two types, two application flags, a flag
// without its value, and an unknown option. Each exits 1 with only standard error. -h prints usage
// with status 0 even alongside valid arguments, and none of this changes the registry.
TEST_F(SetCommandTest, MisuseAndHelpChangeNothing) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--web"},
           {"--app", "firefox-esr"},
           {"--web", "--mail", "--app", "firefox-esr"},
           {"--web", "--app", "firefox-esr", "--application", "vim"},
           {"--web", "--app"},
           {"--web", "--app", "firefox-esr", "--all"}}) {
    RunResult result = set(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err, "");
  }
  RunResult help = set({"--web", "--app", "firefox-esr", "-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: vrax setHandler <application> <type> [options]\n"))
      << help.out;
  EXPECT_EQ(defaults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vrax::testing
