/*
 * Answers application, content-type and bundle questions from the freedesktop data and config
 * folders named by dirs_: desktop entries, the MIME database and the mimeapps lists. The database,
 * index, applications, associations and type names are built lazily on first use, each from the
 * ones it needs, so the first call to associations() also builds the database, the index and the
 * applications. A bundle identifier is looked up as desktop file IDs by adding ".desktop", and
 * every answer gives IDs with that suffix removed. Setting defaults or installing a bundle changes
 * files on disk, after which forget() drops the index, applications and associations so the next
 * question reads the files again.
 */
#include "platform/Freedesktop.h"

#include <dirent.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/ApplicationNames.h"
#include "platform/BundleInstaller.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopExec.h"
#include "platform/EntryProblems.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/InstallLayout.h"
#include "platform/KeyFile.h"
#include "platform/Launch.h"
#include "platform/MimeAppsList.h"
#include "platform/MimeAppsWriter.h"
#include "platform/Names.h"

namespace platform {
namespace {

// The types of the web browser: http and https first, then those it takes where it
// declares them.
constexpr std::string_view kWebBrowserTypes[] = {
    "x-scheme-handler/http", "x-scheme-handler/https", "text/html",
    "application/xhtml+xml", "x-scheme-handler/about", "x-scheme-handler/unknown"};
// UTTypeConformsTo takes any type the database knows as conforming to these two, without asking
// the database.
constexpr std::string_view kRootTypes[] = {"public.item", "public.content"};

// Turns a desktop file ID back into the bundle identifier every answer uses, as an owned string.
std::string withoutSuffix(std::string_view id) { return std::string(withoutDesktopSuffix(id)); }

// The desktop file IDs a bundle identifier can name, most likely first: the identifier
// with ".desktop" added (an ID may itself end in ".desktop": "org.example.desktop.desktop"
// is known as "org.example.desktop"), then, for an identifier given with its suffix, the
// identifier itself. None when it cannot name one.
std::vector<std::string> desktopIds(std::string_view bundleID) {
  // A desktop file ID names a file, so an empty identifier, or one holding a slash or a NUL byte,
  // cannot name one.
  if (bundleID.empty() || bundleID.find('/') != std::string_view::npos ||
      bundleID.find('\0') != std::string_view::npos) {
    return {};
  }
  std::vector<std::string> ids{std::string(bundleID) + std::string(kDesktopSuffix)};
  // The size check keeps ".desktop" alone from being its own candidate. "org.example" gives only
  // "org.example.desktop"; "org.example.desktop" gives "org.example.desktop.desktop", then
  // "org.example.desktop".
  if (bundleID.size() > kDesktopSuffix.size() && bundleID.ends_with(kDesktopSuffix)) {
    ids.emplace_back(bundleID);
  }
  return ids;
}

// "/usr/bin/x" gives "/usr/bin", "/x" gives "/", and a bare "x" gives ".".
std::string parentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The text after the last slash, or all of it when there is no slash: "/a/b.desktop" gives
// "b.desktop".
std::string baseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Trailing slashes are dropped except for "/" itself; a relative path is joined to the working
// folder ("apps/" in /home/u gives "/home/u/apps"). When getcwd fails, the relative path is
// returned as given.
std::string absolutePath(std::string_view path) {
  std::string result(path);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  if (!result.empty() && result.front() == '/') return result;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return result;
  return std::string(cwd) + "/" + result;
}

// The path with its folder resolved to the real one (no ".", "..", "//" or symlinked
// folders), the last component kept as named: an entry that is a symlink keeps the
// name, and so the ID, it has in its folder.
std::string realFolderPath(const std::string& path) {
  // A path without a slash is returned unchanged, and so is any path whose folder realPath cannot
  // resolve.
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path;
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const auto real = realPath(folder);
  if (!real) return path;
  const std::string& result = *real;
  const std::string name = path.substr(slash + 1);
  // A last component of "", "." or ".." is not a name inside the folder, so such a path is left
  // unresolved.
  if (name.empty() || name == "." || name == "..") return path;
  // A real folder of "/" gives "/name" rather than "//name".
  return (result == "/" ? "" : result) + "/" + name;
}

// Every key of the entry is copied first, so the identifier and package type set after it replace
// any keys of those names in the file. Type "Application" becomes "APPL"; any other type is copied
// unchanged.
InfoDictionary infoDictionaryOf(const DesktopEntry& entry, const std::string& id) {
  InfoDictionary info;
  for (const auto& [key, value] : entry.entries()) info[key] = value;
  info["CFBundleIdentifier"] = withoutSuffix(id);
  if (const auto type = entry.value("Type")) {
    info["CFBundlePackageType"] = *type == "Application" ? "APPL" : *type;
  }
  return info;
}

// The one desktop entry file directly inside a folder; none when there is none or more.
std::optional<std::string> soleEntryIn(const std::string& folder) {
  // A folder that cannot be opened gives none. The scan goes on past a second entry, but the
  // answer is then none, so readdir's order never decides which entry is chosen.
  std::optional<std::string> found;
  const UniqueDir dir(::opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  bool several = false;
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name.size() <= kDesktopSuffix.size() || !name.ends_with(kDesktopSuffix)) continue;
    if (found) several = true;
    found = folder + "/" + std::string(name);
  }
  if (several) return std::nullopt;
  return found;
}

}  // namespace

