/*
 * Starts programs for the placeholder's tests with both output streams kept in numbered files, and
 * collects every descendant they leave. becomeSubreaper must succeed first, so that orphans are
 * reparented to this process. reapAllChildren then polls for exited children without reaping them,
 * reads each one's command name while its /proc entry still exists, and only then reaps it.
 */
#include "TestSupport.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Files.h"
#include "RunProcess.h"

namespace quietling::test {

ProcessResult run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const std::string& outputFolder) {
  // The counter is shared by every call in the process, so successive runs get run1, run2, … and
  // never reuse a file name in the same folder.
  static int counter = 0;
  const std::string stem = outputFolder + "/run" + std::to_string(++counter);
  ProcessResult result;
  result.outPath = stem + ".out";
  result.errPath = stem + ".err";
  const testsupport::ProcessResult ran = testsupport::runProcess(
      argv, environment, {result.outPath, result.errPath, /*readOut=*/true, /*append=*/true});
  // A program that cannot be started leaves exitStatus at -1 and puts the reason in err, where the
  // tests compare output.
  if (!ran.started) {
    result.err = "cannot start " + argv.at(0);
    return result;
  }
  result.exitStatus = ran.exitStatus;
  result.out = ran.out;
  result.err = ran.err;
  return result;
}

std::optional<std::string> becomeSubreaper() {
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) return std::nullopt;
  return "cannot collect orphaned descendants, prctl(PR_SET_CHILD_SUBREAPER): " +
         std::string(std::strerror(errno)) + " (as under qemu-user, which does not emulate it)";
}

std::optional<std::vector<ExitedProcess>> reapAllChildren(std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<ExitedProcess> exited;
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves an exited child as a zombie, so its /proc entry can still be read before the
    // waitpid below reaps it. EINTR only retries the call.
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return exited;  // ECHILD: no child left
    }
    // With WNOHANG, a zero pid means children remain but none has exited yet. The loop polls every
    // 10 ms until the deadline, then reports failure.
    if (info.si_pid == 0) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    ExitedProcess process;
    process.pid = info.si_pid;
    process.name = testsupport::readFile("/proc/" + std::to_string(info.si_pid) + "/comm");
    // The comm file ends in a newline, which is dropped; an unreadable entry leaves the name
    // empty.
    if (!process.name.empty() && process.name.back() == '\n') process.name.pop_back();
    int status = 0;
    ::waitpid(info.si_pid, &status, 0);
    // A child ended by a signal is recorded with -1 instead of a status.
    process.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    exited.push_back(process);
  }
}

}  // namespace quietling::test
