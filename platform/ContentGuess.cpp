#include "platform/ContentGuess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Handles.h"

namespace platform {
namespace {

constexpr std::string_view kUnknown = "application/octet-stream";
constexpr std::string_view kPlainText = "text/plain";
constexpr std::string_view kDesktopEntry = "application/x-desktop";
// What no bytes at all are, with the certainty of a strong magic match.
constexpr std::string_view kNoBytes = "application/x-zerosize";
constexpr int kNoBytesPriority = 100;
// A magic match of at least this priority beats an ambiguous name.
constexpr int kDecisivePriority = 80;
constexpr std::size_t kMaxSniffBytes = 4096;
// The first bytes the quick text test looks at.
constexpr std::size_t kTextProbeBytes = 128;

// The quick test: no control character but tab, line feed and carriage return among the
// first bytes.
bool startsLikeText(std::string_view data) {
  const std::string_view head = data.substr(0, kTextProbeBytes);
  return std::none_of(head.begin(), head.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
  });
}

// The thorough test: no control character but white space (tab, line feed, form feed,
// carriage return) and backspace anywhere.
bool allLikeText(std::string_view data) {
  return std::none_of(data.begin(), data.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    const bool control = byte < 0x20 || byte == 0x7F;
    return control && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r' && byte != '\b';
  });
}

std::string lastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The first count bytes of a file, read once; none when it cannot be opened or read.
std::optional<std::string> firstBytes(const std::string& path, std::size_t count) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const UniqueFd file(fd);
  std::string buffer(count, '\0');
  ssize_t got;
  do {
    got = ::read(file.get(), buffer.data(), buffer.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(got));
  return buffer;
}

}  // namespace

bool looksLikeText(std::string_view data) { return startsLikeText(data) || allLikeText(data); }

ContentGuess::Guess ContentGuess::guess(std::string_view name,
                                        std::optional<std::string_view> data) const {
  std::vector<std::string> byName = globs_.typesForName(name);
  if (byName.size() == 1) return {std::move(byName.front()), false};

  std::string sniffed(kUnknown);
  int priority = 0;
  if (data) {
    if (data->empty()) {
      sniffed = kNoBytes;
      priority = kNoBytesPriority;
    } else if (auto match = magic_.match(*data)) {
      sniffed = std::move(match->type);
      priority = match->priority;
    } else if (looksLikeText(*data)) {
      sniffed = kPlainText;
    }
    // A desktop entry runs programs: a named file is never taken for one by content.
    if (!name.empty() && sniffed == kDesktopEntry) sniffed = kPlainText;
  }
  const bool known = sniffed != kUnknown;
  if (byName.empty()) return {std::move(sniffed), !known};
  if (known) {
    if (priority >= kDecisivePriority) return {std::move(sniffed), false};
    for (auto& type : byName) {
      if (database_.conformsTo(type, sniffed)) return {std::move(type), false};
    }
  }
  return {std::move(byName.front()), true};
}

std::size_t ContentGuess::sniffLength() const {
  const std::size_t extent = magic_.extent();
  return extent == 0 || extent > kMaxSniffBytes ? kMaxSniffBytes : extent;
}

std::optional<std::string> ContentGuess::typeOfFile(const std::string& path) const {
  struct stat info {};
  if (path.empty() || ::lstat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) return "inode/symlink";
  if (S_ISDIR(info.st_mode)) return "inode/directory";
  if (S_ISCHR(info.st_mode)) return "inode/chardevice";
  if (S_ISBLK(info.st_mode)) return "inode/blockdevice";
  if (S_ISFIFO(info.st_mode)) return "inode/fifo";
  if (S_ISSOCK(info.st_mode)) return "inode/socket";
  // Empty files are not read (they may be special files that only look empty): a new,
  // empty file is text, whatever its name.
  if (S_ISREG(info.st_mode) && info.st_size == 0) return std::string(kPlainText);
  const std::string name = lastComponent(path);
  Guess byName = guess(name, std::nullopt);
  if (!byName.uncertain) return std::move(byName.type);
  const auto data = firstBytes(path, sniffLength());
  if (!data) return std::move(byName.type);
  return guess(name, *data).type;
}

}  // namespace platform