// executable_ is left empty here, so executableFolder finds the running program itself on first
// use.
Freedesktop::Freedesktop() : Freedesktop(XdgDirs::fromEnvironment()) {}

Freedesktop::Freedesktop(XdgDirs dirs, std::optional<std::string> executable)
    : dirs_(std::move(dirs)), executable_(std::move(executable)) {}

Freedesktop::~Freedesktop() = default;

// One "mime" folder per data folder, in allDataDirs order. forget() keeps the database: neither a
// change of defaults nor an install rewrites it.
MimeDatabase& Freedesktop::database() {
  if (!database_) {
    std::vector<std::string> folders;
    for (const auto& dir : dirs_.allDataDirs()) folders.push_back(dir + "/mime");
    database_ = std::make_unique<MimeDatabase>(std::move(folders));
  }
  return *database_;
}

// The applications folders keep the allDataDirs order; for an ID found in several of them, the
// first one decides (see launchStatus).
DesktopFileIndex& Freedesktop::index() {
  if (!index_) {
    std::vector<std::string> folders;
    for (const auto& dir : dirs_.allDataDirs()) folders.push_back(dir + "/applications");
    index_ = std::make_unique<DesktopFileIndex>(std::move(folders));
  }
  return *index_;
}

// Built over the index, so it is dropped with the index in forget().
Applications& Freedesktop::applications() {
  if (!applications_) {
    applications_ = std::make_unique<Applications>(index(), dirs_.path, dirs_.languages);
  }
  return *applications_;
}

// Calling database(), index() and applications() here builds each of them first if it does not
// exist yet.
Associations& Freedesktop::associations() {
  if (!associations_) {
    associations_ = std::make_unique<Associations>(dirs_, database(), index(), applications());
  }
  return *associations_;
}

// Drops the three caches built from desktop entries and lists, so the next question rebuilds them
// from the files as they are now; database_ and typeNames_ stay.
void Freedesktop::forget() {
  associations_.reset();
  applications_.reset();
  index_.reset();
}

// The candidates are tried in desktopIds' order and the first installed one wins: for
// "org.example.desktop", an entry "org.example.desktop.desktop" is preferred over
// "org.example.desktop".
const Application* Freedesktop::installed(std::string_view bundleID) {
  for (const auto& id : desktopIds(bundleID)) {
    if (const Application* application = applications().find(id)) return application;
  }
  return nullptr;
}

