/*
 * Reads desktop entries through readKeyFile. The private read checks that the text is well formed
 * and that its first group is [Desktop Entry], and hands each kept key and its raw value to a
 * callback. parse and load collect these as owned strings in rawEntries_, where a repeated key
 * overwrites its earlier value in place. parseRaw and loadRaw instead fill the caller's vector
 * with views into the text or buffer, so that buffer must stay unchanged while the views are used.
 * Values stay escaped until entries, value, list, boolean or execProgram unescape or split them on
 * demand.
 */
#include "platform/DesktopEntry.h"

#include <fcntl.h>

#include <algorithm>

#include "platform/DesktopExec.h"
#include "platform/Files.h"
#include "platform/MimeAppsList.h"

namespace platform {
namespace {

constexpr std::size_t kMaxDesktopEntryBytes = 1 << 20;
constexpr std::string_view kGroup = "Desktop Entry";

}  // namespace

bool DesktopEntry::read(
    std::string_view text, const std::vector<std::string_view>* keys,
    const std::function<void(std::string_view key, std::string_view raw)>& entry) {
  // The first group the parser reports. An entry that opens with any other group is rejected at
  // the end, even though its keys were read.
  std::optional<std::string_view> firstGroup;
  // The keys asked for, or every untranslated one; the other lines are passed over
  // unread. A NUL byte anywhere makes no desktop entry.
  const KeyFileSelection selection{kGroup, keys, true};
  const bool wellFormed = readKeyFile(
      text, true,
      [&](std::string_view group, std::string_view key, std::string_view raw) {
        if (!firstGroup) firstGroup = group;
        // Lines that come with an empty key are not passed on as entries.
        if (!key.empty()) entry(key, raw);
      },
      &selection);
  // A text with no group at all leaves firstGroup empty, which compares unequal to kGroup, so it
  // is not a desktop entry either.
  return wellFormed && firstGroup == kGroup;
}

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text,
                                                const std::vector<std::string_view>* keys) {
  DesktopEntry desktopEntry;
  // Room for every key asked for at once: most entries have most of them.
  desktopEntry.rawEntries_.reserve(keys != nullptr ? keys->size() : 16);
  // A linear search keeps the keys in file order and lets a repeated key replace its value where
  // it first appeared.
  const bool wellFormed = read(text, keys, [&](std::string_view key, std::string_view raw) {
    for (auto& [name, value] : desktopEntry.rawEntries_) {
      if (name == key) {
        value = std::string(raw);
        return;
      }
    }
    desktopEntry.rawEntries_.emplace_back(std::string(key), std::string(raw));
  });
  if (!wellFormed) return std::nullopt;
  return desktopEntry;
}

std::optional<DesktopEntry> DesktopEntry::load(const std::string& path, int folder,
                                               const std::vector<std::string_view>* keys,
                                               std::string* buffer) {
  std::string own;
  // A negative folder means paths relative to the current folder. parse copies every kept value
  // into its own strings, so the local buffer may go away after this call.
  const auto text = readSmallFileInto(folder >= 0 ? folder : AT_FDCWD, path, kMaxDesktopEntryBytes,
                                      buffer != nullptr ? *buffer : own);
  if (!text) return std::nullopt;
  return parse(*text, keys);
}

bool DesktopEntry::parseRaw(std::string_view text, const std::vector<std::string_view>& keys,
                            std::vector<std::optional<std::string_view>>& values) {
  // Every slot is reset first, so a vector reused across entries never keeps a value from an
  // earlier entry.
  values.assign(keys.size(), std::nullopt);
  return read(text, &keys, [&](std::string_view key, std::string_view raw) {
    // Only the keys asked for come here, a few an entry: their first byte and length
    // tell most apart.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].size() == key.size() && keys[i].front() == key.front() && keys[i] == key) {
        values[i] = raw;  // a key written twice keeps its last value
        return;
      }
    }
  });
}

bool DesktopEntry::loadRaw(const std::string& path, int folder,
                           const std::vector<std::string_view>& keys, std::string& buffer,
                           std::vector<std::optional<std::string_view>>& values,
                           Status* readError) {
  const FileRead read = readWholeFileInto(folder >= 0 ? folder : AT_FDCWD, path,
                                          kMaxDesktopEntryBytes, buffer, ReadCheck::kWhole);
  if (!read.ok()) {
    if (readError != nullptr) *readError = read.status;
    return false;
  }
  // Only the first read.size bytes of buffer are parsed, and the views handed back point into
  // them.
  return parseRaw(std::string_view(buffer.data(), read.size), keys, values);
}

bool DesktopEntry::isTrue(std::string_view raw) {
  // The value's first word: blanks after it do not make it false.
  const auto firstWordIsTrue = [](std::string_view value) {
    // For example, "true  " and "1\t" count as true, while "truely", "yes" and "" count as false.
    value = value.substr(0, value.find_first_of(" \t\r\n\f\v"));
    return value == "true" || value == "1";
  };
  // Without a backslash there is nothing to unescape, and the copy unescaping makes is spared.
  if (raw.find('\\') == std::string_view::npos) return firstWordIsTrue(raw);
  return firstWordIsTrue(unescapeKeyFileValue(raw));
}

std::vector<std::pair<std::string, std::string>> DesktopEntry::entries() const {
  std::vector<std::pair<std::string, std::string>> result;
  result.reserve(rawEntries_.size());
  for (const auto& [name, value] : rawEntries_) {
    // Each call unescapes again; nothing is cached.
    result.emplace_back(name, unescapeKeyFileValue(value));
  }
  return result;
}

std::optional<std::string_view> DesktopEntry::raw(std::string_view key) const {
  for (const auto& [name, value] : rawEntries_) {
    if (name == key) return std::string_view(value);
  }
  return std::nullopt;
}

std::optional<std::string> DesktopEntry::value(std::string_view key) const {
  const auto found = raw(key);
  if (!found) return std::nullopt;
  return unescapeKeyFileValue(*found);
}

std::vector<std::string> DesktopEntry::list(std::string_view key) const {
  const auto found = raw(key);
  // A missing key gives an empty list rather than none.
  return found ? splitKeyFileList(*found) : std::vector<std::string>();
}

bool DesktopEntry::boolean(std::string_view key) const {
  const auto found = raw(key);
  return found && isTrue(*found);
}

std::optional<std::string> DesktopEntry::execProgram() const {
  const auto exec = value("Exec");
  if (!exec) return std::nullopt;
  // The value is unescaped first, since execProgram expects the key's string value rather than its
  // raw form.
  return platform::execProgram(*exec);
}

}  // namespace platform
