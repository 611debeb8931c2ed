#include "platform/DesktopFileIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

#include "platform/Files.h"
#include "platform/Names.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr std::string_view kSuffix = ".desktop";
constexpr int kMaxDepth = 8;

bool isEntryName(std::string_view name) {
  return name.size() > kSuffix.size() && name.ends_with(kSuffix);
}

// Whether a is the file an ID goes to when both a and b (relative paths) have that ID:
// level by level, a file before a subfolder and a shorter subfolder name first.
bool nearerTop(std::string_view a, std::string_view b) {
  for (;;) {
    const std::size_t slashA = a.find('/');
    const std::size_t slashB = b.find('/');
    if (slashA != slashB) {
      if (slashA == std::string_view::npos) return true;
      if (slashB == std::string_view::npos) return false;
      return slashA < slashB;
    }
    if (slashA == std::string_view::npos) return false;
    a.remove_prefix(slashA + 1);
    b.remove_prefix(slashB + 1);
  }
}

// a followed by b, made at its size at once.
std::string joined(std::string_view a, std::string_view b) {
  std::string result;
  result.reserve(a.size() + b.size());
  result.append(a).append(b);
  return result;
}

// A folder's identity: the same folder under any name, reached through any link.
using Identity = std::pair<dev_t, ino_t>;

Identity identityOf(const struct stat& info) { return Identity{info.st_dev, info.st_ino}; }

