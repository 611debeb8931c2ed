#include "platform/MimeAppsWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/DesktopEntry.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/MimeAppsList.h"
#include "platform/MimeDatabase.h"
#include "platform/XdgDirs.h"

namespace platform {
namespace {

constexpr int kMaxSymlinks = 40;
// Interrupted writes are made again, but only so often.
constexpr int kMaxInterruptions = 100;
// How often a change is made again from what the lists now hold when another program
// wrote one meanwhile.
constexpr int kChangeAttempts = 3;
// How long a list written just before it is read must stay as it is to be taken.
constexpr long kSettleMilliseconds = 20;
// The same for a list that looks cut off (empty, or ending inside a line), as an in-place
// rewrite leaves it between its truncation and its last write: a rewriter held up for
// longer than the short pause must not have its half-written list taken for the list.
constexpr long kCutSettleMilliseconds = 500;
// At most this many pauses are made for one list that stays cut off, whatever the clock
// says of its time (one in the future stays "just written").
constexpr int kMaxSettlePauses = kCutSettleMilliseconds / kSettleMilliseconds + 5;

// A failure of a system call on path: permission problems are told apart from others.
Status failErrno(const std::string& path, const std::string& what, int error) {
  const Status::Code code = (error == EACCES || error == EPERM || error == EROFS)
                                ? kStatusPermissionDenied
                                : kStatusIOError;
  return Status::fileError(code, path, what + ": " + std::strerror(error));
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writable for this process and not made read-only by its mode: a file or folder whose
// owner made it read-only is refused even to a process that could override that.
bool writable(const std::string& path, const struct stat& status) {
  return (status.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// Writes all of data, or fails with the reason: a write that makes no progress fails,
// and an interrupted write is made again only so often.
Status writeAll(int fd, std::string_view data, const std::string& path) {
  int interruptions = 0;
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR && ++interruptions < kMaxInterruptions) continue;
      return failErrno(path, "cannot be written", errno);
    }
    if (n == 0) {
      return Status::fileError(kStatusIOError, path,
                               "cannot be written: the write made no progress");
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return Status();
}

// A user list as a change found it, under the lock.
struct ListState {
  std::string path;    // as named in the configuration folder
  std::string target;  // the real file, symlinks followed
  bool isMain = false;
  bool exists = false;
  std::string bytes;
  FileVersion version;  // of the file read, when it exists
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Whether a file was written in the last `within` milliseconds: a program that rewrites
// it in place (truncating it, then writing it again) may not be done with it.
bool justWritten(const struct stat& status, long within) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return true;
  const auto ms = [](const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  };
  return ms(now) - ms(status.st_mtim) < within;
}

// Whether a list's bytes look like a part of one: nothing at all, or a last line without
// its line feed.
bool looksCut(const std::string& bytes) { return bytes.empty() || bytes.back() != '\n'; }

// Reads the list at path whole (following symlinks). A missing list is no error. A list
// written in the last moments counts only once it has stayed as it is for a while (and
// for longer when it looks cut off), so that the empty or partial file that an in-place
// rewrite leaves for an instant is never taken for the list.
Status readList(const std::string& path, bool isMain, ListState& state) {
  const auto target = resolveSymlinks(path);
  if (!target) return Status::fileError(kStatusIOError, path, "cannot follow the symlink");
  int pauses = 0;
  for (int attempt = 0;;) {
    state = ListState{};
    state.path = path;
    state.target = *target;
    state.isMain = isMain;
    const FileRead read = readWholeFile(*target, kMaxListBytes, state.bytes);
    if (read.missing()) return Status();
    if (read.tooLarge) {
      return Status::fileError(kStatusNotEditable, *target,
                               "larger than " + std::to_string(kMaxListBytes >> 20) +
                                   " MB, the most any reader of it reads");
    }
    if (!read.ok()) return read.status;
    state.exists = true;
    state.version = FileVersion::of(read.info);
    state.mode = read.info.st_mode & 07777;
    state.uid = read.info.st_uid;
    state.gid = read.info.st_gid;
    const bool cut = looksCut(state.bytes);
    if (!justWritten(read.info, cut ? kCutSettleMilliseconds : kSettleMilliseconds) ||
        pauses == kMaxSettlePauses) {
      return Status();
    }
    const timespec pause{0, kSettleMilliseconds * 1000000L};
    (void)::nanosleep(&pause, nullptr);
    ++pauses;
    struct stat now {};
    if (::lstat(target->c_str(), &now) == 0 && FileVersion::of(now) == state.version) {
      // Unchanged: taken, unless it looks cut off and is still young; then it is
      // looked at again after another pause.
      if (!cut) return Status();
      continue;
    }
    if (++attempt == kChangeAttempts) {
      return Status::fileError(
          kStatusIOError, *target,
          "another program kept writing it (" + std::to_string(kChangeAttempts) + " attempts)");
    }
  }
}

// Whether the list is still the file, of the same bytes, that was read (or still
// missing): another program that takes no lock may have written it since.
bool unchangedSinceRead(const ListState& state) {
  struct stat status {};
  if (::lstat(state.target.c_str(), &status) != 0) return !state.exists && errno == ENOENT;
  return state.exists && FileVersion::of(status) == state.version;
}

// One list to rewrite: where its contents go and what they become.
struct PlannedEdit {
  const ListState* list = nullptr;
  std::string contents;
};

// Applies the change to the list as read, and checks that the result can be written.
// The main list is made when it does not exist; a missing desktop-specific list, or
// one that names no default for any of the types, is left alone.
Status planEdit(const ListState& state, std::span<const std::string> mimeTypes,
                std::string_view desktopId, const SameTypeKey& sameType,
                std::optional<PlannedEdit>& plan) {
  if (!state.isMain && !state.exists) return Status();
  const std::string& before = state.bytes;
  auto list = MimeAppsList::parse(before);
  const auto sameTypeOf = [&](const std::string& type) -> MimeAppsList::SameType {
    if (!sameType) return nullptr;
    return [&sameType, &type](std::string_view key) { return sameType(type, key); };
  };
  const auto refuseUnlessEditable = [&]() -> Status {
    if (list.editable()) return Status();
    return Status::fileError(kStatusNotEditable, state.target,
                             "cannot be edited without loss: " + list.problems().front(),
                             list.firstProblemLine());
  };
  if (state.isMain) {
    if (Status s = refuseUnlessEditable(); !s.ok()) return s;
    for (const auto& type : mimeTypes) list.setDefault(type, desktopId, sameTypeOf(type));
  } else {
    // A desktop-specific list takes precedence where it names a default for a type;
    // there its default changes too. Such a list may hold only defaults (readers
    // ignore associations in it), so nothing else is added to it.
    for (const auto& type : mimeTypes) {
      if (list.hasDefault(type, sameTypeOf(type))) {
        list.setDefaultApplication(type, desktopId, sameTypeOf(type));
      }
    }
    if (list.serialize() == before) return Status();
    if (Status s = refuseUnlessEditable(); !s.ok()) return s;
  }
  PlannedEdit edit{&state, list.serialize()};
  if (state.exists && edit.contents == before) return Status();
  // A list grown past the limit would be passed over whole by every reader.
  if (edit.contents.size() > kMaxListBytes) {
    return Status::fileError(kStatusNotEditable, state.target,
                             "the change would make it larger than " +
                                 std::to_string(kMaxListBytes >> 20) +
                                 " MB, the most any reader of it reads");
  }

  if (state.exists) {
    struct stat status {};
    if (::stat(state.target.c_str(), &status) != 0) {
      return failErrno(state.target, "cannot be examined", errno);
    }
    if (!writable(state.target, status)) {
      return Status::fileError(kStatusPermissionDenied, state.target, "not writable");
    }
  }
  const std::string folder = folderOf(state.target);
  struct stat folderStatus {};
  if (::stat(folder.c_str(), &folderStatus) != 0) {
    return failErrno(folder, "cannot be examined", errno);
  }
  if (!writable(folder, folderStatus)) {
    return Status::fileError(kStatusPermissionDenied, folder, "the folder is not writable");
  }
  plan = std::move(edit);
  return Status();
}

}  // namespace

std::vector<std::string> userLists(const std::string& configHome,
                                   const std::vector<std::string>& desktops) {
  std::vector<std::string> lists;
  for (const auto& desktop : desktops) {
    const std::string name = lowercase(desktop);
    if (!isValidDesktopName(name)) continue;
    const std::string path = configHome + "/" + name + "-mimeapps.list";
    if (std::find(lists.begin(), lists.end(), path) == lists.end()) lists.push_back(path);
  }
  lists.push_back(configHome + "/mimeapps.list");
  return lists;
}

std::optional<std::string> resolveSymlinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxSymlinks; ++hops) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return std::nullopt;
    link.resize(static_cast<std::size_t>(n));
    current = link.starts_with('/') ? link : folderOf(current) + "/" + link;
  }
  return std::nullopt;
}

