#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/Handles.h"

namespace platform {
namespace {

// Reads the open file into buffer from its start, growing the buffer as needed but
// never shrinking it; the number of bytes read, or none when the file cannot be read
// or holds more than maxBytes.
std::optional<std::size_t> readOpenFile(int fd, std::size_t maxBytes, std::string& buffer) {
  constexpr std::size_t kFirstRead = 16384;
  if (buffer.size() < kFirstRead) buffer.resize(kFirstRead);
  const std::size_t first = std::min(buffer.size(), maxBytes + 1);
  const ssize_t n = ::read(fd, buffer.data(), first);
  if (n < 0) return std::nullopt;
  std::size_t got = static_cast<std::size_t>(n);
  // A short read of a file is its end; a larger file's size says how much room the rest
  // needs.
  if (got == first) {
    struct stat info {};
    const std::size_t size = ::fstat(fd, &info) == 0 && info.st_size > 0
                                 ? static_cast<std::size_t>(info.st_size)
                                 : 2 * got;
    std::size_t room = std::min(std::max({size + 1, got + 1, buffer.size()}), maxBytes + 1);
    if (buffer.size() < room) buffer.resize(room);
    for (;;) {
      if (got == room) {
        if (room > maxBytes) break;
        room = std::min(room * 2, maxBytes + 1);
        if (buffer.size() < room) buffer.resize(room);
      }
      const ssize_t more = ::read(fd, buffer.data() + got, room - got);
      if (more < 0) return std::nullopt;
      if (more == 0) break;
      got += static_cast<std::size_t>(more);
    }
  }
  if (got > maxBytes) return std::nullopt;
  return got;
}

UniqueFd openSmallFile(int folder, const std::string& path) {
  // No stat first: an open and one read is all a small file costs. A folder fails to
  // read; a pipe or device never blocks (O_NONBLOCK) and cannot grow past maxBytes.
  return UniqueFd(::openat(folder, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}

}  // namespace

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
                                                  std::size_t maxBytes, std::string& buffer) {
  const UniqueFd file = openSmallFile(folder, path);
  if (!file) return std::nullopt;
  const auto size = readOpenFile(file.get(), maxBytes, buffer);
  if (!size) return std::nullopt;
  return std::string_view(buffer.data(), *size);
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