// The file (relative to the open folder dir) with this ID, looked up by name: the file
// named so, or a file in a subfolder whose name and "-" begin the ID, nearest the top
// first (as nearerTop orders them). Only real subfolders are entered: a folder behind
// a link may be one that the listing reaches by another route first (it visits each
// folder once), so meeting one sets throughLink and the caller lists the folder instead.
std::optional<std::string> probe(int dir, std::string_view id, int depth,
                                 const std::set<Identity>& tops, bool& throughLink) {
  if (!isEntryName(id)) return std::nullopt;
  struct stat info {};
  const std::string name(id);
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
  if (depth >= kMaxDepth) return std::nullopt;
  for (std::size_t dash = id.find('-'); dash != std::string_view::npos;
       dash = id.find('-', dash + 1)) {
    const std::string folder(id.substr(0, dash));
    if (folder.empty() || folder == "." || folder == ".." || isEntryName(folder)) continue;
    if (::fstatat(dir, folder.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      if (::fstatat(dir, folder.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode)) {
        throughLink = true;
        return std::nullopt;
      }
      continue;
    }
    if (!S_ISDIR(info.st_mode) || tops.count(identityOf(info)) > 0) continue;
    const UniqueFd sub(
        ::openat(dir, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!sub) continue;
    auto found = probe(sub.get(), id.substr(dash + 1), depth + 1, tops, throughLink);
    if (found) return folder + "/" + *found;
    if (throughLink) return std::nullopt;
  }
  return std::nullopt;
}

// One pass over the folders of every applications folder, in precedence order: every
// folder is read once, by its identity, whatever links lead to it and however often.
// Real subfolders come first, all of them, so a folder keeps the IDs of its own path
// (and agrees with probe); a folder reached only through links is read by the first
// link: of the earliest applications folder, the shallowest, then the first by path.
class FolderWalk {
 public:
  using Files = std::unordered_map<std::string, std::string>;
  // seen: the identities of the applications folders themselves.
  explicit FolderWalk(std::set<Identity> seen) : seen_(std::move(seen)) {}

  void walk(const std::string& top, std::size_t index, Files& files) {
    visit(top, "", "", 0, index, files);
  }
  // The first folder that could not be listed, and why; success when none.
  Status problem;

  // After every walk: the folders behind links.
  void followLinks(const std::function<Files&(std::size_t)>& filesOf) {
    while (!links_.empty()) {
      const auto next = links_.begin();
      const Pending link = next->second;
      const std::size_t index = std::get<0>(next->first);
      links_.erase(next);
      struct stat info {};
      if (::stat(link.path.c_str(), &info) != 0 || !seen_.insert(identityOf(info)).second) {
        continue;
      }
      visit(link.path, link.prefix, link.relative, link.depth, index, filesOf(index), true);
    }
  }

 private:
  struct Pending {
    std::string path;
    std::string prefix;
    std::string relative;
    int depth;
  };

  void visit(const std::string& path, const std::string& prefix, const std::string& relative,
             int depth, std::size_t index, Files& files, bool recorded = false) {
    std::vector<std::string> folders;
    if (!list(path, prefix, relative, depth, index, files, recorded, folders)) return;
    // The folder is closed before its subfolders are visited: a walk holds one folder
    // open at a time, however deep.
    std::sort(folders.begin(), folders.end());
    for (const auto& name : folders) {
      visit(path + "/" + name, prefix + name + "-", relative + name + "/", depth + 1, index, files);
    }
  }

  // Reads one folder: its entries into files, its subfolders into folders and the links
  // to folders into links_. False when the folder cannot be read or was read before.
  bool list(const std::string& path, const std::string& prefix, const std::string& relative,
            int depth, std::size_t index, Files& files, bool recorded,
            std::vector<std::string>& folders) {
    const UniqueDir handle(::opendir(path.c_str()));
    DIR* dir = handle.get();
    if (dir == nullptr) {
      if (errno != ENOENT && errno != ENOTDIR) noteFailure(path, errno);
      return false;
    }
    struct stat self {};
    if (!recorded && depth > 0 &&
        (::fstat(::dirfd(dir), &self) != 0 || !seen_.insert(identityOf(self)).second)) {
      return false;
    }
    for (;;) {
      errno = 0;
      const dirent* item = ::readdir(dir);
      if (item == nullptr) {
        if (errno != 0) noteFailure(path, errno);
        break;
      }
      const std::string_view name = item->d_name;
      if (name == "." || name == "..") continue;
      if (isEntryName(name)) {
        // A name that is no valid ID (a line break, a tab, '=' ...) is no application.
        std::string id = joined(prefix, name);
        if (!isValidDesktopFileId(id)) continue;
        std::string file = joined(relative, name);
        // The file stays this one's when the ID is known already.
        const auto [known, added] = files.try_emplace(std::move(id), std::move(file));
        if (!added && nearerTop(file, known->second)) known->second = std::move(file);
        continue;
      }
      if (depth >= kMaxDepth) continue;
      if (item->d_type == DT_DIR) {
        folders.emplace_back(name);
        continue;
      }
      if (item->d_type != DT_LNK && item->d_type != DT_UNKNOWN) continue;
      struct stat info {};
      const std::string child = path + "/" + std::string(name);
      if (::lstat(child.c_str(), &info) != 0) continue;
      if (S_ISDIR(info.st_mode)) {
        folders.emplace_back(name);
      } else if (S_ISLNK(info.st_mode) && ::stat(child.c_str(), &info) == 0 &&
                 S_ISDIR(info.st_mode) && seen_.count(identityOf(info)) == 0) {
        links_.emplace(std::make_tuple(index, depth, relative + std::string(name)),
                       Pending{child, prefix + std::string(name) + "-",
                               relative + std::string(name) + "/", depth + 1});
      }
    }
    return true;
  }

  void noteFailure(const std::string& path, int error) {
    if (problem.ok()) {
      problem = Status::fileError(kStatusIOError, path,
                                  std::string("cannot be listed: ") + std::strerror(error));
    }
  }

  std::set<Identity> seen_;
  // Folders behind links, waiting until every real folder is read.
  std::map<std::tuple<std::size_t, int, std::string>, Pending> links_;
};

}  // namespace

DesktopFileIndex::DesktopFileIndex(std::vector<std::string> folders) {
  for (auto& folder : folders) {
    folders_.emplace_back();
    folders_.back().path = std::move(folder);
  }
}

void DesktopFileIndex::identifyFolders() {
  if (identified_) return;
  identified_ = true;
  tops_.clear();
  for (auto& folder : folders_) {
    struct stat info {};
    // A folder whose path holds a control character would put it into every path of
    // its entries, and so into the listings.
    const bool examined = ::stat(folder.path.c_str(), &info) == 0;
    if (!examined && errno != ENOENT && errno != ENOTDIR) {
      noteProblem(folder.path, "cannot be examined", errno);
    }
    folder.present = !hasControlCharacter(folder.path) && examined && S_ISDIR(info.st_mode) &&
                     tops_.insert(identityOf(info)).second;
  }
}

void DesktopFileIndex::noteProblem(const std::string& path, const char* what, int error) {
  if (problem_.ok()) {
    problem_ =
        Status::fileError(kStatusIOError, path, std::string(what) + ": " + std::strerror(error));
  }
}

Status DesktopFileIndex::problem() {
  identifyFolders();
  return problem_;
}

void DesktopFileIndex::listAll() {
  if (listed_) return;
  listed_ = true;
  identifyFolders();
  FolderWalk walk(tops_);
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    folders_[i].files.emplace();
    if (folders_[i].present) walk.walk(folders_[i].path, i, *folders_[i].files);
  }
  walk.followLinks([this](std::size_t index) -> Files& { return *folders_[index].files; });
  if (problem_.ok()) problem_ = walk.problem;
  for (auto& folder : folders_) folder.probed.clear();
  firstFolder_.reset();
}

