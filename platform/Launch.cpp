#include "platform/Launch.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Handles.h"

namespace platform {
namespace {

// What the processes of a launch tell the launching one through their shared channel.
struct SpawnReport {
  enum Kind : int { kStarted = 1, kForkFailed, kExecFailed };
  int kind;
  int value;  // the program's process ID, or an errno value
};

std::nullopt_t failLaunch(Status* error, Status status) {
  if (error) *error = std::move(status);
  return std::nullopt;
}

std::nullopt_t failLaunch(Status* error, Status::Code code, std::string path, std::string reason) {
  return failLaunch(error, Status::fileError(code, std::move(path), std::move(reason)));
}

}  // namespace

std::vector<std::string> commandLineWithoutFiles(const std::vector<std::string>& argv) {
  std::vector<std::string> result;
  for (const auto& argument : argv) {
    if (argument.size() == 2 && argument[0] == '%' && argument[1] != '%') continue;
    std::string expanded;
    for (std::size_t i = 0; i < argument.size(); ++i) {
      if (argument[i] == '%' && i + 1 < argument.size()) {
        if (argument[i + 1] == '%') expanded += '%';
        ++i;
      } else {
        expanded += argument[i];
      }
    }
    result.push_back(std::move(expanded));
  }
  return result;
}

std::optional<RunningApplication> spawnDetached(const std::vector<std::string>& argv,
                                                Status* error) {
  if (argv.empty() || argv.front().empty())
    return failLaunch(error, Status::error(kLSUnknownErr, "nothing to start"));
  // Everything the child needs is prepared before fork: after it, only calls that are
  // safe in a forked process are made.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const bool searchPath = argv.front().find('/') == std::string::npos;

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return failLaunch(error, kLSUnknownErr, argv.front(),
                      std::string("cannot be started: ") + std::strerror(errno));
  }
  UniqueFd reading(ends[0]);
  UniqueFd writing(ends[1]);
  const pid_t child = ::fork();
  if (child < 0) {
    return failLaunch(error, kLSUnknownErr, argv.front(),
                      std::string("cannot be started: ") + std::strerror(errno));
  }
  if (child == 0) {
    // The intermediate process: a new session, one more fork, then gone, so the
    // program is adopted by init (or the nearest subreaper) and is nobody's zombie.
    reading.reset();
    ::setsid();
    const pid_t program = ::fork();
    if (program == 0) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
      // Descriptors this process inherited stay with it: the program gets none but its
      // standard streams (the channel closes by itself at exec).
      (void)::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) ::close(null);
      }
      if (searchPath) {
        ::execvp(args[0], args.data());
      } else {
        ::execv(args[0], args.data());
      }
      const SpawnReport failure{SpawnReport::kExecFailed, errno};
      (void)!::write(writing.get(), &failure, sizeof failure);
      ::_exit(127);
    }
    const SpawnReport report = program > 0 ? SpawnReport{SpawnReport::kStarted, program}
                                           : SpawnReport{SpawnReport::kForkFailed, errno};
    (void)!::write(writing.get(), &report, sizeof report);
    ::_exit(0);
  }

  writing.reset();
  // Both processes write to the channel and either may come first, so each report says
  // what it is. A report is smaller than PIPE_BUF, so reports never interleave. The
  // channel reaches its end once the intermediate process is gone and the program has
  // replaced itself (exec closes the channel) or given up.
  std::optional<int> pid;
  std::optional<int> forkError;
  std::optional<int> execError;
  bool complete = true;
  for (;;) {
    SpawnReport report{};
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&report);
    while (got < sizeof report) {
      const ssize_t n = ::read(reading.get(), bytes + got, sizeof report - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == 0) break;
    if (got < sizeof report) {
      complete = false;
      break;
    }
    switch (report.kind) {
      case SpawnReport::kStarted:
        pid = report.value;
        break;
      case SpawnReport::kForkFailed:
        forkError = report.value;
        break;
      case SpawnReport::kExecFailed:
        execError = report.value;
        break;
      default:
        complete = false;
        break;
    }
  }
  reading.reset();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  if (!pid || *pid <= 0 || !complete) {
    return failLaunch(
        error, kLSUnknownErr, argv.front(),
        std::string("cannot be started: ") + std::strerror(forkError ? *forkError : EIO));
  }
  if (execError) {
    const Status::Code code = *execError == ENOENT ? kLSApplicationNotFoundErr
                              : (*execError == EACCES || *execError == ENOEXEC)
                                  ? kLSNotAnApplicationErr
                                  : kLSUnknownErr;
    return failLaunch(error, code, argv.front(),
                      std::string("cannot be started: ") + std::strerror(*execError));
  }
  return RunningApplication{*pid};
}

}  // namespace platform
