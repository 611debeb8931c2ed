// The file system as this layer reads it: small files read whole (desktop entries,
// lists, caches, the MIME database), real paths, and whether a program file exists.
// Every read of such a file goes through here, with its size limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads a whole file of at most maxBytes bytes; none when it cannot be read or is larger.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes);
// The same for a path relative to an open folder (a file descriptor), which spares the
// system walking the folder's own path again for every file in it.
std::optional<std::string> readSmallFileAt(int folder, const std::string& path,
                                           std::size_t maxBytes);
// The same into buffer, for reading many files one after the other: the buffer keeps
// its size (it only grows), and the answer is a view of its first bytes, valid until
// the next use of the buffer.
std::optional<std::string_view> readSmallFileInto(int folder, const std::string& path,
                                                  std::size_t maxBytes, std::string& buffer);

// The path with every link, ".", ".." and "//" resolved (realpath); none when some
// part of it does not exist or cannot be read.
std::optional<std::string> realPath(const std::string& path);

// Whether the path names a regular file this process may execute.
bool isExecutableFile(const std::string& path);

}  // namespace platform
