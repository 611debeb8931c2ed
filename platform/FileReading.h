// Reading a file whole, or not at all. Another program may rewrite a list or an entry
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

// Reads the regular file at path (relative to the open folder, or AT_FDCWD) whole into
// buffer, which keeps its size (it only grows) so that a reader of many files reuses
// it. Succeeds only when every byte fstat promised was read up to the end of the file,
// and the file was the same one of the same size and times before and after. A file
// larger than maxBytes, not a regular file, or that cannot be read is refused with the
// reason (errno text and path).
FileRead readWholeFileInto(int folder, const std::string& path, std::size_t maxBytes,
                           std::string& buffer);
// The same into a string of exactly the file's bytes.
FileRead readWholeFile(const std::string& path, std::size_t maxBytes, std::string& contents);

// How often a file that changes while it is read is read again before it is refused.
inline constexpr int kReadAttempts = 5;

}  // namespace platform
