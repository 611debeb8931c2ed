#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Handles.h"

namespace platform {
namespace {

// Interrupted calls are made again, but only so often: a signal that comes back at
// every call must not hold a reader for ever.
constexpr int kMaxInterruptions = 100;

// The room a read starts with when nothing tells the file's size first: most desktop
// entries fit, so that one read takes the file and a second sees its end.
constexpr std::size_t kFirstRoom = 64 * 1024;

Status failure(const std::string& path, const std::string& what, int error) {
  const Status::Code code =
      (error == EACCES || error == EPERM) ? kStatusPermissionDenied : kStatusIOError;
  return Status::fileError(code, path, what + ": " + std::strerror(error));
}

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A short pause before a file that changed is read again, longer at each attempt, so
// that a program rewriting it in place can finish.
void pauseBeforeAttempt(int attempt) {
  timespec pause{0, 1000000L << std::min(attempt, 4)};
  (void)::nanosleep(&pause, nullptr);  // interrupted: the pause is only shorter
}

}  // namespace

FileVersion FileVersion::of(const struct stat& status) {
  return FileVersion{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool FileVersion::operator==(const FileVersion& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

FileRead readWholeFileInto(int folder, const std::string& path, std::size_t maxBytes,
                           std::string& buffer, ReadCheck check) {
  FileRead result;
  std::string unstable;  // why the last attempt did not read the file whole
  int interruptions = 0;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt > 0) pauseBeforeAttempt(attempt);
    // Non-blocking, so that a pipe or device under the name cannot hold the open.
    UniqueFd fd(::openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
      if (errno == EINTR && ++interruptions < kMaxInterruptions) {
        --attempt;
        continue;
      }
      result.error = errno;
      result.status = failure(path, "cannot be opened", errno);
      return result;
    }
    const auto notRegular = [&] {
      result.status = Status::fileError(kStatusIOError, path, "not a regular file");
    };
    const auto tooLarge = [&] {
      result.tooLarge = true;
      result.status = Status::fileError(kStatusIOError, path,
                                        "larger than " + std::to_string(maxBytes) + " bytes");
    };
    struct stat before {};
    std::size_t size = 0;  // what fstat promised before the read
    if (check == ReadCheck::kUnchanged) {
      if (::fstat(fd.get(), &before) != 0) {
        result.status = failure(path, "cannot be examined", errno);
        return result;
      }
      if (!S_ISREG(before.st_mode)) {
        notRegular();
        return result;
      }
      size = static_cast<std::size_t>(std::max<off_t>(before.st_size, 0));
      if (size > maxBytes) {
        tooLarge();
        return result;
      }
    }
    // Room for one byte more than promised, so that a file that grew is seen to.
    std::size_t room = std::max(buffer.size(), check == ReadCheck::kWhole ? kFirstRoom : size + 1);
    if (buffer.size() < room) buffer.resize(room);
    std::size_t got = 0;
    bool grew = false;
    for (;;) {
      if (got == room) {
        if (room > maxBytes) {
          grew = true;
          break;
        }
        room = std::min(room * 2, maxBytes + 1);
        buffer.resize(room);
      }
      const ssize_t n = ::read(fd.get(), buffer.data() + got, room - got);
      if (n < 0) {
        if (errno == EINTR && ++interruptions < kMaxInterruptions) continue;
        if (errno == EISDIR) {  // only when nothing was examined before the read
          notRegular();
          return result;
        }
        result.status = failure(path, "cannot be read", errno);
        return result;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    struct stat after {};
    if (::fstat(fd.get(), &after) != 0) {
      result.status = failure(path, "cannot be examined", errno);
      return result;
    }
    if (check == ReadCheck::kWhole) {
      // Only now is it known what was read: a pipe or device under the name is refused
      // here, having been read no further than the limit.
      if (!S_ISREG(after.st_mode)) {
        notRegular();
        return result;
      }
      if (grew || static_cast<std::size_t>(std::max<off_t>(after.st_size, 0)) > maxBytes) {
        tooLarge();
        return result;
      }
      if (static_cast<off_t>(got) == after.st_size) {
        result.size = got;
        result.info = after;
        return result;
      }
    } else if (!grew && got == size && FileVersion::of(before) == FileVersion::of(after)) {
      result.size = got;
      result.info = after;
      return result;
    }
    const std::size_t promised = check == ReadCheck::kWhole
                                     ? static_cast<std::size_t>(std::max<off_t>(after.st_size, 0))
                                     : size;
    unstable = got != promised ? "read " + std::to_string(got) + " of the " +
                                     std::to_string(promised) + " bytes it held"
                               : "it changed while it was read";
  }
  result.status = Status::fileError(
      kStatusIOError, path,
      "cannot be read whole (" + unstable + ", " + std::to_string(kReadAttempts) + " attempts)");
  return result;
}

FileRead readWholeFile(const std::string& path, std::size_t maxBytes, std::string& contents) {
  FileRead result = readWholeFileInto(AT_FDCWD, path, maxBytes, contents);
  contents.resize(result.ok() ? result.size : 0);
  return result;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes) {
  return readSmallFileAt(AT_FDCWD, path, maxBytes);
}

std::optional<std::string> readSmallFileAt(int folder, const std::string& path,
                                           std::size_t maxBytes) {
  std::string text;
  const auto read = readSmallFileInto(folder, path, maxBytes, text);
  if (!read) return std::nullopt;
  text.resize(read->size());
  return text;
}

std::optional<std::string_view> readSmallFileInto(int folder, const std::string& path,
                                                  std::size_t maxBytes, std::string& buffer,
                                                  ReadCheck check) {
  const FileRead read = readWholeFileInto(folder, path, maxBytes, buffer, check);
  if (!read.ok()) return std::nullopt;
  return std::string_view(buffer.data(), read.size);
}

std::optional<std::string> realPath(const std::string& path) {
  // realpath allocates its answer with malloc: owned here, freed once.
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (real == nullptr) return std::nullopt;
  return std::string(real.get());
}

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace platform
