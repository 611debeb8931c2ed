// Why a desktop entry is no application the desktop would start, in words a user can act
// on: the file cannot be read (and the system's reason), it is no desktop entry, no
// application, hidden, names a program that is not there, or names none at all.
//
// The rules are those by which the entry cache (Applications.h) installs an entry, and
// by which a launcher starts one: an entry is started by the program of its Exec key, or,
// when it is D-Bus activatable, by the bus under its desktop file ID. An entry that has
// neither is still listed (readers of the standards list it too), but opening anything
// with it fails, so it is never made a default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/DesktopEntry.h"
#include "platform/Status.h"

namespace platform {

// Whether the text is a D-Bus well-known bus name: at most 255 characters, at least two
// elements separated by '.', each element made of [A-Za-z0-9_-] and not starting with a
// digit.
bool isDBusWellKnownName(std::string_view name);

// Why the entry, whose desktop file ID is id, cannot be started: its Exec key is missing,
// empty or not a program with arguments, and it is not D-Bus activatable (DBusActivatable
// true, and the ID without ".desktop" a well-known bus name). None when it can be.
std::optional<std::string> startProblem(const DesktopEntry& entry, std::string_view id);

// Why the file at path, whose desktop file ID is id, is no installed application the
// desktop can start: it cannot be read (errno text), is no desktop entry, its Type is not
// Application, it is Hidden, its TryExec or Exec program is not found (searched in
// searchPath as a launcher would), or it cannot be started (startProblem). A failure with
// code kLSNotAnApplicationErr naming the path; success when it is such an application.
Status entryProblem(const std::string& path, std::string_view id,
                    const std::optional<std::string>& searchPath);

}  // namespace platform
