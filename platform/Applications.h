// The installed applications: the desktop entries that the index of the applications
// folders (DesktopFileIndex.h) names, each read at most once and kept.
//
// An ID is installed when the file of the folder that decides it is an application's
// entry: well formed, Type=Application, not Hidden, and its programs (TryExec, and the
// program Exec starts) found. Otherwise the ID is not installed, whatever later folders
// hold. Only the keys that decide this, what an application answers and how it ranks
// among entries of one name are read; translations other than the current language's
// Name are passed over unread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/DesktopFileIndex.h"
#include "platform/Status.h"

namespace platform {

struct Application {
  std::string id;         // desktop file ID, with ".desktop"
  std::string path;       // the entry's file
  std::string name;       // untranslated Name
  std::string program;    // the program Exec starts, as written
  std::string mimeTypes;  // the MimeType= value as written (a list, still escaped)
  // What tells a user's application from a helper entry of it.
  std::string localizedName;  // Name in the current language; "" when untranslated
  std::string exec;           // the Exec value, unescaped
  // Whether the desktop can start it: Exec names a program, or it is D-Bus activatable
  // (DBusActivatable, and its ID without ".desktop" a well-known bus name).
  bool startable = true;
  bool noDisplay = false;               // NoDisplay
  std::vector<std::string> onlyShowIn;  // OnlyShowIn
  std::vector<std::string> notShowIn;   // NotShowIn
};

class Applications final {
 public:
  // index must outlive this object. searchPath: $PATH; languages: the locale keys of
  // the current language, best first, by which Application::localizedName is chosen.
  Applications(DesktopFileIndex& index, std::optional<std::string> searchPath,
               const std::vector<std::string>& languages = {});
  Applications(const Applications&) = delete;
  Applications& operator=(const Applications&) = delete;

  // The installed application with this ID (".desktop" included); null when none.
  const Application* find(const std::string& id);
  // Every installed application: folders in precedence order, IDs in order within one.
  std::vector<const Application*> all();
  // Why the entry file at path could not be read when it was read for an ID (the
  // system's reason, with the path); success when it was read, or never.
  Status readError(const std::string& path) const;
  // The application in the file an ID has in one folder (see DesktopFileIndex::filesOf),
  // whether or not that folder decides the ID; null when it is no installable entry.
  const Application* load(std::size_t folder, const std::string& id, const std::string& relative);

 private:
  // The entry of a file as installed, read now; null when it is not installable.
  std::unique_ptr<Application> read(std::size_t folder, const std::string& relative);
  // Whether a program would be run from somewhere (see findProgram), asked once a name.
  bool programExists(const std::string& program);

  DesktopFileIndex& index_;
  std::optional<std::string> searchPath_;
  // The keys read of an entry: those of every entry, then the localized names, best first.
  std::vector<std::string> localizedNameKeys_;  // "Name[de_DE]", "Name[de]", ...
  std::vector<std::string_view> entryKeys_;
  // What an entry is read into, kept from one entry to the next.
  std::string buffer_;
  std::vector<std::optional<std::string_view>> values_;
  bool dbusActivatable_ = false;  // of the entry read last
  // The entries read, per folder and ID (null: not installable). Keyed by ID within the
  // folder: one file can be listed under two IDs (a symlinked folder).
  std::vector<std::unordered_map<std::string, std::unique_ptr<Application>>> loaded_;
  std::unordered_map<std::string, bool> programs_;
  // The entry files that could not be read, by path, with why.
  std::unordered_map<std::string, Status> readErrors_;
};

}  // namespace platform
