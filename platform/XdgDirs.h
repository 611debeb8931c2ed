// The directories of the XDG Base Directory Specification as this process sees them:
// taken from the XDG_* variables, with the standard defaults where a variable is unset,
// empty or not absolute. Also the current desktops (XDG_CURRENT_DESKTOP), the program
// search path and the message language, which decide which desktop-specific lists apply,
// which programs exist and which translated names count.
#pragma once

#include <optional>
#include <string>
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

  // Reads the environment. Never fails: every missing value gets its default.
  static XdgDirs fromEnvironment();

  // Data directories in precedence order: dataHome first, then dataDirs.
  std::vector<std::string> allDataDirs() const;
};

}  // namespace platform