AtomicFile::~AtomicFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

Status AtomicFile::prepare(const std::string& target, std::string_view contents,
                           std::optional<mode_t> mode,
                           std::optional<std::pair<uid_t, gid_t>> owner) {
  target_ = target;
  const std::string folder = folderOf(target);
  UniqueFd fd;
  for (unsigned attempt = 0; fd.get() < 0; ++attempt) {
    const std::string name = folder + "/." + baseOf(target) + "." + std::to_string(::getpid()) +
                             "-" + std::to_string(attempt) + ".tmp";
    fd.reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    mode ? *mode : 0666));
    if (fd.get() >= 0) {
      temporary_ = name;
    } else if ((errno != EEXIST && errno != EINTR) || attempt > 100) {
      return failErrno(folder, "cannot create a file in the folder", errno);
    }
  }
  // The mode given at creation passes through the umask; an existing file's mode is
  // restored exactly.
  if (mode && ::fchmod(fd.get(), *mode) != 0) {
    return failErrno(temporary_, "cannot set the permissions", errno);
  }
  if (owner && (owner->first != ::geteuid() || owner->second != ::getegid())) {
    // Giving the file back to its owner takes privilege; without it the file becomes
    // the writer's, as any rewrite by that user would make it.
    (void)!::fchown(fd.get(), owner->first, owner->second);
  }
  if (Status s = writeAll(fd.get(), contents, temporary_); !s.ok()) return s;
  if (::fsync(fd.get()) != 0) return failErrno(temporary_, "cannot be written", errno);
  struct stat written {};
  if (::fstat(fd.get(), &written) != 0) return failErrno(temporary_, "cannot be examined", errno);
  device_ = written.st_dev;
  inode_ = written.st_ino;
  if (!fd.close()) return failErrno(temporary_, "cannot be written", errno);
  return Status();
}

