#include "platform/Applications.h"

#include <algorithm>
#include <array>

#include "platform/DesktopEntry.h"
#include "platform/DesktopExec.h"
#include "platform/EntryProblems.h"
#include "platform/KeyFile.h"
#include "platform/Names.h"

namespace platform {
namespace {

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
  kDBusActivatable,
  kLocalizedNames
};
constexpr std::array<std::string_view, kLocalizedNames> kEntryKeys = {
    "Type",     "Hidden",    "TryExec",    "Exec",      "Name",
    "MimeType", "NoDisplay", "OnlyShowIn", "NotShowIn", "DBusActivatable"};

}  // namespace

Applications::Applications(DesktopFileIndex& index, std::optional<std::string> searchPath,
                           const std::vector<std::string>& languages)
    : index_(index), searchPath_(std::move(searchPath)), loaded_(index.folderCount()) {
  for (const std::string& language : languages) {
    localizedNameKeys_.push_back("Name[" + language + "]");
  }
  entryKeys_.assign(kEntryKeys.begin(), kEntryKeys.end());
  entryKeys_.insert(entryKeys_.end(), localizedNameKeys_.begin(), localizedNameKeys_.end());
}

bool Applications::programExists(const std::string& program) {
  const auto found = programs_.find(program);
  if (found != programs_.end()) return found->second;
  const bool exists = findProgram(program, searchPath_).has_value();
  programs_.emplace(program, exists);
  return exists;
}

std::unique_ptr<Application> Applications::read(std::size_t folder, const std::string& relative) {
  auto& values = values_;
  const int fd = index_.openFolder(folder);
  Status readError;
  const bool read =
      fd >= 0 ? DesktopEntry::loadRaw(relative, fd, entryKeys_, buffer_, values, &readError)
              : DesktopEntry::loadRaw(index_.pathOf(folder, relative), -1, entryKeys_, buffer_,
                                      values, &readError);
  if (!readError.ok()) {
    const std::string path = index_.pathOf(folder, relative);
    readErrors_[path] = Status::fileError(readError.code(), path, readError.reason());
  }
  if (!read || values[kType] != "Application" ||
      (values[kHidden] && DesktopEntry::isTrue(*values[kHidden]))) {
    return nullptr;
  }
  const auto value = [&](std::size_t slot) {
    return values[slot] ? unescapeKeyFileValue(*values[slot]) : std::string();
  };
  // TryExec, when not empty, and the program Exec starts, when Exec is not empty, must
  // exist; an Exec line that starts no program makes no application.
  std::string exec = value(kExec);
  std::optional<std::string> program;
  if (!exec.empty()) {
    program = execProgram(exec);
    if (!program || !programExists(*program)) return nullptr;
  }
  if (const std::string tryExec = value(kTryExec); !tryExec.empty() && !programExists(tryExec)) {
    return nullptr;
  }
  auto application = std::make_unique<Application>();
  application->path = index_.pathOf(folder, relative);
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
  // Started by its program, or by the bus under its ID (told once the ID is known).
  application->startable = !application->program.empty();
  dbusActivatable_ = values[kDBusActivatable] && DesktopEntry::isTrue(*values[kDBusActivatable]);
  application->noDisplay = values[kNoDisplay] && DesktopEntry::isTrue(*values[kNoDisplay]);
  if (values[kOnlyShowIn]) application->onlyShowIn = splitKeyFileList(*values[kOnlyShowIn]);
  if (values[kNotShowIn]) application->notShowIn = splitKeyFileList(*values[kNotShowIn]);
  return application;
}

Status Applications::readError(const std::string& path) const {
  const auto found = readErrors_.find(path);
  return found == readErrors_.end() ? Status() : found->second;
}

const Application* Applications::load(std::size_t folder, const std::string& id,
                                      const std::string& relative) {
  auto& loaded = loaded_[folder];
  if (const auto found = loaded.find(id); found != loaded.end()) return found->second.get();
  auto application = read(folder, relative);
  if (application != nullptr) {
    application->id = id;
    application->startable = application->startable ||
                             (dbusActivatable_ && isDBusWellKnownName(withoutDesktopSuffix(id)));
  }
  return loaded.emplace(id, std::move(application)).first->second.get();
}

const Application* Applications::find(const std::string& id) {
  const auto location = index_.decidingFolder(id);
  if (!location) return nullptr;
  return load(location->folder, id, location->relative);
}

std::vector<const Application*> Applications::all() {
  std::vector<const Application*> result;
  // Whether a folder so far holds a file: until one does, nothing is masked.
  bool filesBefore = false;
  for (std::size_t i = 0; i < index_.folderCount(); ++i) {
    const DesktopFileIndex::Files& files = index_.filesOf(i);
    // The folder's files in ID order, less those of IDs an earlier folder decides.
    std::vector<const DesktopFileIndex::Files::value_type*> sorted;
    sorted.reserve(files.size());
    for (const auto& file : files) {
      if (!filesBefore || index_.decidingFolder(file.first)->folder == i) sorted.push_back(&file);
    }
    filesBefore = filesBefore || !files.empty();
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* file : sorted) {
      if (const Application* application = load(i, file->first, file->second)) {
        result.push_back(application);
      }
    }
  }
  return result;
}

}  // namespace platform
