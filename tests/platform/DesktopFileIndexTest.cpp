// The index of the applications folders and the entry cache over it: which folder
// decides an ID, and which application an ID then is.
#include <gtest/gtest.h>

#include <string>

#include "XdgTree.h"
#include "platform/Applications.h"
#include "platform/DesktopFileIndex.h"
#include "platform/Files.h"

namespace platform {
namespace {

using testsupport::XdgTree;

TEST(DesktopFileIndexTest, TheFirstFolderHoldingAnIdDecidesIt) {
  XdgTree tree;
  tree.program("prog");
  const std::string user = "data/applications/";
  const std::string system = "system/applications/";
  tree.write(user + "both.desktop", "[Desktop Entry]\nType=Application\nExec=missing\n");
  tree.write(system + "both.desktop", "[Desktop Entry]\nType=Application\nExec=prog\n");
  tree.write(system + "kde4/konsole.desktop", "[Desktop Entry]\nType=Application\nExec=prog\n");
  tree.write(system + "kde4-konsole.desktop", "[Desktop Entry]\nType=Application\nExec=prog\n");
  tree.write(system + "vendor/deep/app.desktop", "[Desktop Entry]\nType=Link\n");
  tree.write(system + "plain.desktop", "[Desktop Entry]\nType=Application\nExec=prog\n");

  const struct {
    const char* id;
    std::optional<std::size_t> folder;  // none: no folder holds it
    const char* relative;
    bool installed;
  } cases[] = {
      // The user's broken entry masks the system's good one.
      {"both.desktop", 0, "both.desktop", false},
      // A file before a subfolder.
      {"kde4-konsole.desktop", 1, "kde4-konsole.desktop", true},
      {"vendor-deep-app.desktop", 1, "vendor/deep/app.desktop", false},
      {"plain.desktop", 1, "plain.desktop", true},
      {"absent.desktop", std::nullopt, "", false},
      {"plain", std::nullopt, "", false},  // no ".desktop": no file has it
      {"bad id.desktop", std::nullopt, "", false},
  };
  // Looked up one by one before any listing, and once every folder is listed.
  for (const bool listedFirst : {false, true}) {
    DesktopFileIndex index({tree.applications(), tree.systemApplications()});
    Applications applications(index, tree.bin());
    if (listedFirst) {
      EXPECT_EQ(index.filesOf(1).size(), 4u);
    }
    for (const auto& c : cases) {
      const auto location = index.decidingFolder(c.id);
      ASSERT_EQ(location.has_value(), c.folder.has_value()) << c.id << listedFirst;
      if (location) {
        EXPECT_EQ(location->folder, *c.folder) << c.id << listedFirst;
        EXPECT_EQ(location->relative, c.relative) << c.id << listedFirst;
      }
      const Application* application = applications.find(c.id);
      EXPECT_EQ(application != nullptr, c.installed) << c.id << listedFirst;
      if (application != nullptr) {
        EXPECT_EQ(application->id, c.id);
        EXPECT_EQ(application->path, index.pathOf(*c.folder, c.relative));
      }
    }
    // Every installed application once, under the folder that decides it.
    std::vector<std::string> all;
    for (const Application* application : applications.all()) all.push_back(application->id);
    EXPECT_EQ(all, (std::vector<std::string>{"kde4-konsole.desktop", "plain.desktop"}));
  }
}

TEST(DesktopFileIndexTest, AFileInsideAFolderHasItsId) {
  XdgTree tree;
  tree.write("system/applications/kde4/konsole.desktop", "[Desktop Entry]\n");
  DesktopFileIndex index({tree.applications(), tree.systemApplications()});
  // The folders are compared by their real paths.
  const std::string real = *realPath(tree.systemApplications());
  EXPECT_EQ(index.idOfFile(real + "/kde4/konsole.desktop"), "kde4-konsole.desktop");
  EXPECT_FALSE(index.idOfFile(real + "/../elsewhere/a.desktop"));
  EXPECT_FALSE(index.idOfFile(real + "/kde4/notes.txt"));
  EXPECT_FALSE(index.idOfFile("/tmp/a.desktop"));
}

}  // namespace
}  // namespace platform