Status AtomicFile::commit() {
  if (temporary_.empty()) return Status::fileError(kStatusIOError, target_, "nothing prepared");
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return failErrno(target_, "cannot be replaced", errno);
  }
  // The folder is not flushed: the contents are on disk before the rename, so after a
  // crash the file is the old one or the new one, whole, never empty or a part. Only a
  // change made just before a power loss may be lost, as with any desktop program.
  temporary_.clear();
  return Status();
}

namespace {

// The process ID in the name of a temporary file that AtomicFile made for the file
// named base (".BASE.PID-N.tmp"); none for any other name.
std::optional<pid_t> temporaryOwner(std::string_view name, std::string_view base) {
  const std::string head = "." + std::string(base) + ".";
  if (!name.starts_with(head) || !name.ends_with(".tmp")) return std::nullopt;
  std::string_view rest = name.substr(head.size(), name.size() - head.size() - 4);
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == rest.size()) {
    return std::nullopt;
  }
  const auto digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return std::nullopt;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// Removes what writers killed mid-change left beside the list at target (symlinks
// followed): its temporary files whose process no longer runs.
void removeLeftovers(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string base = baseOf(target);
  const UniqueDir dir(::opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* item = ::readdir(dir.get())) {
    const auto owner = temporaryOwner(item->d_name, base);
    if (!owner || *owner <= 0 || *owner == ::getpid()) continue;
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;  // it runs, or may
    ::unlinkat(::dirfd(dir.get()), item->d_name, 0);
  }
}

// The folders a change created, removed again (when empty) unless the change is kept.
class CreatedFolders final {
 public:
  CreatedFolders() = default;
  CreatedFolders(const CreatedFolders&) = delete;
  CreatedFolders& operator=(const CreatedFolders&) = delete;
  ~CreatedFolders() {
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) ::rmdir(it->c_str());
  }
  void add(std::string folder) { folders_.push_back(std::move(folder)); }
  void keep() { folders_.clear(); }

 private:
  std::vector<std::string> folders_;
};

Status makeFolders(const std::string& path, CreatedFolders& created) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string prefix = path.substr(0, slash);
    start = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (prefix.empty()) continue;
    if (::mkdir(prefix.c_str(), 0700) == 0) {
      created.add(prefix);
    } else if (errno != EEXIST) {
      return failErrno(prefix, "cannot create the folder", errno);
    }
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return failErrno(path, "cannot be examined", errno);
  if (!S_ISDIR(status.st_mode)) return Status::fileError(kStatusIOError, path, "not a folder");
  return Status();
}

