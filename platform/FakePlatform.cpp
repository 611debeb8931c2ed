#include "platform/FakePlatform.h"

#include <algorithm>

#include "platform/DesktopExec.h"
#include "platform/Text.h"

namespace platform {

namespace {

// URL schemes are modelled as MIME types under this prefix: "HTTP" becomes
// "x-scheme-handler/http".
constexpr std::string_view kSchemePrefix = "x-scheme-handler/";
constexpr std::string_view kSuffix = ".desktop";
// Role bits in the order defaultOf tries them; each default is stored under a single bit.
constexpr LSRolesMask kRoleBits[] = {kLSRolesViewer, kLSRolesEditor, kLSRolesShell};

bool isTypeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
}

// "media/subtype", both parts made of the characters a MIME type may hold.
bool isMimeType(std::string_view text) {
  const std::size_t slash = text.find('/');
  // Rejects an empty media part, text without a slash, and an empty subtype. A second slash fails
  // below: "a/b/c" has the subtype "b/c", and '/' is not a type character.
  if (slash == 0 || slash == std::string_view::npos || slash + 1 == text.size()) return false;
  const std::string_view media = text.substr(0, slash);
  const std::string_view subtype = text.substr(slash + 1);
  return std::all_of(media.begin(), media.end(), isTypeCharacter) &&
         std::all_of(subtype.begin(), subtype.end(), isTypeCharacter);
}

std::optional<std::string> schemeType(std::string_view scheme) {
  std::string type = std::string(kSchemePrefix) + lowercase(scheme);
  // A scheme holding a character no type may hold, such as ':' in "mailto:", gives none.
  if (scheme.empty() || !isMimeType(type)) return std::nullopt;
  return type;
}

}  // namespace

// --- Setting up the state -------------------------------------------------------------

void FakePlatform::addFile(const std::string& path, bool executable) {
  // Replacing whatever was at the path, so an entry or bundle added there before loses its Entry.
  files_[path] = File{executable ? File::Kind::program : File::Kind::plain, std::nullopt};
}

void FakePlatform::addFolder(const std::string& path) {
  files_[path] = File{File::Kind::folder, std::nullopt};
}

void FakePlatform::addEntry(const std::string& path, Entry entry) {
  files_[path] = File{File::Kind::entry, std::move(entry)};
}

void FakePlatform::addBundle(const std::string& folder, Entry entry) {
  files_[folder] = File{File::Kind::bundle, std::move(entry)};
}

void FakePlatform::install(const std::string& path, Entry entry) {
  // A copy goes to the file map, because the entry is moved into installed_ below.
  addEntry(path, entry);
  // An entry installed again, or another with the same ID, is replaced: the newest wins.
  std::erase_if(installed_, [&](const Installed& other) {
    // An entry with an empty ID is replaced only by path.
    return other.path == path || (!entry.id.empty() && other.entry.id == entry.id);
  });
  installed_.push_back(Installed{path, std::move(entry)});
}

void FakePlatform::remove(const std::string& path) {
  const auto inside = [&](const std::string& other) {
    // The "/" keeps a sibling such as "/a/bc" when "/a/b" is removed. installed_ is left as it is,
    // so the entry stays installed while lookups that require its file fail.
    return other == path || other.starts_with(path + "/");
  };
  std::erase_if(files_, [&](const auto& file) { return inside(file.first); });
}

void FakePlatform::addType(MimeType type) { types_.push_back(std::move(type)); }

void FakePlatform::setDefault(const std::string& type, std::optional<std::string> bundleID,
                              LSRolesMask roles) {
  // Stored under the canonical name, so an alias sets its type's default; a text that is no MIME
  // type is stored as given.
  const std::string name = canonical(type).value_or(type);
  for (const LSRolesMask bit : kRoleBits) {
    // Each set bit gets the ID, or loses its default when bundleID is none; viewer|editor writes
    // two slots.
    if ((roles & bit) == 0) continue;
    if (bundleID) {
      defaults_[name][bit] = *bundleID;
    } else if (auto it = defaults_.find(name); it != defaults_.end()) {
      it->second.erase(bit);
    }
  }
}

