// Starting a program once, detached from this process, as launching an application
// does: the program of a registered bundle, run by its Exec line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace platform {

// The arguments an Exec value (already split, see parseExec) runs with when no file or
// URL is given: the field codes ("%u", "%F", ...) dropped and "%%" turned into "%".
std::vector<std::string> commandLineWithoutFiles(const std::vector<std::string>& argv);

// Starts argv[0] (a path, or a name looked up in PATH) with the arguments once,
// detached: in a session of its own, standard streams on /dev/null, not waited for,
// and leaving no zombie behind (it is not this process's child). Answers its process
// id once the program has started; none, with error set, when it could not be started.
std::optional<RunningApplication> spawnDetached(const std::vector<std::string>& argv,
                                                Status* error);

}  // namespace platform
