#include "platform/Applications.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>

#include "platform/DesktopExec.h"
#include "platform/Handles.h"
#include "platform/MimeAppsList.h"
#include "platform/XdgDirs.h"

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

// How many processors this process may run on.
unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

// a followed by b, made at its size at once.
std::string joined(std::string_view a, std::string_view b) {
  std::string result;
  result.reserve(a.size() + b.size());
  result.append(a).append(b);
  return result;
}

// A folder's identity: the same folder under any name, reached through any link.
using FolderIdentity = std::pair<dev_t, ino_t>;

FolderIdentity identityOf(const struct stat& info) {
  return FolderIdentity{info.st_dev, info.st_ino};
}

// The file (relative to the open folder dir) with this ID, looked up by name: the file
// named so, or a file in a subfolder whose name and "-" begin the ID, nearest the top
// first (as nearerTop orders them). Only real subfolders are entered: a folder behind
// a link may be one that the listing reaches by another route first (it visits each
// folder once), so meeting one sets throughLink and the caller lists the folder instead.
std::optional<std::string> probe(int dir, std::string_view id, int depth,
                                 const std::set<FolderIdentity>& tops, bool& throughLink) {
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
  explicit FolderWalk(std::set<FolderIdentity> seen) : seen_(std::move(seen)) {}

  void walk(const std::string& top, std::size_t index, Files& files) {
    visit(top, "", "", 0, index, files);
  }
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
    if (dir == nullptr) return false;
    struct stat self {};
    if (!recorded && depth > 0 &&
        (::fstat(::dirfd(dir), &self) != 0 || !seen_.insert(identityOf(self)).second)) {
      return false;
    }
    while (const dirent* item = ::readdir(dir)) {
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

  std::set<FolderIdentity> seen_;
  // Folders behind links, waiting until every real folder is read.
  std::map<std::tuple<std::size_t, int, std::string>, Pending> links_;
};

// A file of a folder's listing, ordered by its ID: the ID's first 16 bytes, held as two
// numbers, order most pairs without a look at the names.
struct SortedFile {
  explicit SortedFile(const std::pair<const std::string, std::string>& listed) : file(&listed) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, listed.first.data(), std::min(listed.first.size(), sizeof bytes));
    for (std::size_t i = 0; i < 8; ++i) {
      high = high << 8 | bytes[i];
      low = low << 8 | bytes[8 + i];
    }
  }
  friend bool operator<(const SortedFile& a, const SortedFile& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.file->first < b.file->first;
  }

  // The ID's first bytes, the first the highest; 0 past its end.
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  const std::pair<const std::string, std::string>* file;
};

// The keys read of every entry, in this order (the places of Slot), then the localized
// names: only those that decide whether the entry is installed, what it answers, and how
// it ranks among entries of the same name.
enum Slot : std::size_t {
  kType,
  kHidden,
  kTryExec,
  kExec,
  kName,
  kMimeType,
  kNoDisplay,
  kOnlyShowIn,
  kNotShowIn,
  kLocalizedNames
};
constexpr std::array<std::string_view, kLocalizedNames> kEntryKeys = {
    "Type",     "Hidden",    "TryExec",    "Exec",     "Name",
    "MimeType", "NoDisplay", "OnlyShowIn", "NotShowIn"};

}  // namespace

Applications::Applications(std::vector<std::string> folders, std::optional<std::string> searchPath,
                           std::vector<std::string> languages)
    : searchPath_(std::move(searchPath)) {
  for (const std::string& language : languages)
    localizedNameKeys_.push_back("Name[" + language + "]");
  entryKeys_.assign(kEntryKeys.begin(), kEntryKeys.end());
  entryKeys_.insert(entryKeys_.end(), localizedNameKeys_.begin(), localizedNameKeys_.end());
  for (auto& folder : folders) {
    folders_.emplace_back();
    folders_.back().path = std::move(folder);
  }
}

void Applications::identifyFolders() {
  if (identified_) return;
  identified_ = true;
  tops_.clear();
  for (auto& folder : folders_) {
    struct stat info {};
    // A folder whose path holds a control character would put it into every path of
    // its entries, and so into the listings.
    folder.present = !hasControlCharacter(folder.path) && ::stat(folder.path.c_str(), &info) == 0 &&
                     S_ISDIR(info.st_mode) && tops_.insert(identityOf(info)).second;
  }
}

