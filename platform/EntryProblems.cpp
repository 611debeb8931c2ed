/*
 * Checks one desktop entry file step by step, in a fixed order: it must be readable, parse as a
 * desktop entry, have Type Application, not be Hidden, name an Exec program and a TryExec program
 * that are found, and be startable. The first check that fails decides the answer: a Status with
 * code kLSNotAnApplicationErr naming the path. startProblem is also usable alone, and its D-Bus
 * fallback relies on isDBusWellKnownName, which splits the name at each '.'.
 */
#include "platform/EntryProblems.h"

#include <algorithm>

#include "platform/DesktopExec.h"
#include "platform/Files.h"
#include "platform/Names.h"

namespace platform {
namespace {

// Size limit (1 MiB) handed to readWholeFile for an entry's text.
constexpr std::size_t kMaxEntryBytes = 1 << 20;
// Longest accepted bus name, in characters.
constexpr std::size_t kMaxBusNameLength = 255;

bool isBusNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Why the program an entry names is not there; none when a launcher would find it.
std::optional<std::string> missingProgram(std::string_view key, const std::string& program,
                                          const std::optional<std::string>& searchPath) {
  if (findProgram(program, searchPath)) return std::nullopt;
  const std::string what = key == "Exec" ? "its program" : "its TryExec program";
  // A program name holding '/' gets a message about that path itself; a bare name gets one that
  // mentions PATH.
  if (program.find('/') != std::string::npos) {
    return what + " \"" + program + "\" is missing or not an executable file";
  }
  return what + " \"" + program + "\" is not an executable file in any folder of PATH";
}

}  // namespace

bool isDBusWellKnownName(std::string_view name) {
  if (name.empty() || name.size() > kMaxBusNameLength) return false;
  std::size_t elements = 0;
  std::size_t start = 0;
  // Runs while start <= size, so a trailing '.' leaves an empty last element and fails: "org."
  // yields "org", then start is 4 == size and the element is empty. After the last element, start
  // becomes size + 1 and the loop ends; "org.example" gives two elements and passes.
  while (start <= name.size()) {
    std::size_t end = name.find('.', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view element = name.substr(start, end - start);
    // Rejects an empty element (a leading, doubled or trailing '.'), one starting with a digit
    // ("1org.x"), or any character outside [A-Za-z0-9_-].
    if (element.empty() || (element.front() >= '0' && element.front() <= '9') ||
        !std::all_of(element.begin(), element.end(), isBusNameCharacter)) {
      return false;
    }
    ++elements;
    start = end + 1;
  }
  return elements >= 2;
}

std::optional<std::string> startProblem(const DesktopEntry& entry, std::string_view id) {
  const auto exec = entry.value("Exec");
  const auto argv = exec ? parseExec(*exec) : std::nullopt;
  // An Exec that parses to a non-empty first argument needs nothing more.
  if (argv && !argv->empty() && !argv->front().empty()) return std::nullopt;
  // Otherwise only D-Bus activation can start it: "org.example.App.desktop" gives the name
  // "org.example.App", which passes.
  if (entry.boolean("DBusActivatable") && isDBusWellKnownName(withoutDesktopSuffix(id))) {
    return std::nullopt;
  }
  // A missing Exec, an empty one (all_of on an empty string is true) or one of only spaces and
  // tabs counts as blank.
  const bool blank = !exec || std::all_of(exec->begin(), exec->end(),
                                          [](char c) { return c == ' ' || c == '\t'; });
  return std::string(blank ? "its Exec key is missing or empty"
                           : "its Exec key is not a program with arguments") +
         ", so it cannot be started";
}

Status entryProblem(const std::string& path, std::string_view id,
                    const std::optional<std::string>& searchPath) {
  std::string text;
  if (const FileRead read = readWholeFile(path, kMaxEntryBytes, text); !read.ok()) {
    // The read failure keeps its own reason, but its code is replaced so that every failure here
    // shares one code.
    return read.status.withCode(kLSNotAnApplicationErr);
  }
  const auto fail = [&](std::string reason) {
    return Status::fileError(kLSNotAnApplicationErr, path, std::move(reason));
  };
  const auto entry = DesktopEntry::parse(text);
  if (!entry) {
    return fail(
        "not a desktop entry: it does not start with a [Desktop Entry] group, or holds a NUL "
        "byte or a line that is neither a group header, key=value, a comment nor blank");
  }
  const auto type = entry->value("Type");
  if (!type) return fail("it has no Type key, so it is no application");
  if (*type != "Application") return fail("its Type is " + *type + ", not Application");
  if (entry->boolean("Hidden")) return fail("it is hidden (Hidden=true), which counts as deleted");
  // An empty Exec is skipped here and left to startProblem, which accepts it only for a D-Bus
  // activatable entry.
  if (const auto exec = entry->value("Exec"); exec && !exec->empty()) {
    const auto program = execProgram(*exec);
    if (!program)
      return fail("its Exec key is not a program with arguments, so it cannot be started");
    if (auto missing = missingProgram("Exec", *program, searchPath)) return fail(*missing);
  }
  if (const auto tryExec = entry->value("TryExec"); tryExec && !tryExec->empty()) {
    if (auto missing = missingProgram("TryExec", *tryExec, searchPath)) return fail(*missing);
  }
  // Runs last, so every earlier reason takes precedence over "cannot be started".
  if (auto problem = startProblem(*entry, id)) return fail(*problem);
  return Status();
}

}  // namespace platform
