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

TEST(Files, ReadsWholeFilesOfEverySize) {
  XdgTree tree;
  for (const std::size_t size : {0u, 1u, 16383u, 16384u, 16385u, 1u << 20}) {
    SCOPED_TRACE(size);
    std::string text(size, 'x');
    for (std::size_t i = 0; i < size; i += 97) text[i] = static_cast<char>('a' + i % 26);
    const std::string path = tree.root() + "/file";
    writeFile(path, text);
    std::string got = "left over";
    const FileRead read = readWholeFile(path, 1u << 20, got);
    ASSERT_TRUE(read.ok()) << read.status.toString();
    EXPECT_EQ(got, text);
    EXPECT_EQ(read.size, size);
    EXPECT_EQ(static_cast<std::size_t>(read.info.st_size), size);
  }
}

TEST(Files, RefusesWithTheReason) {
  XdgTree tree;
  const std::string big = tree.root() + "/big";
  writeFile(big, std::string(101, 'x'));
  const std::string fifo = tree.root() + "/fifo";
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
    std::string got = "kept";
    const FileRead read = readWholeFile(c.path, 100, got);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.status.path(), c.path);
    EXPECT_EQ(read.status.reason(), c.reason);
    EXPECT_EQ(read.missing(), c.missing);
    EXPECT_EQ(read.tooLarge, c.tooLarge);
    EXPECT_TRUE(got.empty());
  }
}

}  // namespace
}  // namespace platform