// None when schemeType gives no type for the scheme, or when no application is its default.
std::optional<std::string> Freedesktop::LSCopyDefaultHandlerForURLScheme(std::string_view scheme) {
  const auto type = schemeType(scheme);
  if (!type) return std::nullopt;
  const Application* application = associations().defaultFor(*type);
  if (application == nullptr) return std::nullopt;
  return withoutSuffix(application->id);
}

// An empty list, unlike none, means the scheme is valid but nothing handles it.
std::optional<std::vector<std::string>> Freedesktop::LSCopyAllHandlersForURLScheme(
    std::string_view scheme) {
  const auto type = schemeType(scheme);
  if (!type) return std::nullopt;
  std::vector<std::string> ids;
  for (const Application* application : associations().allFor(*type)) {
    ids.push_back(withoutSuffix(application->id));
  }
  return ids;
}

TypeNames& Freedesktop::typeNames() {
  if (!typeNames_) {
    std::vector<std::string> folders;
    for (const auto& dir : dirs_.allDataDirs()) folders.push_back(dir + "/mime");
    typeNames_ = std::make_unique<TypeNames>(database(), std::move(folders), dirs_.home);
  }
  return *typeNames_;
}

std::optional<std::string> Freedesktop::contentType(std::string_view text) {
  if (auto name = typeNames().resolve(text, false)) return std::move(name->types.front());
  // No list key names a family or a pattern.
  if (!isValidMimeType(text) || text.find('*') != std::string_view::npos) return std::nullopt;
  // A type the database does not know is looked up as written.
  return std::string(text);
}

std::optional<std::string> Freedesktop::LSCopyDefaultRoleHandlerForContentType(
    std::string_view text, LSRolesMask) {
  const auto contentType = this->contentType(text);
  if (!contentType) return std::nullopt;
  const Application* application = associations().defaultFor(*contentType);
  if (application == nullptr) return std::nullopt;
  return withoutSuffix(application->id);
}

std::optional<std::vector<std::string>> Freedesktop::LSCopyAllRoleHandlersForContentType(
    std::string_view text, LSRolesMask) {
  const auto contentType = this->contentType(text);
  if (!contentType) return std::nullopt;
  std::vector<std::string> ids;
  for (const Application* application : associations().allFor(*contentType)) {
    ids.push_back(withoutSuffix(application->id));
  }
  return ids;
}

// Refuses on a relative XDG variable, chooses the ID to write, writes it through setUserDefaults
// with a read-back check, then drops the caches whatever the outcome.
Status Freedesktop::setDefaults(std::span<const std::string> mimeTypes, std::string_view bundleID) {
  // A list other programs do not read is not changed: they take a relative folder from
  // their own working folder, where this one ignores it.
  if (const auto problem = dirs_.relativeVariableProblem()) {
    return Status::error(kLSUnknownErr, *problem);
  }
  // The installed application's ID; else the ID as given, to be refused or read back.
  const auto ids = desktopIds(bundleID);
  const Application* application = installed(bundleID);
  // When nothing is installed, ids.back() is the identifier itself if it was given with ".desktop"
  // ("org.example.desktop"), otherwise the identifier with ".desktop" added.
  const std::optional<std::string> id = application != nullptr ? std::optional(application->id)
                                        : ids.empty()          ? std::nullopt
                                                               : std::optional(ids.back());
  if (!id || !isValidDesktopFileId(*id)) {
    return Status::error(kStatusInvalidArgument,
                         "\"" + std::string(bundleID) + "\" is not a valid desktop file ID");
  }
  // Read back through a fresh reader of every list and cache, as any other program
  // would now see them, while the writer still holds its lock; a change that did not
  // take effect for every type is undone there. The type database and the entries are
  // shared: a change touches neither.
  const std::string mainList = dirs_.configHome + "/mimeapps.list";
  // A separate Associations built over the same shared database, index and applications, so the
  // lists are read anew. The first type whose default is not id fails the whole change with the
  // path of the main list, its symlinks resolved when they can be.
  const auto readBack = [&]() -> Status {
    Associations fresh(dirs_, database(), index(), applications());
    for (const auto& type : mimeTypes) {
      const Application* effective = fresh.defaultFor(type);
      if (effective != nullptr && effective->id == *id) continue;
      return Status::fileError(
          kLSUnknownErr, resolveSymlinks(mainList).value_or(mainList),
          "read back a different default for " + type + ": " +
              (effective != nullptr ? effective->id : std::string("none")) + " instead of " + *id +
              (application == nullptr ? " (no installed application has that ID)" : ""));
    }
    return Status();
  };
  // The writer gets the config folder, the desktops, the types, the ID, a rule for which keys
  // count as spellings of a type, and readBack.
  Status status = setUserDefaults(
      dirs_.configHome, dirs_.desktops, mimeTypes, *id,
      // Every spelling of a type's keys (another letter case, an alias) is made to agree.
      [&](std::string_view type, std::string_view key) {
        return isValidMimeType(key) && database().canonical(key) == database().canonical(type);
      },
      readBack);
  // Dropped on failure too, since the writer may have touched the lists before it undid the
  // change.
  forget();
  return status;
}

