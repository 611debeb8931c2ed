/*
 * Builds an XdgDirs from the process environment in one pass: fromEnvironment reads HOME, the four
 * XDG_* directory variables, XDG_CURRENT_DESKTOP, PATH and the locale variables, fills in defaults
 * where a value is unset, empty or not absolute, and records the relative values it passed over.
 * The helpers in the anonymous namespace read a variable (environment), split colon lists (split)
 * and choose between a value and its fallback (directory, directoryList). relativeVariableProblem
 * and allDataDirs only read fields that fromEnvironment fills.
 */
#include "platform/XdgDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "platform/ApplicationNames.h"
#include "platform/Names.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Unset and set-but-empty stay distinct: unset gives none, an empty variable gives "", and callers
// test the two cases separately.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Empty parts are kept because the loop runs while start <= size: "a::b" gives a, "", b; "" gives
// one empty part; "a:" gives a and "". Callers filter them.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// An absolute directory from the variable, else the fallback. The standard says a
// relative path in these variables is invalid and must be ignored.
std::string directory(const char* name, const std::string& fallback) {
  const auto value = environment(name);
  if (value && !value->empty() && value->front() == '/') return *value;
  return fallback;
}

// The empty string counts as not relative, so an empty variable or an empty list part ("/a::/b")
// is never reported in relativeVariables.
bool isRelative(const std::string& path) { return !path.empty() && path.front() != '/'; }

// Non-absolute parts are dropped one by one; the whole fallback applies only when none is left
// ("a:b" or "::"), so "/x:rel" gives just /x.
std::vector<std::string> directoryList(const char* name, std::vector<std::string> fallback) {
  const auto value = environment(name);
  if (!value || value->empty()) return fallback;
  std::vector<std::string> result;
  for (auto& part : split(*value, ':')) {
    if (!part.empty() && part.front() == '/') result.push_back(std::move(part));
  }
  return result.empty() ? fallback : result;
}

// Stops at one character so "/" stays "/"; "/home/u//" becomes "/home/u", which keeps "/home/u/"
// from yielding "/home/u//.config" and one folder from being named twice in the sets below.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// $HOME, or the home folder of the password database when HOME is unset or empty, as
// GLib does; "/" when neither says.
std::string homeFolder() {
  if (const auto home = environment("HOME"); home && !home->empty()) return *home;
  // sysconf returns -1 when the limit is indeterminate; the buffer then gets 16384 bytes.
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A failed lookup, no entry for the uid, or a relative pw_dir all end in "/".
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "/";
}

}  // namespace

XdgDirs XdgDirs::fromEnvironment() {
  XdgDirs dirs;
  // Set when XDG_CONFIG_HOME or XDG_DATA_HOME is unset, empty or not absolute, that is when a
  // default under the home folder is used, the only case where a relative HOME matters.
  bool homeDerived = false;
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
    const auto value = environment(name);
    const bool isHome = std::string_view(name).ends_with("_HOME");
    if (isHome && (!value || !value->starts_with('/'))) homeDerived = true;
    if (!value) continue;
    // A *_HOME value is relative as a whole; a *_DIRS list is relative when any non-empty part is,
    // and then the whole value is recorded, e.g. "/etc/xdg:conf".
    const bool relative =
        isHome ? isRelative(*value)
               : std::ranges::any_of(split(*value, ':'),
                                     [](const std::string& part) { return isRelative(part); });
    if (relative) dirs.relativeVariables.emplace_back(name, *value);
  }
  // homeFolder takes a non-empty HOME as it stands, relative or not, so a relative HOME makes a
  // defaulted configHome or dataHome relative too; it is reported only when such a default was
  // used.
  if (const auto home = environment("HOME"); home && homeDerived && isRelative(*home)) {
    dirs.relativeVariables.emplace_back("HOME", *home);
  }
  dirs.home = withoutTrailingSlashes(homeFolder());
  // With home "/" the defaults become "/.config" and "/.local/share" rather than "//.config".
  const std::string base = dirs.home == "/" ? "" : dirs.home;
  dirs.configHome = withoutTrailingSlashes(directory("XDG_CONFIG_HOME", base + "/.config"));
  dirs.dataHome = withoutTrailingSlashes(directory("XDG_DATA_HOME", base + "/.local/share"));
  // A folder named twice counts once, where it is first named: later names add nothing
  // but work.
  std::unordered_set<std::string> named{dirs.configHome};
  for (auto& dir : directoryList("XDG_CONFIG_DIRS", {"/etc/xdg"})) {
    std::string folder = withoutTrailingSlashes(std::move(dir));
    if (named.insert(folder).second) dirs.configDirs.push_back(std::move(folder));
  }
  // A fresh set: data folders are checked against dataHome and each other, not against the config
  // folders.
  named = {dirs.dataHome};
  for (auto& dir : directoryList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"})) {
    std::string folder = withoutTrailingSlashes(std::move(dir));
    if (named.insert(folder).second) dirs.dataDirs.push_back(std::move(folder));
  }
  if (const auto desktops = environment("XDG_CURRENT_DESKTOP")) {
    for (const auto& part : split(*desktops, ':')) {
      // Lowercased before the check, so "KDE" and "kde" give the same entry.
      std::string name = lowercase(part);
      if (isValidDesktopName(name)) dirs.desktops.push_back(std::move(name));
    }
  }
  dirs.path = environment("PATH");
  dirs.languages = localeKeys(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                              std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  return dirs;
}

std::optional<std::string> XdgDirs::relativeVariableProblem() const {
  // Only the first recorded variable is named, in the order fromEnvironment recorded them.
  if (relativeVariables.empty()) return std::nullopt;
  const auto& [name, value] = relativeVariables.front();
  // A list "holds" a relative path since one part suffices: XDG_DATA_DIRS="/usr/share:x" reads
  // XDG_DATA_DIRS holds a relative path ("/usr/share:x").
  const bool list = name.ends_with("_DIRS");
  return name + (list ? " holds a relative path (\"" : " is a relative path (\"") + value +
         "\"); other programs would read a different list, so the change is not made";
}

std::vector<std::string> XdgDirs::allDataDirs() const {
  std::vector<std::string> all{dataHome};
  all.insert(all.end(), dataDirs.begin(), dataDirs.end());
  return all;
}

}  // namespace platform