// Exclusive locks on the folders of the files a change replaces, each folder once,
// held until this goes.
class FolderLocks final {
 public:
  // Locks the folder of every target whose folder exists, in one order for every
  // writer (device, inode), so that writers that share several folders never wait on
  // each other in a circle.
  Status lock(const std::vector<std::string>& targets,
              std::chrono::steady_clock::time_point deadline) {
    struct Folder {
      std::string path;
      UniqueFd fd;
      dev_t device;
      ino_t inode;
    };
    std::vector<Folder> folders;
    for (const auto& target : targets) {
      const std::string path = folderOf(target);
      UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR) continue;  // nothing to replace there
        return failErrno(path, "cannot be opened", errno);
      }
      struct stat status {};
      if (::fstat(fd.get(), &status) != 0) return failErrno(path, "cannot be examined", errno);
      const bool known = std::any_of(folders.begin(), folders.end(), [&](const Folder& f) {
        return f.device == status.st_dev && f.inode == status.st_ino;
      });
      if (!known) folders.push_back(Folder{path, std::move(fd), status.st_dev, status.st_ino});
    }
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
      return std::pair(a.device, a.inode) < std::pair(b.device, b.inode);
    });
    for (auto& folder : folders) {
      if (Status s = lockExclusive(folder.fd.get(), folder.path, deadline); !s.ok()) return s;
      held_.push_back(std::move(folder.fd));
      paths_.push_back(folder.path);
    }
    return Status();
  }
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::vector<UniqueFd> held_;
  std::vector<std::string> paths_;
};

// The status with more said after its reason.
Status withMore(const Status& status, const std::string& more) {
  if (more.empty()) return status;
  const std::string reason = status.reason().empty() ? more : status.reason() + "; " + more;
  if (status.path().empty()) return Status::error(status.code(), reason);
  return Status::fileError(status.code(), status.path(), reason, status.line());
}

// A list this change replaced: what it held before and what was written.
struct Replaced {
  const ListState* list;
  const std::string* contents;
  dev_t device;
  ino_t inode;
};

// Undoes the change of each list that still holds exactly what it wrote (the same
// file, the same bytes); leaves any other alone. Answers what could not be undone and
// how each such list now stands; empty when every list is as it was.
std::string undo(const std::vector<Replaced>& replaced) {
  std::string report;
  const auto note = [&](const std::string& text) { report += (report.empty() ? "" : "; ") + text; };
  for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
    const ListState& list = *it->list;
    const std::string& target = list.target;
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
      note(target + " could not be put back as it was (" + std::strerror(errno) +
           "): it may hold this change");
      continue;
    }
    if (status.st_dev != it->device || status.st_ino != it->inode) {
      note(target +
           " was left as it is: another program replaced it after this change was written");
      continue;
    }
    std::string now;
    if (const FileRead read = readWholeFile(target, kMaxListBytes, now); !read.ok()) {
      note(target + " could not be put back as it was (" + read.status.reason() +
           "): it holds this change");
      continue;
    }
    if (now != *it->contents) {
      note(target + " was left as it is: another program changed it after this change was written");
      continue;
    }
    if (!list.exists) {
      if (::unlink(target.c_str()) != 0) {
        note(target + " could not be put back as it was (cannot be removed: " +
             std::strerror(errno) + "): it holds this change");
      }
      continue;
    }
    AtomicFile file;
    Status restored =
        file.prepare(target, list.bytes, list.mode, std::make_pair(list.uid, list.gid));
    if (restored.ok()) restored = file.commit();
    if (!restored.ok()) {
      note(target + " could not be put back as it was (" + restored.reason() +
           "): it holds this change");
    }
  }
  return report;
}

}  // namespace

Status lockExclusive(int fd, const std::string& folder,
                     std::chrono::steady_clock::time_point deadline) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Status();
    if (errno != EWOULDBLOCK && errno != EINTR) return failErrno(folder, "cannot be locked", errno);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return Status::fileError(kStatusIOError, folder, "another process holds the lock");
    }
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now))
            .count();
    const timespec wait{static_cast<time_t>(nanoseconds / 1000000000),
                        static_cast<long>(nanoseconds % 1000000000)};
    (void)::nanosleep(&wait, nullptr);  // interrupted: the pause is only shorter
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