void Applications::listAll() {
  if (listed_) return;
  listed_ = true;
  identifyFolders();
  FolderWalk walk(tops_);
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    folders_[i].files.emplace();
    if (folders_[i].present) walk.walk(folders_[i].path, i, *folders_[i].files);
  }
  walk.followLinks(
      [this](std::size_t index) -> FolderWalk::Files& { return *folders_[index].files; });
  for (auto& folder : folders_) folder.probed.clear();
  firstFolder_.reset();
}

const std::unordered_map<std::string, std::string>& Applications::filesOf(std::size_t index) {
  // A folder that does not exist (or is an earlier one again) holds nothing, and asking
  // for it lists nothing: the other folders are listed only when needed.
  identifyFolders();
  if (!folders_[index].present) {
    static const std::unordered_map<std::string, std::string> kNone;
    return kNone;
  }
  listAll();
  return *folders_[index].files;
}

int Applications::openFolder(std::size_t index) {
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
    return -1;
  }
  openFolders_.push_back(index);
  return folder.fd.get();
}

const std::string* Applications::fileIn(std::size_t index, const std::string& id) {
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

Applications::~Applications() { closeFolders(); }

void Applications::closeFolders() {
  for (auto& folder : folders_) {
    folder.fd.reset();
    folder.unopenable = false;
  }
  openFolders_.clear();
}

std::string Applications::pathOf(std::size_t index, const std::string& relative) const {
  const std::string& folder = folders_[index].path;
  std::string path;
  path.reserve(folder.size() + 1 + relative.size());
  path.append(folder).append(1, '/').append(relative);
  return path;
}

bool Applications::programExists(const std::string& program) {
  const auto found = programs_.find(program);
  if (found != programs_.end()) return found->second;
  const bool exists = findProgram(program, searchPath_).has_value();
  programs_.emplace(program, exists);
  return exists;
}

std::optional<std::size_t> Applications::firstFolderOf(const std::string& id, std::size_t limit) {
  limit = std::min(limit, folders_.size());
  if (!isValidDesktopFileId(id)) return std::nullopt;
  // Among many folders, one listing of them all answers every ID at once, where looking
  // an ID up folder by folder would cost each ID every folder.
  if (!listed_ && limit > kFoldersLookedUpOneByOne) listAll();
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
    if (found == firstFolder_->end() || found->second >= limit) return std::nullopt;
    return found->second;
  }
  for (std::size_t i = 0; i < limit; ++i) {
    if (fileIn(i, id) != nullptr) return i;
  }
  return std::nullopt;
}

bool Applications::maskedBefore(std::size_t index, const std::string& id) {
  return firstFolderOf(id, index).has_value();
}

std::optional<std::string> Applications::fileOf(const std::string& id) {
  const auto index = firstFolderOf(id, folders_.size());
  if (!index) return std::nullopt;
  return pathOf(*index, *fileIn(*index, id));
}

Applications::Draft Applications::readEntry(std::size_t index, const std::string& relative,
                                            int folder, Scratch& scratch) const {
  auto& values = scratch.values;
  const bool read =
      folder >= 0
          ? DesktopEntry::loadRaw(relative, folder, entryKeys_, scratch.buffer, values)
          : DesktopEntry::loadRaw(pathOf(index, relative), -1, entryKeys_, scratch.buffer, values);
  Draft draft;
  if (!read || values[kType] != "Application" ||
      (values[kHidden] && DesktopEntry::isTrue(*values[kHidden]))) {
    return draft;
  }
  const auto value = [&](std::size_t slot) {
    return values[slot] ? unescapeKeyFileValue(*values[slot]) : std::string();
  };
  std::string exec = value(kExec);
  // An Exec line that starts no program makes no application.
  std::optional<std::string> program;
  if (!exec.empty()) {
    program = execProgram(exec);
    if (!program) return draft;
  }
  if (std::string tryExec = value(kTryExec); !tryExec.empty()) draft.tryExec = std::move(tryExec);
  auto application = std::make_unique<Application>();
  application->path = pathOf(index, relative);
  application->name = value(kName);
  application->program = std::move(program).value_or("");
  application->mimeTypes = values[kMimeType].value_or("");
  for (std::size_t slot = kLocalizedNames; slot < values.size(); ++slot) {
    if (values[slot]) {
      application->localizedName = value(slot);
      break;
    }
  }
  application->exec = std::move(exec);
  application->noDisplay = values[kNoDisplay] && DesktopEntry::isTrue(*values[kNoDisplay]);
  if (values[kOnlyShowIn]) application->onlyShowIn = splitKeyFileList(*values[kOnlyShowIn]);
  if (values[kNotShowIn]) application->notShowIn = splitKeyFileList(*values[kNotShowIn]);
  draft.application = std::move(application);
  return draft;
}