std::optional<std::string> FakePlatform::defaultOf(const std::string& type,
                                                   LSRolesMask roles) const {
  const auto it = defaults_.find(canonical(type).value_or(type));
  if (it == defaults_.end()) return std::nullopt;
  // With several bits asked, viewer's choice wins over editor's, and editor's over shell's.
  for (const LSRolesMask bit : kRoleBits) {
    if ((roles & bit) == 0) continue;
    if (auto chosen = it->second.find(bit); chosen != it->second.end()) return chosen->second;
  }
  return std::nullopt;
}

void FakePlatform::setMainBundle(const std::string& folder, std::optional<std::string> identifier) {
  mainFolder_ = folder;
  mainIdentifier_ = std::move(identifier);
}

void FakePlatform::setDirectory(int directory, std::vector<std::string> folders) {
  directories_[directory] = std::move(folders);
}

void FakePlatform::load(const std::string& path) { loaded_.push_back(path); }

void FakePlatform::fail(Operation operation, Status status) {
  // A success status clears the injected failure instead of storing it.
  if (status.ok()) {
    failures_.erase(operation);
  } else {
    failures_[operation] = std::move(status);
  }
}

// --- The model ------------------------------------------------------------------------

std::optional<Status> FakePlatform::failure(Operation operation) const {
  if (auto it = failures_.find(operation); it != failures_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> FakePlatform::canonical(std::string_view type) const {
  // Matches names and aliases without regard to case and answers the known name: "TEXT/PLAIN"
  // gives "text/plain" when that type is added. A valid type that is not known comes back as
  // given, case kept.
  if (!isMimeType(type)) return std::nullopt;
  const std::string wanted = lowercase(type);
  for (const MimeType& known : types_) {
    if (lowercase(known.name) == wanted) return known.name;
    for (const std::string& alias : known.aliases) {
      if (lowercase(alias) == wanted) return known.name;
    }
  }
  return std::string(type);
}

std::string FakePlatform::unalias(const std::string& type) const {
  // Unlike canonical, matches case exactly and does not check the form.
  for (const MimeType& known : types_) {
    if (known.name == type) return known.name;
    for (const std::string& alias : known.aliases) {
      if (alias == type) return known.name;
    }
  }
  return type;
}

std::vector<std::string> FakePlatform::lineage(const std::string& type) const {
  std::vector<std::string> found{type};
  // Breadth-first over a growing list, the type itself first. Parents are unaliased and added
  // once, so a cycle ends: A with parent B and B with parent A gives [A, B].
  for (std::size_t next = 0; next < found.size(); ++next) {
    for (const MimeType& known : types_) {
      if (known.name != found[next]) continue;
      for (const std::string& parent : known.parents) {
        const std::string name = unalias(parent);
        if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
      }
    }
  }
  return found;
}

const FakePlatform::Installed* FakePlatform::installed(std::string_view bundleID) const {
  const auto find = [&](std::string_view id) -> const Installed* {
    for (const Installed& application : installed_) {
      if (application.entry.id == id) return &application;
    }
    return nullptr;
  };
  // An empty ID finds nothing. Otherwise the exact ID is tried first, then the ID with ".desktop"
  // stripped ("app.desktop" finds "app"); the size test keeps ".desktop" alone from becoming
  // empty.
  if (bundleID.empty()) return nullptr;
  if (const Installed* application = find(bundleID)) return application;
  if (bundleID.size() > kSuffix.size() && bundleID.ends_with(kSuffix)) {
    return find(bundleID.substr(0, bundleID.size() - kSuffix.size()));
  }
  return nullptr;
}

std::vector<std::string> FakePlatform::declaring(const std::string& type) const {
  std::vector<std::string> ids;
  // User-added IDs come first and count only while still installed; then each entry declaring the
  // type (aliases resolved), in install order. An ID can appear twice; allFor drops repeats.
  if (auto it = added_.find(type); it != added_.end()) {
    for (const std::string& id : it->second) {
      if (const Installed* application = installed(id)) ids.push_back(application->entry.id);
    }
  }
  for (const auto& [path, entry] : installed_) {
    for (const std::string& declared : entry.types) {
      if (unalias(declared) == type) {
        ids.push_back(entry.id);
        break;
      }
    }
  }
  return ids;
}

std::optional<std::string> FakePlatform::defaultFor(const std::string& type,
                                                    LSRolesMask roles) const {
  // The type's own choice, then the applications that declare it; then its parents'.
  for (const std::string& candidate : lineage(type)) {
    // A default whose application is no longer installed is passed over.
    const auto chosen = defaultOf(candidate, roles);
    if (const Installed* application = chosen ? installed(*chosen) : nullptr) {
      return application->entry.id;
    }
    const std::vector<std::string> ids = declaring(candidate);
    if (!ids.empty()) return ids.front();
  }
  return std::nullopt;
}

std::vector<std::string> FakePlatform::allFor(const std::string& type, LSRolesMask roles) const {
  std::vector<std::string> ids;
  for (const std::string& candidate : lineage(type)) {
    for (std::string& id : declaring(candidate)) {
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
  }
  // The default comes first when it is one of them.
  if (const auto chosen = defaultFor(type, roles)) {
    if (auto it = std::find(ids.begin(), ids.end(), *chosen); it != ids.end()) {
      // Rotating one element to the front keeps the others' order: [a, b, c] with default c gives
      // [c, a, b].
      std::rotate(ids.begin(), it, it + 1);
    }
  }
  return ids;
}

Status FakePlatform::setDefaultChecked(std::optional<std::string> type, LSRolesMask roles,
                                       std::string_view bundleID) {
  // Checks in order: injected failure, type, ID form, installed application; the first that fails
  // is returned and nothing changes.
  if (auto status = failure(Operation::setDefaultHandler)) return *status;
  if (!type) return Status::error(kStatusInvalidArgument, "not a valid MIME type or URL scheme");
  if (bundleID.empty() || bundleID.find('/') != std::string_view::npos) {
    return Status::error(kStatusInvalidArgument,
                         "\"" + std::string(bundleID) + "\" is not a valid desktop file ID");
  }
  // The change is read back: a default naming no installed application has no effect.
  const Installed* application = installed(bundleID);
  if (application == nullptr) {
    return Status::error(kLSApplicationNotFoundErr,
                         "no application " + std::string(bundleID) + " is installed");
  }
  // The entry's own ID is stored, not the text given: "app.desktop" found as "app" is stored as
  // "app".
  setDefault(*type, application->entry.id, roles);
  // As the user's list gains it, the choice becomes an association of the type too.
  std::vector<std::string>& added = added_[*type];
  if (std::find(added.begin(), added.end(), application->entry.id) == added.end()) {
    added.push_back(application->entry.id);
  }
  return Status::success();
}

// --- Platform -------------------------------------------------------------------------

std::optional<std::string> FakePlatform::LSCopyDefaultHandlerForURLScheme(std::string_view scheme) {
  // An invalid scheme and an injected failure both answer none.
  const auto type = schemeType(scheme);
  if (!type || failure(Operation::copyDefaultHandler)) return std::nullopt;
  return defaultFor(*type, kLSRolesAll);
}

std::optional<std::vector<std::string>> FakePlatform::LSCopyAllHandlersForURLScheme(
    std::string_view scheme) {
  const auto type = schemeType(scheme);
  if (!type || failure(Operation::copyAllHandlers)) return std::nullopt;
  return allFor(*type, kLSRolesAll);
}

std::optional<std::string> FakePlatform::LSCopyDefaultRoleHandlerForContentType(
    std::string_view contentType, LSRolesMask roles) {
  const auto type = canonical(contentType);
  if (!type || failure(Operation::copyDefaultHandler)) return std::nullopt;
  return defaultFor(*type, roles);
}

std::optional<std::vector<std::string>> FakePlatform::LSCopyAllRoleHandlersForContentType(
    std::string_view contentType, LSRolesMask roles) {
  const auto type = canonical(contentType);
  if (!type || failure(Operation::copyAllHandlers)) return std::nullopt;
  return allFor(*type, roles);
}

Status FakePlatform::LSSetDefaultHandlerForURLScheme(std::string_view scheme,
                                                     std::string_view bundleID) {
  const auto type = schemeType(scheme);
  // Comparing an optional to a string: a scheme giving no type is not equal, so it reaches
  // setDefaultChecked and fails as invalid.
  if (type != "x-scheme-handler/http") return setDefaultChecked(type, kLSRolesAll, bundleID);
  // The web browser: http with https, and the pages and pseudo-schemes it declares.
  std::vector<std::string> types{*type, "x-scheme-handler/https"};
  // The extra types count only when the application is installed and declares them (aliases
  // resolved); otherwise only http and https are tried, and http already fails as not found.
  if (const Installed* application = installed(bundleID)) {
    for (const char* member : {"text/html", "application/xhtml+xml", "x-scheme-handler/about",
                               "x-scheme-handler/unknown"}) {
      const auto& declared = application->entry.types;
      if (std::any_of(declared.begin(), declared.end(),
                      [&](const std::string& item) { return unalias(item) == member; })) {
        types.emplace_back(member);
      }
    }
  }
  // Set in order and stopping at the first failure, which leaves the types set before it in place.
  for (const auto& member : types) {
    if (Status status = setDefaultChecked(member, kLSRolesAll, bundleID); !status.ok()) {
      return status;
    }
  }
  return Status::success();
}

Status FakePlatform::LSSetDefaultRoleHandlerForContentType(std::string_view contentType,
                                                           LSRolesMask roles,
                                                           std::string_view bundleID) {
  return setDefaultChecked(canonical(contentType), roles, bundleID);
}

std::optional<std::vector<URL>> FakePlatform::LSCopyApplicationURLsForBundleIdentifier(
    std::string_view bundleID) {
  if (failure(Operation::copyApplicationURLs)) return std::nullopt;
  // Unlike absolutePathForAppBundleWithIdentifier, the entry's file need not still be in files_.
  const Installed* application = installed(bundleID);
  if (application == nullptr) return std::nullopt;
  return std::vector<URL>{URL::fileURLWithPath(application->path)};
}

Status FakePlatform::LSCopyAllApplicationURLs(std::optional<std::vector<URL>>& applications) {
  // The out parameter is set only on success, with every installed path in install order.
  if (auto status = failure(Operation::copyAllApplicationURLs)) return *status;
  std::vector<URL> urls;
  for (const Installed& application : installed_) {
    urls.push_back(URL::fileURLWithPath(application.path));
  }
  applications = std::move(urls);
  return Status::success();
}

Status FakePlatform::LSCopySchemesAndHandlerURLs(std::optional<std::vector<std::string>>& schemes,
                                                 std::optional<std::vector<URL>>& handlers) {
  if (auto status = failure(Operation::copySchemesAndHandlerURLs)) return *status;
  std::vector<std::string> types;
  for (const Installed& application : installed_) {
    for (const std::string& type : application.entry.types) {
      // Only lowercase declared scheme types are gathered; defaults add their types too. Sorting
      // and unique then leave each type once.
      if (type.starts_with(kSchemePrefix) && type == lowercase(type)) types.push_back(type);
    }
  }
  for (const auto& [type, chosen] : defaults_) {
    if (type.starts_with(kSchemePrefix)) types.push_back(type);
  }
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  std::vector<std::string> names;
  std::vector<URL> urls;
  for (const std::string& type : types) {
    const auto id = defaultFor(type, kLSRolesAll);
    // A type without a resolving default, or the bare prefix (an empty scheme), is left out.
    if (!id || type.size() == kSchemePrefix.size()) continue;
    names.push_back(type.substr(kSchemePrefix.size()));
    urls.push_back(URL::fileURLWithPath(installed(*id)->path));
  }
  schemes = std::move(names);
  handlers = std::move(urls);
  return Status::success();
}

std::optional<std::vector<std::string>> FakePlatform::UTCopyDeclaredTypeIdentifiers() {
  if (failure(Operation::copyDeclaredTypes)) return std::nullopt;
  std::vector<std::string> names;
  // Names of the added types, in the order added; aliases are not listed.
  for (const MimeType& type : types_) names.push_back(type.name);
  return names;
}

bool FakePlatform::UTTypeConformsTo(std::string_view contentType, std::string_view parent) {
  if (failure(Operation::typeConformsTo)) return false;
  // Identical texts conform even when they are no valid type.
  if (contentType == parent) return true;
  const auto type = canonical(contentType);
  if (!type) return false;
  // The parent is canonicalised when valid and used as given otherwise; it conforms when it
  // appears in the type's lineage.
  const std::string wanted = canonical(parent).value_or(std::string(parent));
  const std::vector<std::string> types = lineage(*type);
  return std::find(types.begin(), types.end(), wanted) != types.end();
}

std::optional<URL> FakePlatform::URLForApplicationWithBundleIdentifier(std::string_view bundleID) {
  auto path = absolutePathForAppBundleWithIdentifier(bundleID);
  if (!path) return std::nullopt;
  return URL::fileURLWithPath(*path);
}

std::optional<std::string> FakePlatform::absolutePathForAppBundleWithIdentifier(
    std::string_view bundleID) {
  if (failure(Operation::locateApplication)) return std::nullopt;
  // A location is answered only while the entry's file is there.
  const Installed* application = installed(bundleID);
  // Answers none once remove() has taken the entry's file away, even while it stays installed.
  if (application == nullptr || !files_.contains(application->path)) return std::nullopt;
  return application->path;
}

std::optional<std::string> FakePlatform::fullPathForApplication(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string wanted = lowercase(name);
  for (const auto& [path, entry] : installed_) {
    const auto argv = parseExec(entry.exec);
    // rfind gives npos when there is no '/', and npos + 1 wraps to 0, so the whole name is kept;
    // "/usr/bin/Foo" gives "Foo". An Exec that does not parse matches by name only.
    const std::string program = argv ? argv->front().substr(argv->front().rfind('/') + 1) : "";
    // Case is ignored on both sides; the first installed entry to match wins.
    if (lowercase(entry.name) == wanted || (!program.empty() && lowercase(program) == wanted)) {
      return path;
    }
  }
  return std::nullopt;
}

std::string FakePlatform::iconForFile(std::string_view path) {
  const auto it = files_.find(path);
  if (it == files_.end() || !it->second.entry) return "";
  const std::string& icon = it->second.entry->icon;
  // The icon path is answered only while a file is registered there.
  return files_.contains(icon) ? icon : "";
}

std::optional<RunningApplication> FakePlatform::launchApplicationAtURL(const URL& url,
                                                                       unsigned options,
                                                                       Status* error) {
  // The error is written only when the caller passed somewhere to put it.
  const auto fail = [&](Status status) {
    if (error != nullptr) *error = std::move(status);
    return std::nullopt;
  };
  if (auto status = failure(Operation::launchApplication)) return fail(*status);
  const auto it = url.isFileURL() ? files_.find(url.path()) : files_.end();
  // Only a file URL to a bundle whose entry has an ID can be launched.
  if (it == files_.end() || it->second.kind != File::Kind::bundle || it->second.entry->id.empty()) {
    return fail(Status::fileError(kLSApplicationNotFoundErr, url.absoluteString(),
                                  "not the location of an application"));
  }
  // Launching registers the bundle's entry, as installing its desktop entry does: a
  // program named relative to the bundle is written as its absolute path.
  Entry entry = *it->second.entry;
  if (auto argv = parseExec(entry.exec); argv && !argv->front().starts_with('/')) {
    // A program "bin/app" in the bundle "/B" becomes "/B/bin/app", and the Exec is rebuilt with
    // each argument quoted again.
    argv->front() = url.path() + "/" + argv->front();
    entry.exec.clear();
    for (const std::string& argument : *argv) {
      if (!entry.exec.empty()) entry.exec += ' ';
      entry.exec += quoteExecArgument(argument);
    }
  }
  // Installed as "<bundle>/<id>.desktop", replacing any entry with the same path or ID.
  install(url.path() + "/" + entry.id + std::string(kSuffix), entry);
  // Process IDs count up from 1000: the first launch gets 1000, the second 1001.
  const auto pid = static_cast<std::int32_t>(1000 + launches_.size());
  launches_.push_back(Launch{url.path(), options, pid});
  return RunningApplication{pid};
}

std::optional<Bundle> FakePlatform::bundleWithPath(std::string_view path) {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  const File& file = it->second;
  // Plain files and programs are no bundles; folders, entries and bundles are, and only a bundle
  // gets a resource URL.
  if (file.kind == File::Kind::plain || file.kind == File::Kind::program) return std::nullopt;
  Bundle bundle;
  bundle.bundlePath = std::string(path);
  bundle.bundleURL = URL::fileURLWithPath(path);
  if (file.kind == File::Kind::bundle) bundle.resourceURL = bundle.bundleURL;
  if (file.entry) {
    InfoDictionary info;
    if (file.entry->packageType) info["CFBundlePackageType"] = *file.entry->packageType;
    if (!file.entry->id.empty()) {
      info["CFBundleIdentifier"] = file.entry->id;
      bundle.bundleIdentifier = file.entry->id;
    }
    // The entry's own keys, as the real platform reads them.
    if (file.entry->packageType) {
      // The package type "APPL" reads as Type Application; any other is copied unchanged.
      info["Type"] = *file.entry->packageType == "APPL" ? "Application" : *file.entry->packageType;
    }
    if (!file.entry->name.empty()) info["Name"] = file.entry->name;
    if (!file.entry->exec.empty()) info["Exec"] = file.entry->exec;
    if (!file.entry->icon.empty()) info["Icon"] = file.entry->icon;
    if (!file.entry->types.empty()) {
      std::string& types = info["MimeType"];
      // Each type is followed by ';', so ["a/b", "c/d"] gives "a/b;c/d;".
      for (const std::string& type : file.entry->types) types += type + ";";
    }
    bundle.infoDictionary = std::move(info);
    // An entry flagged as having no program still gives a bundle, but one whose launch fails.
    if (file.entry->noProgram) {
      bundle.launchStatus = Status::fileError(kLSNotAnApplicationErr, std::string(path),
                                              "its Exec key is missing or empty, so it cannot "
                                              "be started");
    }
  }
  return bundle;
}

Status FakePlatform::explainApplication(std::string_view application) {
  const auto it = files_.find(application);
  // A path not registered has nothing to explain and answers success.
  if (it == files_.end()) return Status();
  if (!it->second.entry) {
    return it->second.kind == File::Kind::folder
               ? Status::fileError(kLSNotAnApplicationErr, std::string(application),
                                   "a folder that holds no desktop entry, or more than one")
               : Status::fileError(kLSNotAnApplicationErr, std::string(application),
                                   "not a desktop entry");
  }
  const auto bundle = bundleWithPath(application);
  return bundle ? bundle->launchStatus : Status();
}

std::optional<Bundle> FakePlatform::bundleWithURL(const URL& url) {
  if (!url.isFileURL() || url.path().empty()) return std::nullopt;
  return bundleWithPath(url.path());
}

Bundle FakePlatform::mainBundle() {
  Bundle bundle;
  bundle.bundlePath = mainFolder_;
  bundle.bundleURL = URL::fileURLWithPath(mainFolder_);
  bundle.bundleIdentifier = mainIdentifier_;
  return bundle;
}

std::optional<Bundle> FakePlatform::bundleWithIdentifier(std::string_view bundleID) {
  // Only bundles passed to load() are searched, in load order, and the first with the ID wins.
  for (const std::string& path : loaded_) {
    auto bundle = bundleWithPath(path);
    if (bundle && bundle->bundleIdentifier == bundleID) return bundle;
  }
  return std::nullopt;
}

bool FakePlatform::fileExistsAtPath(std::string_view path) {
  if (path.empty()) return false;
  // A folder need not be added: it exists when any path is registered below it. lower_bound on
  // "/a/" finds the first key at or after that prefix, so "/a/x" makes "/a" exist.
  if (files_.contains(path)) return true;
  // A folder exists when something is inside it.
  const std::string folder = std::string(path) + "/";
  const auto it = files_.lower_bound(folder);
  return it != files_.end() && it->first.starts_with(folder);
}

bool FakePlatform::isExecutableFileAtPath(std::string_view path) {
  const auto it = files_.find(path);
  // Programs, folders and bundles count as executable; plain files and entries do not.
  if (it != files_.end())
    return it->second.kind != File::Kind::plain && it->second.kind != File::Kind::entry;
  return fileExistsAtPath(path);  // a folder holding something
}

std::vector<URL> FakePlatform::URLsForDirectory(int directory, unsigned domainMask) {
  std::vector<URL> urls;
  const auto it = directories_.find(directory);
  // A zero domain mask gives nothing; any other mask gives every folder set for the directory.
  if (domainMask == 0 || it == directories_.end()) return urls;
  for (const std::string& folder : it->second) urls.push_back(URL::fileURLWithPath(folder));
  return urls;
}

}  // namespace platform
