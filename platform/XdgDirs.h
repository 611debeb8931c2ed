// The directories of the XDG Base Directory Specification as this process sees them:
// taken from the XDG_* variables, with the standard defaults where a variable is unset,
// empty or not absolute. Also the current desktops (XDG_CURRENT_DESKTOP), the program
// search path and the message language, which decide which desktop-specific lists apply,
// which programs exist and which translated names count.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct XdgDirs {
  std::string home;
  std::string configHome;  // $XDG_CONFIG_HOME or ~/.config
  // Each folder once, in the order first named; none that is configHome (dataHome).
  std::vector<std::string> configDirs;  // $XDG_CONFIG_DIRS or /etc/xdg
  std::string dataHome;                 // $XDG_DATA_HOME or ~/.local/share
  std::vector<std::string> dataDirs;    // $XDG_DATA_DIRS or /usr/local/share, /usr/share
  // XDG_CURRENT_DESKTOP split at ':', each part lowercased; parts that cannot name a
  // list (isValidDesktopName) dropped.
  std::vector<std::string> desktops;
  std::optional<std::string> path;  // $PATH; none when unset
  // The locale keys of the message language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), best
  // first: "de_DE@euro", "de_DE", "de@euro", "de". Empty for the C locale.
  std::vector<std::string> languages;
  // The variables that decide which lists count and hold a relative path, with their
  // values, in the order XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS,
  // HOME: a relative XDG_* value (or part of a *_DIRS list), ignored here; HOME when it is
  // relative and a home folder above is derived from it. Other readers (GLib,
  // xdg-utils) take such a path relative to their working folder, so they would not read
  // the lists read here, and a change made here would not be theirs.
  std::vector<std::pair<std::string, std::string>> relativeVariables;

  // Reads the environment. Never fails: every missing value gets its default.
  static XdgDirs fromEnvironment();

  // Data directories in precedence order: dataHome first, then dataDirs.
  std::vector<std::string> allDataDirs() const;
  // Why a change of the lists must not be made in this environment: the first of
  // relativeVariables named with its value; none when there is none.
  std::optional<std::string> relativeVariableProblem() const;
};

}  // namespace platform
