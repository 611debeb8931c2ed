// The file system as this layer reads it: small files read whole (desktop entries,
// lists, caches, the MIME database), real paths, and whether a program file exists.
// Every read of such a file goes through here, with its size limit.
//
// A file is read whole, or not at all. Another program may rewrite a list or an entry
// while it is read: in place (truncated, then written again), or replaced. A read that
// ends early, a file that grew, shrank or was replaced between the first and the last
// byte, is never taken for the file: it is read again a few times, then refused with
// the reason. Nothing is ever built from a part of a file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace platform {

// What identifies one version of a file: the file (device and inode) and what changes
// with every write to it (size, modification and change times).
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileVersion of(const struct stat& status);
  bool operator==(const FileVersion& other) const;
};

// The outcome of reading a file whole.
struct FileRead {
  Status status;          // success, or why the file could not be read whole
  int error = 0;          // the errno of a failed open (ENOENT: no such file)
  bool tooLarge = false;  // refused for holding more than maxBytes
  std::size_t size = 0;   // the bytes read, at the start of the buffer
  struct stat info {};    // the file as it was while it was read (on success)

  bool ok() const { return status.ok(); }
  bool missing() const { return error == ENOENT; }
};

// How a read makes sure it has the file whole.
enum class ReadCheck {
  // Every byte fstat promised before the read was read up to the end of the file, and
  // the file was the same one of the same size and times before and after. For the
  // files a change is built on (lists), and the caches and databases read once.
  kUnchanged,
  // Read up to the end of the file, and fstat after the read says a regular file of
  // exactly that size. One system call fewer per file, for the thousands of desktop
  // entries a listing reads: a file cut or grown while it was read is still seen, a
  // rewrite to the same size in the instant of the read is not.
  kWhole,
};

// Reads the regular file at path (relative to the open folder, or AT_FDCWD) whole into
// buffer, which keeps its size (it only grows) so that a reader of many files reuses
// it; succeeds only when check holds. A file larger than maxBytes, not a regular file,
// or that cannot be read is refused with the reason (errno text and path).
FileRead readWholeFileInto(int folder, const std::string& path, std::size_t maxBytes,
                           std::string& buffer, ReadCheck check = ReadCheck::kUnchanged);
// The same into a string of exactly the file's bytes.
FileRead readWholeFile(const std::string& path, std::size_t maxBytes, std::string& contents);

// How often a file that changes while it is read is read again before it is refused.
inline constexpr int kReadAttempts = 5;

// Reads a whole regular file of at most maxBytes bytes (as readWholeFileInto does);
// none when it cannot be read whole or is larger.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes);
// The same for a path relative to an open folder (a file descriptor), which spares the
// system walking the folder's own path again for every file in it.
std::optional<std::string> readSmallFileAt(int folder, const std::string& path,
                                           std::size_t maxBytes);
// The same into buffer, for reading many files one after the other: the buffer keeps
// its size (it only grows), and the answer is a view of its first bytes, valid until
// the next use of the buffer.
std::optional<std::string_view> readSmallFileInto(int folder, const std::string& path,
                                                  std::size_t maxBytes, std::string& buffer,
                                                  ReadCheck check = ReadCheck::kUnchanged);

// The path with every link, ".", ".." and "//" resolved (realpath); none when some
// part of it does not exist or cannot be read.
std::optional<std::string> realPath(const std::string& path);

// Whether the path names a regular file this process may execute.
bool isExecutableFile(const std::string& path);

}  // namespace platform
