// Changing the user's default application of a MIME type: the one writer of the user's
// mimeapps.list files. It validates before it touches anything, edits losslessly
// (MimeAppsList), writes atomically (AtomicFile), follows and keeps symlinks, keeps
// permissions, and serialises concurrent writers with an exclusive lock.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/MimeAppsList.h"
#include "platform/Platform.h"

namespace platform {

// Makes desktopId the default of every one of mimeTypes for the user, as one change:
// edits configHome/mimeapps.list (creating it and configHome if needed) and, where a
// desktop-specific user list configHome/<desktop>-mimeapps.list (desktops:
// XDG_CURRENT_DESKTOP parts, lowercased) names another default for a type, that list's
// default too (such a list holds only defaults, so nothing else is added to it).
// Every key that sameType accepts as naming a type of the change (an alias, another
// letter case) is changed alike.
//
// Validates first; atomic (temporary file in the real target's folder, fsync, rename;
// symlinks followed and kept, permissions kept); safe between concurrent processes: an
// exclusive lock on the folder of every file that is replaced (a link's final target,
// so that every name of one list shares its lock), taken for the whole read-change-
// write cycle. Each list is read whole or the change is refused (see Files.h);
// a list that another program changed after it was read (which takes no lock) is not
// replaced: the change is made again from what it now holds, a few times, then refused.
//
// When given, verify runs once every list is written and while the locks are still
// held: it reads every type back as readers see it. If it fails, or a list cannot be
// written, the whole change is undone: each list that still holds exactly what this
// change wrote (same file, same bytes) is put back as it was (its previous bytes, or
// removed when the change created it); a list that another program changed meanwhile
// is left as it is. The failure returned says so, and says how each list that could not
// be put back now stands.
//
// Success, or a failure saying what was refused and why (the errno's text and the
// path), with every file and every folder as it was: folders the change created are
// removed again when it is refused. A change waits at most lockWait for a writer that
// holds a lock (whatever signals interrupt the wait), then is refused with that reason.
// Under the lock, temporary files that writers killed earlier left beside the lists
// (see AtomicFile) are removed: only files of that name, and only of processes that no
// longer run.
using VerifyChange = std::function<Status()>;
// Whether a key of a list names the given type of the change; null compares keys byte
// for byte.
using SameTypeKey = std::function<bool(std::string_view type, std::string_view key)>;
inline constexpr std::chrono::milliseconds kLockWait{10000};
Status setUserDefaults(const std::string& configHome, const std::vector<std::string>& desktops,
                       std::span<const std::string> mimeTypes, std::string_view desktopId,
                       const SameTypeKey& sameType = nullptr, const VerifyChange& verify = nullptr,
                       std::chrono::milliseconds lockWait = kLockWait);
// The same change for one type.
Status setUserDefault(const std::string& configHome, const std::vector<std::string>& desktops,
                      std::string_view mimeType, std::string_view desktopId,
                      const MimeAppsList::SameType& sameType = nullptr,
                      const VerifyChange& verify = nullptr,
                      std::chrono::milliseconds lockWait = kLockWait);

// Takes the exclusive lock (flock) on the open file or folder fd, waiting until the
// deadline (of the monotonic clock) at most for another holder to let it go, whatever
// signals interrupt the wait; refused with the reason otherwise.
Status lockExclusive(int fd, const std::string& path,
                     std::chrono::steady_clock::time_point deadline);

// The user's lists a change may edit, in precedence order: configHome/<desktop>-mimeapps.list
// for each valid desktop name (lowercased), then configHome/mimeapps.list last.
std::vector<std::string> userLists(const std::string& configHome,
                                   const std::vector<std::string>& desktops);

// The file a path names once every symlink in its last component is followed
// (absolute, relative and chained links); the path itself when it is no symlink. The
// file found need not exist. None for a loop or an unreadable link.
std::optional<std::string> resolveSymlinks(const std::string& path);

// Replaces a file's contents atomically: the new contents go to a temporary file in the
// same folder, which is flushed to disk and then renamed over the file, so a reader
// (and the disk after a crash) holds the old file or the new one, never a part. Until
// commit() the file is untouched; an AtomicFile destroyed uncommitted removes its
// temporary file.
class AtomicFile final {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Writes contents to a temporary file next to target, with mode (or, when none, the
  // permissions a new file gets under the umask) and, when given, the owner. A write
  // that fails or makes no progress fails the whole.
  Status prepare(const std::string& target, std::string_view contents, std::optional<mode_t> mode,
                 std::optional<std::pair<uid_t, gid_t>> owner);
  // Renames the temporary file over the target.
  Status commit();

  // The file that prepare wrote (its device and inode), which commit puts in the
  // target's place.
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }

 private:
  std::string target_;
  std::string temporary_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace platform