Status Freedesktop::LSSetDefaultHandlerForURLScheme(std::string_view scheme,
                                                    std::string_view bundleID) {
  const auto type = schemeType(scheme);
  if (!type) {
    return Status::error(kStatusInvalidArgument,
                         "\"" + std::string(scheme) + "\" is not a valid URL scheme");
  }
  // "http" sets the whole web browser group, and "https" sets only itself. Comparing against the
  // first member relies on that member being the http type.
  if (*type == kWebBrowserTypes[0]) return setDefaults(webBrowserTypes(bundleID), bundleID);
  // A span of one over the optional's own value, which stays alive until setDefaults returns.
  return setDefaults(std::span<const std::string>(&*type, 1), bundleID);
}

// The order is always kWebBrowserTypes' own, whatever order the entry declares its types in. An
// identifier that is not installed gets only http and https.
std::vector<std::string> Freedesktop::webBrowserTypes(std::string_view bundleID) {
  // The web browser opens http and https links always, and the pages and pseudo-schemes
  // it says it opens: what desktops change together when the browser is chosen.
  std::vector<std::string> types(std::begin(kWebBrowserTypes), std::begin(kWebBrowserTypes) + 2);
  const Application* application = installed(bundleID);
  if (application == nullptr) return types;
  std::vector<std::string> declared;
  for (const auto& item : splitKeyFileList(application->mimeTypes)) {
    // Declared types are unaliased before they are compared, so an alias of "text/html" in the
    // entry still adds "text/html".
    if (isValidMimeType(item)) declared.push_back(database().unalias(item));
  }
  for (auto member = std::begin(kWebBrowserTypes) + 2; member != std::end(kWebBrowserTypes);
       ++member) {
    if (std::find(declared.begin(), declared.end(), *member) != declared.end()) {
      types.emplace_back(*member);
    }
  }
  return types;
}

// A family or "everything" becomes the members the installed application declares. When nothing is
// installed, the list is empty and the call is refused.
Status Freedesktop::LSSetDefaultRoleHandlerForContentType(std::string_view text, LSRolesMask,
                                                          std::string_view bundleID) {
  // A family, or everything: the types of it that the application declares.
  const auto name = typeNames().resolve(text, true);
  if (name && name->kind != TypeName::Kind::type) {
    const Application* application = installed(bundleID);
    const auto members = typeNames().declaredMembers(
        *name, application != nullptr ? splitKeyFileList(application->mimeTypes)
                                      : std::vector<std::string>());
    if (members.empty()) {
      return Status::error(kStatusInvalidArgument, withoutSuffix(bundleID) + " declares no type" +
                                                       (name->kind == TypeName::Kind::family
                                                            ? " of the family " + std::string(text)
                                                            : std::string()));
    }
    return setDefaults(members, bundleID);
  }
  // A name that resolves to a single type uses its first type; anything else goes through
  // contentType, so an unknown but valid type is set as written.
  const auto contentType = name ? std::optional(name->types.front()) : this->contentType(text);
  if (!contentType) {
    return Status::error(kStatusInvalidArgument,
                         "\"" + std::string(text) + "\" is not a valid MIME type");
  }
  return setDefaults(std::span<const std::string>(&*contentType, 1), bundleID);
}

