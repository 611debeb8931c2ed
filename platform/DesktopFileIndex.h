// Which desktop entry file each desktop file ID names: the index of the "applications"
// folders of the data directories. It reads folders (names only), never an entry.
//
// An entry's ID is its path below the folder with "/" turned into "-"
// ("kde4/konsole.desktop" is "kde4-konsole.desktop"). The folder earliest in precedence
// that holds a file with an ID decides for that ID (decidingFolder), whatever that file
// holds and whatever later folders hold: the one rule by which an ID is installed or
// masked, asked by the entry cache (Applications.h) and the associations alike.
//
// A folder holding two files with one ID ("a-b.desktop" and "a/b.desktop") gives it the
// file nearest the top: a file before a subfolder, a shorter subfolder name first.
//
// Each folder on disk is read once, whatever links lead to it: a folder named twice, or
// reached by a link as well as by its own path, counts where it is first met (real paths
// before links). The folders are listed only when a whole folder is asked for, or when
// there are many of them; until then a single ID is looked up by the names its file can
// have, so that one lookup does not read a large folder.
#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Handles.h"
#include "platform/Status.h"

namespace platform {

class DesktopFileIndex final {
 public:
  // ID (with ".desktop") -> the file, relative to its folder.
  using Files = std::unordered_map<std::string, std::string>;
  // An ID's file: the folder that decides the ID, and the file relative to it.
  struct Location {
    std::size_t folder;
    std::string relative;
  };

  // folders: the "applications" folders in precedence order.
  explicit DesktopFileIndex(std::vector<std::string> folders);
  DesktopFileIndex(const DesktopFileIndex&) = delete;
  DesktopFileIndex& operator=(const DesktopFileIndex&) = delete;

  std::size_t folderCount() const { return folders_.size(); }
  const std::string& folder(std::size_t index) const { return folders_[index].path; }
  // The path of a file of a folder, given relative to it.
  std::string pathOf(std::size_t index, std::string_view relative) const;

  // The folder that decides an ID, and its file there; none when no folder holds a file
  // with that ID, or the text is no valid desktop file ID.
  std::optional<Location> decidingFolder(const std::string& id);
  // Every file of one folder, by ID (the folders are listed on first use).
  const Files& filesOf(std::size_t index);
  // The folder, open for reading its files relative to it; -1 when it cannot be opened.
  int openFolder(std::size_t index);

  // The first failure met in examining or opening the folders: a folder that exists but
  // cannot be read (the system's reason, with the path); success when there was none.
  Status problem();

  // The desktop file ID of a file inside one of the folders; none for a file elsewhere.
  // path must have a real folder (no "..", "//" or symlinked folders); the folders are
  // compared by their real paths too.
  std::optional<std::string> idOfFile(const std::string& path) const;

 private:
  using Identity = std::pair<dev_t, ino_t>;
  struct Folder {
    std::string path;
    std::optional<Files> files;  // once listed
    // IDs looked up before the folder was listed, with their file (none: no such file).
    std::unordered_map<std::string, std::optional<std::string>> probed;
    // The folder while it is among the last few used (see openFolder).
    UniqueFd fd;
    bool unopenable = false;  // the folder exists but cannot be opened
    // Whether the folder exists and is not one that an earlier folder already is.
    bool present = false;
  };
  // Keeps the failure as problem(), when it is the first.
  void noteProblem(const std::string& path, const char* what, int error);
  // Finds which folders exist and which are the same folder as an earlier one.
  void identifyFolders();
  // Lists every folder, each folder on disk once.
  void listAll();
  // The file with this ID in one folder, relative to it; null when the folder holds none.
  const std::string* fileIn(std::size_t index, const std::string& id);

  // Up to this many folders, an ID is looked up folder by folder; past it, one listing
  // of them all answers every ID at once.
  static constexpr std::size_t kFoldersLookedUpOneByOne = 16;
  // At most this many folders are open at once: opening another closes the oldest.
  static constexpr std::size_t kMaxOpenFolders = 8;

  std::vector<Folder> folders_;
  std::vector<std::size_t> openFolders_;  // the open folders, in the order opened
  bool identified_ = false;
  Status problem_;  // see problem()
  bool listed_ = false;
  std::set<Identity> tops_;  // the identities of the present folders
  // Once every folder is listed, made when first asked: the first folder holding each
  // ID. The keys are those of the folders' file maps.
  std::optional<std::unordered_map<std::string_view, std::size_t>> firstFolder_;
};

}  // namespace platform