const Application* Applications::load(const std::string& id, std::size_t index,
                                      const std::string& relative) {
  // Keyed by ID within the folder: one file can be listed under two IDs (a symlinked
  // folder), and one ID of a folder always names the same file.
  auto& loaded = folders_[index].loaded;
  if (const auto found = loaded.find(id); found != loaded.end()) return found->second.get();
  return settle(id, index, readEntry(index, relative, openFolder(index), scratch_));
}

const Application* Applications::settle(const std::string& id, std::size_t index, Draft draft) {
  std::unique_ptr<Application>& application = draft.application;
  if (application != nullptr &&
      ((draft.tryExec && !programExists(*draft.tryExec)) ||
       (!application->program.empty() && !programExists(application->program)))) {
    application.reset();
  }
  if (application != nullptr) application->id = id;
  return folders_[index].loaded.emplace(id, std::move(application)).first->second.get();
}

std::vector<const Application*> Applications::readAndSettle(std::size_t index,
                                                            const std::vector<Unread>& unread) {
  std::vector<const Application*> settledApplications;
  if (unread.empty()) return settledApplications;
  settledApplications.reserve(unread.size());
  folders_[index].loaded.reserve(folders_[index].loaded.size() + unread.size());
  const int folder = openFolder(index);
  // Reading an entry is a few system calls and a pass over its text, and depends on
  // nothing else: helper threads and this one read the entries in order, a bounded
  // stretch ahead of the settling, and this thread settles each in order as soon as it
  // is read. An entry goes from unclaimed to claimed (by the one thread that reads it)
  // to read; a helper that fails to read one gives it back unclaimed. A thread blocks
  // only when it has nothing to read: this one for an entry a helper is reading, a
  // helper for room ahead.
  enum State : int { kUnclaimed, kClaimed, kRead };
  const std::size_t count = unread.size();
  std::vector<Draft> entries(count);
  std::vector<std::atomic<int>> states(count);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> settled{0};  // the entries before it are settled
  std::atomic<int> waitingForRoom{0};   // helpers blocked until more is settled
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable readCondition;  // an entry was read or given back
  std::condition_variable roomCondition;  // an entry was settled, or stop was set
  const auto claim = [&](std::size_t k) {
    int expected = kUnclaimed;
    return states[k].compare_exchange_strong(expected, kClaimed, std::memory_order_acquire);
  };
  const auto read = [&](std::size_t k, Scratch& scratch, int from) {
    entries[k] = readEntry(index, *unread[k].relative, from, scratch);
  };
  // Sets an entry's state and wakes this thread if it waits for it: the lock makes the
  // change seen by a waiter's check, or the waiter already waiting.
  const auto publish = [&](std::size_t k, State state) {
    states[k].store(state, std::memory_order_release);
    { const std::lock_guard<std::mutex> lock(mutex); }
    readCondition.notify_one();
  };
  const auto help = [&] {
    Scratch scratch;
    // The folder open on its own: the kernel then counts the uses of each open folder by
    // one thread alone, where a folder shared would be handed between processors.
    const UniqueFd own(folder >= 0 ? ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                   : -1);
    const int from = own ? own.get() : folder;
    for (std::size_t k = next++; k < count; k = next++) {
      // What is read waits in memory until it is settled: stay a stretch ahead at most.
      if (k >= settled + kEntriesReadAhead) {
        std::unique_lock<std::mutex> lock(mutex);
        ++waitingForRoom;
        roomCondition.wait(lock, [&] { return stop || k < settled + kEntriesReadAhead; });
        --waitingForRoom;
      }
      if (stop) return;
      if (!claim(k)) continue;
      try {
        read(k, scratch, from);
      } catch (...) {
        publish(k, kUnclaimed);
        return;
      }
      publish(k, kRead);
    }
  };
  std::vector<std::thread> helpers;
  // This thread reads too; one processor to run on (taskset, a container's share) reads
  // alone.
  if (const unsigned cores = usableProcessors(); count >= kEntriesReadAlone && cores > 1) {
    for (unsigned i = 1; i < std::min(cores, kMaxReaders); ++i) {
      try {
        helpers.emplace_back(help);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the others share the work
      }
    }
  }
  const auto joinHelpers = [&] {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    roomCondition.notify_all();
    for (auto& helper : helpers) helper.join();
  };
  try {
    for (std::size_t k = 0; k < count; ++k) {
      while (states[k].load(std::memory_order_acquire) != kRead) {
        if (claim(k)) {
          read(k, scratch_, folder);
          break;
        }
        // A helper is reading it: read one further on meanwhile, or wait when there is
        // none to read.
        if (const std::size_t ahead = next++; ahead < count && ahead < k + kEntriesReadAhead) {
          if (claim(ahead)) {
            read(ahead, scratch_, folder);
            states[ahead].store(kRead, std::memory_order_release);
          }
          continue;
        }
        std::unique_lock<std::mutex> lock(mutex);
        readCondition.wait(lock, [&] { return states[k].load() != kClaimed; });
      }
      settledApplications.push_back(settle(*unread[k].id, index, std::move(entries[k])));
      settled = k + 1;
      if (waitingForRoom != 0) {
        { const std::lock_guard<std::mutex> lock(mutex); }
        roomCondition.notify_all();
      }
    }
  } catch (...) {
    joinHelpers();
    throw;
  }
  joinHelpers();
  return settledApplications;
}