// None when nothing is installed under the identifier; otherwise one URL, that of the entry file.
std::optional<std::vector<URL>> Freedesktop::LSCopyApplicationURLsForBundleIdentifier(
    std::string_view bundleID) {
  const Application* application = installed(bundleID);
  if (application == nullptr) return std::nullopt;
  return std::vector<URL>{URL::fileURLWithPath(application->path)};
}

// Always succeeds; result is always set, possibly to an empty list.
Status Freedesktop::LSCopyAllApplicationURLs(std::optional<std::vector<URL>>& result) {
  const auto all = applications().all();
  std::vector<URL> urls;
  urls.reserve(all.size());
  for (const Application* application : all)
    urls.push_back(URL::fileURLWithPath(application->path));
  result = std::move(urls);
  return Status();
}

// Only scheme types spelled in lower case and with a non-empty scheme are kept, then sorted, so
// the schemes come in name order.
Status Freedesktop::LSCopySchemesAndHandlerURLs(std::optional<std::vector<std::string>>& schemes,
                                                std::optional<std::vector<URL>>& handlers) {
  std::vector<std::string> types;
  for (auto& type : associations().associatedTypes()) {
    // A URL is opened by its scheme in lower case: a type spelled otherwise
    // ("x-scheme-handler/Zed") makes nobody the handler of any scheme.
    if (type.starts_with(kSchemeTypePrefix) && type.size() > kSchemeTypePrefix.size() &&
        type == lowercase(type)) {
      types.push_back(std::move(type));
    }
  }
  std::sort(types.begin(), types.end());
  std::vector<std::string> names;
  std::vector<URL> urls;
  for (const auto& type : types) {
    const Application* application = associations().defaultFor(type);
    // A scheme with no default is skipped from both lists, so schemes[i] is always handled by
    // handlers[i]: "x-scheme-handler/mailto" gives "mailto".
    if (application == nullptr) continue;
    names.push_back(type.substr(kSchemeTypePrefix.size()));
    urls.push_back(URL::fileURLWithPath(application->path));
  }
  schemes = std::move(names);
  handlers = std::move(urls);
  return Status();
}

std::optional<std::vector<std::string>> Freedesktop::UTCopyDeclaredTypeIdentifiers() {
  return database().types();
}

// Equal strings conform even when the database knows neither of them.
bool Freedesktop::UTTypeConformsTo(std::string_view text, std::string_view parent) {
  if (text == parent) return true;
  // A question of the database alone: its types, in any letter case.
  const auto known = [&](std::string_view type) -> std::optional<std::string> {
    if (!isValidMimeType(type)) return std::nullopt;
    if (database().isKnown(type)) return database().unalias(type);
    return database().canonicalIgnoringCase(type);
  };
  const auto contentType = known(text);
  // A type the database does not know conforms to nothing else, not even to the root types.
  if (!contentType) return false;
  if (std::find(std::begin(kRootTypes), std::end(kRootTypes), parent) != std::end(kRootTypes)) {
    return true;
  }
  const auto parentType = known(parent);
  // A parent the database does not know is passed as written.
  return database().conformsTo(*contentType, parentType ? *parentType : std::string(parent));
}

std::optional<URL> Freedesktop::URLForApplicationWithBundleIdentifier(std::string_view bundleID) {
  const Application* application = installed(bundleID);
  if (application == nullptr) return std::nullopt;
  return URL::fileURLWithPath(application->path);
}

std::optional<std::string> Freedesktop::absolutePathForAppBundleWithIdentifier(
    std::string_view bundleID) {
  const Application* application = installed(bundleID);
  if (application == nullptr) return std::nullopt;
  return application->path;
}