const DesktopFileIndex::Files& DesktopFileIndex::filesOf(std::size_t index) {
  // A folder that does not exist (or is an earlier one again) holds nothing, and asking
  // for it lists nothing: the other folders are listed only when needed.
  identifyFolders();
  if (!folders_[index].present) {
    static const Files kNone;
    return kNone;
  }
  listAll();
  return *folders_[index].files;
}

int DesktopFileIndex::openFolder(std::size_t index) {
  Folder& folder = folders_[index];
  if (folder.fd) return folder.fd.get();
  identifyFolders();
  if (!folder.present || folder.unopenable) return -1;
  // A system may have thousands of folders: only the last few opened stay open.
  if (openFolders_.size() >= kMaxOpenFolders) {
    folders_[openFolders_.front()].fd.reset();
    openFolders_.erase(openFolders_.begin());
  }
  folder.fd.reset(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.fd) {
    // Out of file descriptors is for now; a folder that cannot be read stays so.
    folder.unopenable = errno != EMFILE && errno != ENFILE;
    noteProblem(folder.path, "cannot be opened", errno);
    return -1;
  }
  openFolders_.push_back(index);
  return folder.fd.get();
}

const std::string* DesktopFileIndex::fileIn(std::size_t index, const std::string& id) {
  Folder& folder = folders_[index];
  if (!isValidDesktopFileId(id)) return nullptr;
  if (folder.files) {
    const auto found = folder.files->find(id);
    return found == folder.files->end() ? nullptr : &found->second;
  }
  const int fd = openFolder(index);
  if (fd < 0) return nullptr;
  auto found = folder.probed.find(id);
  if (found == folder.probed.end()) {
    bool throughLink = false;
    auto file = probe(fd, id, 0, tops_, throughLink);
    // Behind a link, only the listing knows which route reaches a folder first.
    if (throughLink) {
      const auto& files = filesOf(index);
      const auto listed = files.find(id);
      return listed == files.end() ? nullptr : &listed->second;
    }
    found = folder.probed.emplace(id, std::move(file)).first;
  }
  return found->second ? &*found->second : nullptr;
}

std::string DesktopFileIndex::pathOf(std::size_t index, std::string_view relative) const {
  const std::string& folder = folders_[index].path;
  std::string path;
  path.reserve(folder.size() + 1 + relative.size());
  path.append(folder).append(1, '/').append(relative);
  return path;
}

std::optional<DesktopFileIndex::Location> DesktopFileIndex::decidingFolder(const std::string& id) {
  if (!isValidDesktopFileId(id)) return std::nullopt;
  // Among many folders, one listing of them all answers every ID at once, where looking
  // an ID up folder by folder would cost each ID every folder.
  if (!listed_ && folders_.size() > kFoldersLookedUpOneByOne) listAll();
  if (listed_) {
    // Once listed, one look at the index: asking for every ID of a long list of folders
    // costs nothing per folder.
    if (!firstFolder_) {
      firstFolder_.emplace();
      for (std::size_t i = 0; i < folders_.size(); ++i) {
        for (const auto& [known, file] : *folders_[i].files) firstFolder_->try_emplace(known, i);
      }
    }
    const auto found = firstFolder_->find(id);
    if (found == firstFolder_->end()) return std::nullopt;
    return Location{found->second, folders_[found->second].files->at(id)};
  }
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    if (const std::string* file = fileIn(i, id)) return Location{i, *file};
  }
  return std::nullopt;
}

std::optional<std::string> DesktopFileIndex::idOfFile(const std::string& path) const {
  if (!path.ends_with(kSuffix)) return std::nullopt;
  for (const auto& folder : folders_) {
    // The folder as the file's path names it: both real paths.
    const std::string prefix = realPath(folder.path).value_or(folder.path) + "/";
    if (path.size() <= prefix.size() || !path.starts_with(prefix)) continue;
    std::string id = path.substr(prefix.size());
    if (id.find("//") != std::string::npos || id.find("/../") != std::string::npos ||
        id.starts_with("../")) {
      continue;
    }
    for (char& c : id) {
      if (c == '/') c = '-';
    }
    return id;
  }
  return std::nullopt;
}

}  // namespace platform
