/*
 * Tests the whole-file readers. readWholeFileInto, in both ReadCheck modes, must return the exact
 * bytes, size and stat data for sizes on either side of 16384 and 65536 and for a file of exactly
 * the 1 MiB limit, reusing one buffer throughout. readWholeFile and readWholeFileInto must refuse
 * a missing file, an oversized file, a FIFO and a folder, each with the same reason, path and
 * flags.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "XdgTree.h"
#include "platform/Files.h"

namespace platform {
namespace {

using testsupport::writeFile;
using testsupport::XdgTree;

// Every size runs under both modes, so each mode must give the same bytes.
constexpr ReadCheck kChecks[] = {ReadCheck::kUnchanged, ReadCheck::kWhole};

TEST(Files, ReadsWholeFilesOfEverySize) {
  XdgTree tree;
  for (const ReadCheck check : kChecks) {
    // One buffer for every file, as a reader of many files keeps it: a smaller file
    // after a larger one must not bring the larger one's bytes along.
    std::string buffer;
    // 1u << 20 equals the limit passed to the reader below, so a file exactly at the limit must be
    // read whole; the final 3 comes right after that largest file.
    for (const std::size_t size :
         {0u, 1u, 16383u, 16384u, 16385u, 65535u, 65536u, 65537u, 1u << 20, 3u}) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", check " << static_cast<int>(check));
      std::string text(size, 'x');
      // Every 97th byte gets a letter so that a shifted or repeated chunk does not compare equal;
      // byte 97, for example, gets 'a' + 97 % 26 = 't'.
      for (std::size_t i = 0; i < size; i += 97) text[i] = static_cast<char>('a' + i % 26);
      const std::string path = tree.root() + "/file";
      writeFile(path, text);
      const FileRead read = readWholeFileInto(AT_FDCWD, path, 1u << 20, buffer, check);
      ASSERT_TRUE(read.ok()) << read.status.toString();
      // The buffer is cut to read.size, so it may hold more than the file; the size itself is
      // checked next.
      EXPECT_EQ(std::string_view(buffer).substr(0, read.size), text);
      EXPECT_EQ(read.size, size);
      EXPECT_EQ(static_cast<std::size_t>(read.info.st_size), size);
    }
  }
}

TEST(Files, RefusesWithTheReason) {
  XdgTree tree;
  const std::string big = tree.root() + "/big";
  // 101 bytes is one more than the limit of 100 passed below.
  writeFile(big, std::string(101, 'x'));
  const std::string fifo = tree.root() + "/fifo";
  // A named pipe exists but must be reported as not a regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
    bool missing;
    bool tooLarge;
  } cases[] = {
      {tree.root() + "/none", "cannot be opened: No such file or directory", true, false},
      {big, "larger than 100 bytes", false, true},
      {fifo, "not a regular file", false, false},
      {tree.root(), "not a regular file", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Seeded so that the check below shows a refused read empties the output rather than leaving
    // it as it was.
    std::string got = "kept";
    const FileRead read = readWholeFile(c.path, 100, got);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.status.path(), c.path);
    EXPECT_EQ(read.status.reason(), c.reason);
    EXPECT_EQ(read.missing(), c.missing);
    EXPECT_EQ(read.tooLarge, c.tooLarge);
    EXPECT_TRUE(got.empty());
    // Read first and examined after, the same files are refused for the same reasons.
    std::string buffer;
    const FileRead whole = readWholeFileInto(AT_FDCWD, c.path, 100, buffer, ReadCheck::kWhole);
    EXPECT_FALSE(whole.ok());
    EXPECT_EQ(whole.status.reason(), c.reason);
    EXPECT_EQ(whole.missing(), c.missing);
    EXPECT_EQ(whole.tooLarge, c.tooLarge);
  }
}

}  // namespace
}  // namespace platform