// Matched against every installed application, with the current desktops and languages deciding
// which names count.
std::optional<std::string> Freedesktop::fullPathForApplication(std::string_view name) {
  const Application* application =
      applicationNamed(name, applications().all(), NamingContext{dirs_.desktops, dirs_.languages});
  if (application == nullptr) return std::nullopt;
  return application->path;
}

// Only a desktop entry's Icon value that is a path is answered. A relative value is joined to the
// resource folder, which only a ".app" folder has, so a bare icon name elsewhere gives "". The
// result must be an absolute path to an existing regular file.
std::string Freedesktop::iconForFile(std::string_view path) {
  const auto bundle = bundleWithPath(path);
  if (!bundle || !bundle->infoDictionary) return "";
  const auto icon = bundle->infoDictionary->find("Icon");
  if (icon == bundle->infoDictionary->end()) return "";
  std::string file = icon->second;
  if (!file.empty() && file.front() != '/' && bundle->resourceURL) {
    file = bundle->resourceURL->path() + "/" + file;
  }
  struct stat info {};
  if (file.empty() || file.front() != '/' || ::stat(file.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return "";
  }
  return file;
}

// The bundle is installed into the user's applications folder under the ID installBundle returns.
// The caches are dropped so the new entry is seen, and its Exec line runs with file arguments
// removed. Any failure before the spawn is written to error when error is not null.
std::optional<RunningApplication> Freedesktop::launchApplicationAtURL(const URL& url, unsigned,
                                                                      Status* error) {
  const auto fail = [&](Status status) -> std::optional<RunningApplication> {
    if (error != nullptr) *error = std::move(status);
    return std::nullopt;
  };
  if (!url.isFileURL() || url.path().empty()) {
    return fail(Status::fileError(kLSApplicationNotFoundErr, url.absoluteString(),
                                  "not the location of an application"));
  }
  if (const auto problem = dirs_.relativeVariableProblem()) {
    return fail(Status::error(kLSUnknownErr, *problem));
  }
  const std::string applicationsFolder = dirs_.dataHome + "/applications";
  const auto id = installBundle(url.path(), applicationsFolder, error);
  // installBundle has already set error here.
  if (!id) return std::nullopt;
  forget();
  const std::string entryPath = applicationsFolder + "/" + *id + std::string(kDesktopSuffix);
  const auto entry = DesktopEntry::load(entryPath);
  const auto exec = entry ? entry->value("Exec") : std::nullopt;
  const auto argv = exec ? parseExec(*exec) : std::nullopt;
  if (!argv || argv->empty()) {
    return fail(Status::fileError(kLSNotAnApplicationErr, entryPath,
                                  "the installed entry has no program to run"));
  }
  return spawnDetached(commandLineWithoutFiles(*argv), error);
}

// The path is made absolute and its folder resolved, so a symlinked entry keeps the ID it has by
// its own name.
std::optional<Bundle> Freedesktop::bundleWithPath(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string path = realFolderPath(absolutePath(text));
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  Bundle bundle;
  bundle.bundlePath = path;
  bundle.bundleURL = URL::fileURLWithPath(path);
  std::optional<std::string> entryFile;
  if (S_ISDIR(info.st_mode)) {
    // Only a folder whose name ends in ".app" gets a resource folder, which iconForFile uses to
    // find relative icons.
    if (path.ends_with(".app")) bundle.resourceURL = bundle.bundleURL;
    entryFile = soleEntryIn(path);
  } else if (S_ISREG(info.st_mode)) {
    entryFile = path;
  } else {
    return std::nullopt;
  }
  const auto entry = entryFile ? DesktopEntry::load(*entryFile) : std::nullopt;
  if (!entry) {
    // A file that is no desktop entry is no bundle; a folder is one without information.
    if (!S_ISDIR(info.st_mode)) return std::nullopt;
    return bundle;
  }
  // Inside an applications folder the index gives the ID; elsewhere the file name serves as the
  // ID.
  const std::string id = index().idOfFile(*entryFile).value_or(baseName(*entryFile));
  bundle.infoDictionary = infoDictionaryOf(*entry, id);
  bundle.bundleIdentifier = withoutSuffix(id);
  // Only an Application entry is checked for whether it can be started; other bundles keep the
  // default status.
  if (entry->value("Type") == "Application") bundle.launchStatus = launchStatus(*entryFile, *entry);
  return bundle;
}

// A problem with the entry itself comes first. Then, for an entry inside the applications folders,
// the file the ID resolves to must be this one, compared by real path so a symlink to the deciding
// file passes.
Status Freedesktop::launchStatus(const std::string& path, const DesktopEntry& entry) {
  const auto id = index().idOfFile(path);
  if (auto problem = startProblem(entry, id.value_or(baseName(path)))) {
    return Status::fileError(kLSNotAnApplicationErr, path, *problem);
  }
  // An entry inside an applications folder is started only when it is the file its ID
  // names: the first folder holding the ID decides, whatever later folders hold.
  if (!id) return Status();
  const auto location = index().decidingFolder(*id);
  if (!location) return Status();
  const std::string decider = index().pathOf(location->folder, location->relative);
  const auto real = realPath(path);
  // realPath(decider) failing leaves it unequal to real, so a deciding file that cannot be
  // resolved refuses the entry.
  if (real && realPath(decider) == real) return Status();
  return Status::fileError(kLSNotAnApplicationErr, path,
                           "not the entry installed as " + *id + ": " + decider +
                               " comes first in the data folders and would be started instead");
}

// Looks through the files each folder decides, in folder order, for ones not found among the
// installed applications. An ID match, with or without the suffix, returns at once. Otherwise the
// first Name match wins over the first match of the Exec program's file name.
std::optional<Freedesktop::EntryFile> Freedesktop::uninstalledNamed(std::string_view text) {
  const std::string wanted = foldedName(text);
  static const std::vector<std::string_view> keys = {"Name", "Exec"};
  std::optional<EntryFile> byName;
  std::optional<EntryFile> byProgram;
  for (std::size_t i = 0; i < index().folderCount(); ++i) {
    for (const auto& [id, relative] : index().filesOf(i)) {
      const auto location = index().decidingFolder(id);
      if (!location || location->folder != i || applications().find(id) != nullptr) continue;
      EntryFile file{index().pathOf(i, relative), id};
      const std::string foldedId = foldedName(id);
      if (foldedId == wanted || foldedName(withoutDesktopSuffix(id)) == wanted) return file;
      // Once a Name has matched, later entries are checked only by ID, and no more files are
      // loaded.
      if (byName) continue;
      // Only the Name and Exec keys are needed, so only those are asked for.
      const auto entry = DesktopEntry::load(file.path, -1, &keys);
      if (!entry) continue;
      if (foldedName(entry->value("Name").value_or("")) == wanted) {
        byName = std::move(file);
      } else if (const auto program = entry->execProgram();
                 program && !byProgram && foldedName(baseName(*program)) == wanted) {
        byProgram = std::move(file);
      }
    }
  }
  return byName ? byName : byProgram;
}

// An ok Status means there is nothing to explain. Questions are tried as an identifier, then as an
// uninstalled name, then as a path.
Status Freedesktop::explainApplication(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return Status();
  // A bundle identifier: the file that decides its ID.
  for (const auto& id : desktopIds(text)) {
    if (const auto location = index().decidingFolder(id)) {
      const std::string path = index().pathOf(location->folder, location->relative);
      // Why it could not be read when it was looked up, before the file as it is now.
      applications().find(id);
      if (Status error = applications().readError(path); !error.ok()) {
        return error.withCode(kLSNotAnApplicationErr);
      }
      return entryProblem(path, id, dirs_.path);
    }
  }
  // An entry that the text would name, were it installed: by its ID in another letter
  // case, its Name, or its program's file name, as names are matched.
  // Else an applications folder that could not be read may hold the entry.
  if (text.find('/') == std::string_view::npos) {
    if (auto named = uninstalledNamed(text)) {
      return entryProblem(named->path, named->id, dirs_.path);
    }
    if (Status problem = index().problem(); !problem.ok()) {
      return problem.withCode(kLSNotAnApplicationErr);
    }
  }
  // A path: the entry there, or the one entry of a bundle folder.
  std::string path = realFolderPath(absolutePath(text));
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // A path that does not exist has nothing to explain; any other stat failure is reported with
    // its errno text.
    if (errno == ENOENT || errno == ENOTDIR) return Status();
    return Status::fileError(kLSNotAnApplicationErr, path,
                             std::string("cannot be examined: ") + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    const auto entry = soleEntryIn(path);
    if (!entry) {
      return Status::fileError(kLSNotAnApplicationErr, path,
                               "a folder that holds no desktop entry, or more than one");
    }
    path = *entry;
  } else if (!S_ISREG(info.st_mode)) {
    return Status::fileError(kLSNotAnApplicationErr, path, "neither a file nor a folder");
  }
  // As in bundleWithPath, the index's ID for the file, or else its file name.
  const std::string id = index().idOfFile(path).value_or(baseName(path));
  Status problem = entryProblem(path, id, dirs_.path);
  if (!problem.ok()) return problem;
  const auto bundle = bundleWithPath(path);
  // With the entry itself in order, what is left is whether it would be the one started.
  return bundle ? bundle->launchStatus : Status();
}

std::optional<Bundle> Freedesktop::bundleWithURL(const URL& url) {
  if (!url.isFileURL() || url.path().empty()) return std::nullopt;
  return bundleWithPath(url.path());
}

// Found once and kept in executable_. readlink adds no NUL, so the count it returns gives the
// length. Without /proc the path the program was started by is resolved, and "/" is the last
// resort, whose parent folder is "/" again.
std::string Freedesktop::executableFolder() {
  if (!executable_) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
      executable_ = std::string(buffer, static_cast<std::size_t>(n));
    } else if (const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN))) {
      // Without /proc: the path the program was started by, as the kernel passed it.
      executable_ = realPath(started).value_or("/");
    } else {
      executable_ = std::string("/");
    }
  }
  return parentFolder(*executable_);
}