Status setUserDefaults(const std::string& configHome, const std::vector<std::string>& desktops,
                       std::span<const std::string> mimeTypes, std::string_view desktopId,
                       const SameTypeKey& sameType, const VerifyChange& verify,
                       std::chrono::milliseconds lockWait) {
  const auto deadline = std::chrono::steady_clock::now() + lockWait;
  if (mimeTypes.empty()) return Status::error(kStatusInvalidArgument, "no MIME type to change");
  for (const auto& type : mimeTypes) {
    if (!isValidMimeType(type)) {
      return Status::error(kStatusInvalidArgument, "\"" + type + "\" is not a valid MIME type");
    }
  }
  if (!isValidDesktopFileId(desktopId)) {
    return Status::error(kStatusInvalidArgument,
                         std::string("\"").append(desktopId) + "\" is not a valid desktop file ID");
  }
  if (configHome.empty() || configHome.front() != '/') {
    return Status::fileError(kStatusInvalidArgument, configHome,
                             "the configuration folder is not an absolute path");
  }
  CreatedFolders created;
  if (Status s = makeFolders(configHome, created); !s.ok()) return s;

  // Every writer takes these locks for its whole read-change-write cycle, so no change
  // made by a concurrent writer is lost. They guard the folders where the files are
  // replaced: a list reached through links from several configuration folders has one
  // lock. A link changed before the locks were taken is followed again.
  const std::vector<std::string> paths = userLists(configHome, desktops);
  FolderLocks locks;
  std::vector<std::string> targets;
  for (int attempt = 0;; ++attempt) {
    targets.clear();
    for (const auto& path : paths) {
      const auto target = resolveSymlinks(path);
      if (!target) return Status::fileError(kStatusIOError, path, "cannot follow the symlink");
      targets.push_back(*target);
    }
    locks = FolderLocks();
    if (Status s = locks.lock(targets, deadline); !s.ok()) return s;
    bool same = true;
    for (std::size_t i = 0; i < paths.size() && same; ++i) {
      same = resolveSymlinks(paths[i]) == targets[i];
    }
    if (same) break;
    if (attempt + 1 == kChangeAttempts) {
      return Status::fileError(kStatusIOError, paths.back(),
                               "its symlinks changed while the change was made");
    }
  }
  for (const auto& target : targets) removeLeftovers(target);

  // Read, change, write; made again from what a list now holds when another program
  // wrote it meanwhile.
  std::vector<ListState> lists(paths.size());
  std::vector<PlannedEdit> plans;
  std::vector<std::unique_ptr<AtomicFile>> files;
  for (int attempt = 0;; ++attempt) {
    plans.clear();
    files.clear();
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (Status s = readList(paths[i], i + 1 == paths.size(), lists[i]); !s.ok()) return s;
    }
    for (const auto& list : lists) {
      std::optional<PlannedEdit> plan;
      if (Status s = planEdit(list, mimeTypes, desktopId, sameType, plan); !s.ok()) return s;
      if (plan) plans.push_back(std::move(*plan));
    }
    for (const auto& plan : plans) {
      files.push_back(std::make_unique<AtomicFile>());
      const ListState& list = *plan.list;
      if (Status s = files.back()->prepare(
              list.target, plan.contents,
              list.exists ? std::optional<mode_t>(list.mode) : std::nullopt,
              list.exists ? std::optional(std::make_pair(list.uid, list.gid)) : std::nullopt);
          !s.ok()) {
        return s;
      }
    }
    if (std::all_of(lists.begin(), lists.end(), unchangedSinceRead)) break;
    if (attempt + 1 == kChangeAttempts) {
      return Status::fileError(kStatusIOError, paths.back(),
                               "another program kept changing the lists while the change was "
                               "made (" +
                                   std::to_string(kChangeAttempts) + " attempts)");
    }
  }

  std::vector<Replaced> replaced;
  Status outcome;
  for (std::size_t i = 0; i < files.size() && outcome.ok(); ++i) {
    outcome = files[i]->commit();
    if (outcome.ok()) {
      replaced.push_back(
          Replaced{plans[i].list, &plans[i].contents, files[i]->device(), files[i]->inode()});
    }
  }
  if (outcome.ok() && verify) outcome = verify();
  if (!outcome.ok()) return withMore(outcome, undo(replaced));
  created.keep();
  return Status();
}

Status setUserDefault(const std::string& configHome, const std::vector<std::string>& desktops,
                      std::string_view mimeType, std::string_view desktopId,
                      const MimeAppsList::SameType& sameType, const VerifyChange& verify,
                      std::chrono::milliseconds lockWait) {
  const std::string type(mimeType);
  SameTypeKey sameKey;
  if (sameType)
    sameKey = [&sameType](std::string_view, std::string_view key) { return sameType(key); };
  return setUserDefaults(configHome, desktops, std::span<const std::string>(&type, 1), desktopId,
                         sameKey, verify, lockWait);
}

}  // namespace platform
