// The real program, started the way a desktop opener starts it: with the URL, file URL
// or path to open as its one argument, in a private desktop.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"
#include "XdgTree.h"

namespace quietling {
namespace {

const std::string kProgram = QUIETLING_PROGRAM;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Becoming the subreaper lets TearDown collect whatever the program leaves running after it
    // exits. Where the system refuses, the test is skipped instead of failing.
    if (const auto reason = test::becomeSubreaper()) GTEST_SKIP() << *reason;
  }
  void TearDown() override {
    // A skipped test never became the subreaper, so its orphans would not come back to this
    // process and there is nothing to collect.
    if (IsSkipped()) return;
    // Nothing of the run is left behind: no zombie, no process still running.
    const auto leftovers = test::reapAllChildren(std::chrono::seconds(30));
    // No value means some descendant was still running when the 30 seconds ran out.
    ASSERT_TRUE(leftovers.has_value()) << "processes still running";
    EXPECT_TRUE(leftovers->empty());
  }
  test::ProcessResult launch(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Each run's output files go into the tree's root folder under numbered names, so no run
    // overwrites another.
    return test::run(argv, tree.environment(), tree.root());
  }
  std::string file(const std::string& name, std::string_view content) {
    // The name is joined to the home folder as given. "a b%.txt" keeps its space and percent sign,
    // which the file URL case below spells as %20 and %25.
    const std::string path = tree.home() + "/" + name;
    testsupport::writeFile(path, content);
    return path;
  }

  testsupport::XdgTree tree;
};

TEST_F(ProgramTest, LogsOneLineForWhatItWasOpenedForAndExits) {
  const std::string note = file("note.txt", "hello\n");
  const std::string spaced = file("a b%.txt", "hello\n");
  const std::string locked = file("locked.txt", "secret\n");
  // Mode 0 leaves the file unreadable, so the program cannot look at its content and must report
  // an unknown type.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  const std::string known = "Dummy application launched in response to file of type: ";
  const std::string unknown =
      "Dummy application launched in response to file with unknown type, will now exit.\n";
  // Each case pairs the program's argument list with the exact standard error expected. With no
  // argument nothing is written at all. URLs, including percent sequences like %s%n%d, are echoed
  // unchanged. The percent-encoded file URL names the same file as the spaced path and gets the
  // same type. A missing file, an unreadable one and file URLs without a usable path all get the
  // unknown-type line.
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{}, ""},
      {{"mailto:someone@example.org"},
       "Dummy application launched in response to URL: mailto:someone@example.org, will now "
       "exit.\n"},
      {{"mailto:a%20b@example.org"},
       "Dummy application launched in response to URL: mailto:a%20b@example.org, will now "
       "exit.\n"},
      {{"x-test:%s%n%d"},
       "Dummy application launched in response to URL: x-test:%s%n%d, will now exit.\n"},
      {{note}, known + "text/plain, will now exit.\n"},
      {{"file://" + tree.home() + "/a%20b%25.txt"}, known + "text/plain, will now exit.\n"},
      {{spaced}, known + "text/plain, will now exit.\n"},
      {{locked}, unknown},
      {{tree.home() + "/missing.txt"}, unknown},
      {{"file:"}, unknown},
      {{"file:x"}, unknown},
      {{"file://"}, unknown},
      {{"file://host"}, unknown},
  };
  for (const Case& c : cases) {
    // The first argument labels any failure, so a broken case can be told apart inside the single
    // test.
    SCOPED_TRACE(c.arguments.empty() ? "(no argument)" : c.arguments[0]);
    const test::ProcessResult result = launch(c.arguments);
    // Every case, known type or not, exits with 0 and prints nothing on standard output; only
    // standard error differs.
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(ProgramTest, ExitsNormallyWhenNobodyReadsItsLog) {
  int pipeFds[2];
  // The read end is closed straight away, so the program's standard error is a pipe nobody reads.
  // Its first write there fails, and raises SIGPIPE unless the signal is handled.
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::close(pipeFds[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the pipe's write end replaces standard error.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  const std::vector<std::string> environment = tree.environment();
  std::vector<char*> env;
  // posix_spawn takes a char* array. The pointers stay valid because `environment` lives until the
  // end of the test.
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  char url[] = "mailto:someone@example.org";
  char* argv[] = {const_cast<char*>(kProgram.c_str()), url, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // WTERMSIG is read only for the failure message. It means something only when the program was
  // ended by a signal, which is exactly the failing case.
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quietling