const Application* Applications::find(const std::string& id) {
  if (!isValidDesktopFileId(id)) return nullptr;
  if (const auto found = byId_.find(id); found != byId_.end()) return found->second;
  const Application* application = nullptr;
  if (const auto index = firstFolderOf(id, folders_.size())) {
    application = load(id, *index, *fileIn(*index, id));
  }
  byId_.emplace(id, application);
  return application;
}

std::vector<const Application*> Applications::all() {
  std::vector<const Application*> result;
  // Whether a folder so far holds a file: until one does, nothing is masked.
  bool filesBefore = false;
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    // The folder's entries in ID order, without copying their names.
    std::vector<SortedFile> files;
    files.reserve(filesOf(i).size());
    for (const auto& file : filesOf(i)) {
      if (!filesBefore || !maskedBefore(i, file.first)) files.emplace_back(file);
    }
    filesBefore = filesBefore || !filesOf(i).empty();
    std::sort(files.begin(), files.end());
    // The entries not read yet are read, a few at once; the others were before.
    std::vector<const Application*> applications(files.size());
    std::vector<Unread> unread;
    std::vector<std::size_t> places;  // of the unread in files
    const auto& loaded = folders_[i].loaded;
    for (std::size_t k = 0; k < files.size(); ++k) {
      const auto& [id, relative] = *files[k].file;
      if (const auto found = loaded.empty() ? loaded.end() : loaded.find(id);
          found != loaded.end()) {
        applications[k] = found->second.get();
      } else {
        unread.push_back({&id, &relative});
        places.push_back(k);
      }
    }
    const auto read = readAndSettle(i, unread);
    for (std::size_t n = 0; n < read.size(); ++n) applications[places[n]] = read[n];
    for (const Application* application : applications) {
      if (application != nullptr) result.push_back(application);
    }
  }
  return result;
}

std::optional<std::string> Applications::idOfFile(const std::string& path) const {
  if (!path.ends_with(kSuffix)) return std::nullopt;
  for (const auto& folder : folders_) {
    // The folder as the file's path names it: both real paths.
    char* real = ::realpath(folder.path.c_str(), nullptr);
    const std::string prefix = (real != nullptr ? std::string(real) : folder.path) + "/";
    std::free(real);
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

void Applications::reload() {
  closeFolders();
  for (auto& folder : folders_) {
    folder.files.reset();
    folder.probed.clear();
    folder.loaded.clear();
  }
  identified_ = false;
  listed_ = false;
  firstFolder_.reset();
  byId_.clear();
  programs_.clear();
}

}  // namespace platform