// The main bundle is the folder holding the running program, with no identifier or information.
Bundle Freedesktop::mainBundle() {
  Bundle bundle;
  bundle.bundlePath = executableFolder();
  bundle.bundleURL = URL::fileURLWithPath(bundle.bundlePath);
  return bundle;
}

// Always none: no lookup by identifier is done here.
std::optional<Bundle> Freedesktop::bundleWithIdentifier(std::string_view) { return std::nullopt; }

// stat follows symlinks, so a link whose target is missing counts as absent.
bool Freedesktop::fileExistsAtPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  struct stat info {};
  return ::stat(std::string(path).c_str(), &info) == 0;
}

// access with X_OK also holds for a folder the process may enter, not only for programs.
bool Freedesktop::isExecutableFileAtPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  return ::access(std::string(path).c_str(), X_OK) == 0;
}

// Only the applications directory is answered, for any non-zero domain mask. For a program at
// /opt/p/bin/x, the prefix is /opt/p, which gives the installed bundle folder under /opt/p; the
// user's one is ~/Applications. A prefix of "/" avoids a leading "//".
std::vector<URL> Freedesktop::URLsForDirectory(int directory, unsigned domainMask) {
  if (directory != kApplicationDirectory || domainMask == 0) return {};
  const std::string prefix = parentFolder(executableFolder());
  return {URL::fileURLWithPath(dirs_.home + "/Applications"),
          URL::fileURLWithPath((prefix == "/" ? "" : prefix) + "/" + kInstalledBundleFolder)};
}

}  // namespace platform
