#include "platform/BundleInstaller.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "platform/DesktopExec.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/KeyFile.h"
#include "platform/MimeAppsList.h"
#include "platform/MimeAppsWriter.h"

namespace platform {
namespace {

constexpr std::string_view kEntryGroup = "Desktop Entry";
constexpr std::uintmax_t kMaxEntrySize = 1 << 20;
// The key by which an entry this installer wrote names its bundle, and is known as its.
constexpr std::string_view kOwnerKey = "X-Vrax-Bundle";

std::nullopt_t failLaunch(Status* error, Status status) {
  if (error) *error = std::move(status);
  return std::nullopt;
}

std::nullopt_t failLaunch(Status* error, Status::Code code, std::string path, std::string reason) {
  return failLaunch(error, Status::fileError(code, std::move(path), std::move(reason)));
}

// A literal '%' in a program path must be doubled, or it would read as a field code.
std::string escapePercent(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// Writes text to path atomically, following a symlink there and keeping the mode of a
// file it replaces.
Status replaceFile(const std::string& path, const std::string& text) {
  const auto target = resolveSymlinks(path);
  if (!target) return Status::fileError(kStatusIOError, path, "cannot follow the symlink");
  std::optional<mode_t> mode;
  std::optional<std::pair<uid_t, gid_t>> owner;
  std::string before;
  const FileRead read = readWholeFile(*target, kMaxListBytes, before);
  if (read.ok()) {
    if (before == text) return Status();
    mode = read.info.st_mode & 07777;
    owner = std::make_pair(read.info.st_uid, read.info.st_gid);
  } else if (!read.missing()) {
    return read.status;
  }
  AtomicFile file;
  if (Status s = file.prepare(*target, text, mode, owner); !s.ok()) return s;
  return file.commit();
}

// Installs an entry that installBundle made at path: only where no file is, or where the
// file is one it installed (it names its bundle in kOwnerKey; or, from before the key,
// it holds exactly what would be written without it). A user's own file or link under
// that name is left as it is, and the installation refused.
Status installEntry(const std::string& path, const std::string& text, const std::string& legacy) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      return Status::fileError(kLSUnknownErr, path,
                               std::string("cannot be examined: ") + std::strerror(errno));
    }
  } else if (S_ISLNK(status.st_mode)) {
    return Status::fileError(
        kLSUnknownErr, path,
        "a symbolic link that vrax did not make is there; it is left as it is");
  } else if (!S_ISREG(status.st_mode)) {
    return Status::fileError(kLSUnknownErr, path,
                             "something that is not a file is there; it is left as it is");
  } else {
    std::string now;
    if (const FileRead read = readWholeFile(path, kMaxEntrySize, now); !read.ok()) {
      return read.status.withCode(kLSUnknownErr);
    }
    const auto installed = MimeAppsList::parse(now);
    if (now == text) return Status();
    if (now != legacy && !installed.value(kEntryGroup, kOwnerKey)) {
      return Status::fileError(kLSUnknownErr, path,
                               "holds an entry that vrax did not install; it is left as it is");
    }
  }
  AtomicFile file;
  Status written = file.prepare(path, text, std::nullopt, std::nullopt);
  if (written.ok()) written = file.commit();
  return written.ok() ? written : written.withCode(kLSUnknownErr);
}

// Adds desktopFile to the types of a mimeinfo.cache that exists in folder. Readers
// that index a folder's entries through its cache would otherwise not see the new
// entry's types. A cache it cannot edit without loss is left alone.
void addToMimeCache(const std::string& folder, const std::string& desktopFile,
                    const std::vector<std::string>& types) {
  const std::string cache = folder + "/mimeinfo.cache";
  std::error_code ec;
  if (types.empty() || !std::filesystem::is_regular_file(cache, ec)) return;
  const UniqueFd lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock) return;
  if (lockExclusive(lock.get(), folder, std::chrono::steady_clock::now() + kLockWait).ok()) {
    std::string text;
    if (readWholeFile(cache, kMaxListBytes, text).ok()) {
      auto list = MimeAppsList::parse(text);
      if (list.editable()) {
        for (const auto& type : types) {
          if (!isValidMimeType(type)) continue;
          auto ids = list.values("MIME Cache", type);
          if (std::find(ids.begin(), ids.end(), desktopFile) != ids.end()) continue;
          std::string joined;
          for (const auto& id : ids) joined += id + ";";
          list.setValue("MIME Cache", type, joined + desktopFile + ";");
        }
        (void)replaceFile(cache, list.serialize());
      }
    }
  }
}

}  // namespace

