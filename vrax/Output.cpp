#include "vrax/Output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace vrax {
namespace {

// Interrupted writes are made again, but only so often.
constexpr int kMaxInterruptions = 100;

// Writes all of text to fd; the errno of the failure otherwise (EIO for a write that
// makes no progress).
int writeAll(int fd, std::string_view text) {
  int interruptions = 0;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR && ++interruptions < kMaxInterruptions) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

void writeStandardOutput(std::string_view text) {
  std::fflush(stdout);
  if (const int error = writeAll(STDOUT_FILENO, text); error != 0) {
    throw std::system_error(error, std::generic_category(), "standard output");
  }
}

void writeStandardError(std::string_view text) {
  std::fflush(stderr);
  (void)writeAll(STDERR_FILENO, text);  // nowhere left to report its own failure
}

}  // namespace vrax