std::optional<std::string> installBundle(const std::string& bundlePath,
                                         const std::string& applicationsDir, Status* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path bundle = fs::absolute(bundlePath, ec).lexically_normal();
  if (ec || bundlePath.empty())
    return failLaunch(error, Status::error(kLSApplicationNotFoundErr, "no bundle path"));
  if (!bundle.has_filename()) bundle = bundle.parent_path();
  const fs::file_status status = fs::status(bundle, ec);
  if (ec && status.type() != fs::file_type::not_found) {
    return failLaunch(error, kLSNotAnApplicationErr, bundle.string(),
                      "cannot be examined: " + ec.message());
  }
  if (!fs::exists(status)) {
    return failLaunch(error, kLSApplicationNotFoundErr, bundle.string(), "does not exist");
  }
  if (!fs::is_directory(status)) {
    return failLaunch(error, kLSNotAnApplicationErr, bundle.string(), "not a bundle folder");
  }

  // Listed by hand: every failure, of a step of the listing too, is a reason, never an
  // exception.
  std::vector<fs::path> entries;
  {
    const UniqueDir dir(::opendir(bundle.c_str()));
    if (!dir) {
      return failLaunch(error, kLSNotAnApplicationErr, bundle.string(),
                        std::string("cannot be listed: ") + std::strerror(errno));
    }
    for (;;) {
      errno = 0;
      const dirent* item = ::readdir(dir.get());
      if (item == nullptr) {
        if (errno != 0) {
          return failLaunch(error, kLSNotAnApplicationErr, bundle.string(),
                            std::string("cannot be listed: ") + std::strerror(errno));
        }
        break;
      }
      const fs::path path = bundle / item->d_name;
      struct stat info {};
      if (path.extension() == kDesktopSuffix && ::stat(path.c_str(), &info) == 0 &&
          S_ISREG(info.st_mode)) {
        entries.push_back(path);
      }
    }
  }
  if (entries.size() != 1) {
    return failLaunch(
        error, kLSNotAnApplicationErr, bundle.string(),
        "holds " + std::to_string(entries.size()) + " desktop entries instead of one");
  }
  const std::string fileName = entries.front().filename().string();
  if (!isValidDesktopFileId(fileName)) {
    return failLaunch(error, kLSNotAnApplicationErr, entries.front().string(),
                      "the file name is not a valid desktop file ID");
  }
  const std::string id = fileName.substr(0, fileName.size() - kDesktopSuffix.size());

  std::string text;
  if (const FileRead read = readWholeFile(entries.front().string(), kMaxEntrySize, text);
      !read.ok()) {
    return failLaunch(error, read.status.withCode(kLSNotAnApplicationErr));
  }
  auto entry = MimeAppsList::parse(text);
  if (!entry.editable()) {
    return failLaunch(error, Status::fileError(kLSNotAnApplicationErr, entries.front().string(),
                                               entry.problems().front(), entry.firstProblemLine()));
  }
  if (entry.value(kEntryGroup, "Type") != "Application") {
    return failLaunch(error, kLSNotAnApplicationErr, entries.front().string(),
                      "not an application (Type is not Application)");
  }
  const auto exec = entry.value(kEntryGroup, "Exec");
  const auto argv = exec ? parseExec(*exec) : std::nullopt;
  if (!argv) {
    return failLaunch(error, kLSNotAnApplicationErr, entries.front().string(),
                      "no usable Exec key");
  }

  // The program: a path relative to the bundle, or an absolute one.
  const std::string& program = argv->front();
  const std::string programPath =
      program.starts_with('/') ? program : (bundle / program).lexically_normal().string();
  if (!isExecutableFile(programPath)) {
    return failLaunch(error, kLSApplicationNotFoundErr, programPath,
                      "the program of " + bundle.string() + " is missing or not executable");
  }
  // A "%" in the program's path is written "%%" in Exec, and readers that look for the
  // program before expanding field codes do not undo it, so they would not find it. Such
  // a bundle is run through a link to it in the data folder, whose path has no "%".
  std::string execPath = programPath;
  if (programPath.find('%') != std::string::npos) {
    const fs::path relative = fs::path(programPath).lexically_relative(bundle);
    const fs::path link = fs::path(applicationsDir).parent_path() / "vrax" / bundle.filename();
    if (relative.empty() || *relative.begin() == ".." ||
        link.string().find('%') != std::string::npos) {
      return failLaunch(error, kLSNotAnApplicationErr, programPath,
                        "a program whose path holds \"%\" cannot be named in Exec");
    }
    fs::create_directories(link.parent_path(), ec);
    const fs::path temporary = link.string() + "." + std::to_string(::getpid()) + ".tmp";
    fs::remove(temporary, ec);
    fs::create_directory_symlink(bundle, temporary, ec);
    if (!ec) fs::rename(temporary, link, ec);
    if (ec) {
      fs::remove(temporary, ec);
      return failLaunch(error, kLSUnknownErr, link.string(), "cannot link to " + bundle.string());
    }
    execPath = (link / relative).string();
  }
  std::string newExec = quoteExecArgument(escapePercent(execPath));
  for (std::size_t i = 1; i < argv->size(); ++i) {
    newExec += ' ';
    newExec += quoteExecArgument((*argv)[i]);
  }
  entry.setValue(kEntryGroup, "Exec", newExec);
  if (const auto tryExec = entry.value(kEntryGroup, "TryExec");
      tryExec && !tryExec->empty() && !tryExec->starts_with('/') &&
      isExecutableFile((bundle / *tryExec).string())) {
    entry.setValue(kEntryGroup, "TryExec", (bundle / *tryExec).lexically_normal().string());
  }

  if (::mkdir(applicationsDir.c_str(), 0700) != 0 && errno != EEXIST) {
    ec.clear();
    fs::create_directories(applicationsDir, ec);
    if (ec) {
      return failLaunch(error, kLSUnknownErr, applicationsDir,
                        "cannot create the folder: " + ec.message());
    }
  }
  if (!fs::is_directory(applicationsDir, ec)) {
    return failLaunch(error, kLSUnknownErr, applicationsDir,
                      ec ? "cannot be examined: " + ec.message() : std::string("not a folder"));
  }
  // What earlier versions wrote, without the owner key, is known as this installer's too.
  const std::string legacy = entry.serialize();
  entry.setValue(kEntryGroup, kOwnerKey, bundle.string());
  if (Status s = installEntry(applicationsDir + "/" + fileName, entry.serialize(), legacy);
      !s.ok()) {
    return failLaunch(error, s);
  }
  addToMimeCache(applicationsDir, fileName, entry.values(kEntryGroup, "MimeType"));
  return id;
}

}  // namespace platform
