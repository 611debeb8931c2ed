/*
 * Keeps a mimeapps.list file as its lines, each holding its original text, so that an edit touches
 * only the lines it changes and serialize gives back an unedited file byte for byte. parse sorts
 * every line with the shared key-file grammar and stores on it the index of the group header above
 * it. The readers walk that line vector, and where a key repeats, its last line is the one that
 * counts. The editors rewrite entry lines in place or insert lines through addEntry, and every
 * insertion or removal must shift the stored section indices so that each still points at its
 * header.
 */
#include "platform/MimeAppsList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/KeyFile.h"

namespace platform {
namespace {

// The three groups of the mimeapps.list format that the editors below change.
constexpr std::string_view kDefaultGroup = "Default Applications";
constexpr std::string_view kAddedGroup = "Added Associations";
constexpr std::string_view kRemovedGroup = "Removed Associations";

}  // namespace

namespace {

// Strips one trailing kDesktopSuffix, only when something is left before it, so "firefox.desktop"
// and "firefox" both give "firefox".
std::string_view withoutSuffix(std::string_view id) {
  if (id.size() > kDesktopSuffix.size() && id.ends_with(kDesktopSuffix)) {
    id.remove_suffix(kDesktopSuffix.size());
  }
  return id;
}

// Splits a raw list value at unescaped ';' into raw items, empty items dropped.
std::vector<std::string> rawItems(std::string_view raw) {
  // Unlike splitKeyFileList, an item keeps its escapes as written ("a\;b" stays four bytes), so
  // items can be joined back into a value without escaping them again.
  std::vector<std::string> items;
  std::string current;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\' && i + 1 < raw.size()) {
      current += c;
      current += raw[++i];
    } else if (c == ';') {
      if (!current.empty()) items.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) items.push_back(std::move(current));
  return items;
}

// Turns "\;" into ';' and hands any other backslash pair to unescapeKeyFileValue; a lone backslash
// at the end is kept as it is.
std::string unescapeItem(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == ';') {
      out += ';';
      ++i;
    } else if (raw[i] == '\\' && i + 1 < raw.size()) {
      out += unescapeKeyFileValue(raw.substr(i, 2));
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// An item as a list holds it: escaped as the key-file format requires, ';' included.
std::string escapeItem(std::string_view item) {
  std::string out;
  for (const char c : escapeKeyFileValue(item)) {
    // escapeKeyFileValue leaves ';' alone, so it is escaped here: "a;b" becomes "a\;b".
    if (c == ';') out += '\\';
    out += c;
  }
  return out;
}

// Each item is followed by ';', so {"a", "b"} gives "a;b;" and an empty list gives an empty value.
std::string joinItems(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    out += item;
    out += ';';
  }
  return out;
}

// Compares unescaped items without the suffix, so "firefox" in a list is the same application as
// "firefox.desktop".
bool sameApplication(std::string_view rawItem, std::string_view id) {
  return withoutSuffix(unescapeItem(rawItem)) == withoutSuffix(id);
}

}  // namespace

MimeAppsList MimeAppsList::parse(std::string_view text) {
  MimeAppsList list;
  // Only recorded; the lines are still read and kept.
  if (text.find('\0') != std::string_view::npos)
    list.problems_.push_back("the file holds a NUL byte");

  // Index in lines_ of the current group header; -1 until the first header, which is why a key
  // before it is a fault.
  int section = -1;
  std::size_t start = 0;
  std::size_t number = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    Line line;
    line.newline = end != std::string_view::npos;
    line.text =
        std::string(text.substr(start, line.newline ? end - start : std::string_view::npos));
    start = line.newline ? end + 1 : text.size();
    ++number;
    const auto fault = [&](std::string_view what) {
      // firstProblemLine_ is 1-based and set only by the first fault found while walking the
      // lines.
      if (list.problems_.empty()) list.firstProblemLine_ = number;
      list.problems_.emplace_back(what);
    };

    // The one line grammar of key files; a line that is not UTF-8 is kept but not read.
    const KeyFileLine parsed = parseKeyFileLine(line.text);
    // A faulty line is still stored with its text, so serialize reproduces it, but its kind, name
    // and value are left unset and no reader sees it.
    if (!isValidUtf8(line.text)) {
      fault("the line is not valid UTF-8");
    } else if (parsed.kind == Kind::kInvalid) {
      fault(parsed.fault);
    } else if (parsed.kind == Kind::kEntry && section < 0) {
      fault("key before the first group");
    } else {
      line.kind = parsed.kind;
      line.name = std::string(parsed.name);
      line.value = std::string(parsed.value);
      // Later lines point at this header through section, which is why every edit that moves lines
      // must adjust section.
      if (parsed.kind == Kind::kGroup) section = static_cast<int>(list.lines_.size());
    }
    line.section = section;
    list.lines_.push_back(std::move(line));
  }
  return list;
}

// A group whose header appears more than once is listed once, at its first appearance.
std::vector<std::string> MimeAppsList::groups() const {
  std::vector<std::string> result;
  for (const auto& line : lines_) {
    if (line.kind == Kind::kGroup &&
        std::find(result.begin(), result.end(), line.name) == result.end()) {
      result.push_back(line.name);
    }
  }
  return result;
}

std::vector<std::string> MimeAppsList::keys(std::string_view group) const {
  std::vector<std::string> result;
  std::unordered_set<std::string_view> listed;
  for (const auto& line : lines_) {
    // An entry always has a header, since parse faults any key before one, so lines_[line.section]
    // stays in range.
    if (line.kind == Kind::kEntry && lines_[line.section].name == group &&
        listed.insert(line.name).second) {
      result.push_back(line.name);
    }
  }
  return result;
}

std::vector<std::pair<std::string, std::vector<std::string>>> MimeAppsList::entries(
    std::string_view group) const {
  // One pass: each key's last line, found through a hash of the keys seen so far.
  std::vector<std::pair<std::string_view, std::size_t>> last;
  std::unordered_map<std::string_view, std::size_t> position;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind != Kind::kEntry || lines_[line.section].name != group) continue;
    // Keys keep the order of their first line while the value comes from their last line: with
    // "a=1", "b=2", "a=3", a gives "3" and is listed before b.
    const auto [known, added] = position.try_emplace(line.name, last.size());
    if (added) {
      last.emplace_back(line.name, i);
    } else {
      last[known->second].second = i;
    }
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> result;
  result.reserve(last.size());
  for (const auto& [key, index] : last) {
    result.emplace_back(std::string(key), splitKeyFileList(lines_[index].value));
  }
  return result;
}

// Every line of the key in the group, across all headers of that group, in file order.
std::vector<std::size_t> MimeAppsList::entryLines(std::string_view group,
                                                  std::string_view key) const {
  std::vector<std::size_t> result;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kEntry && line.name == key && lines_[line.section].name == group) {
      result.push_back(i);
    }
  }
  return result;
}

// Lines whose key is key itself, or any key that sameType accepts (when sameType is set), such as
// another spelling of the same type.
std::vector<std::size_t> MimeAppsList::typeLines(std::string_view group, std::string_view key,
                                                 const SameType& sameType) const {
  std::vector<std::size_t> result;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kEntry && lines_[line.section].name == group &&
        (line.name == key || (sameType && sameType(line.name)))) {
      result.push_back(i);
    }
  }
  return result;
}

bool MimeAppsList::hasDefault(std::string_view mimeType, const SameType& sameType) const {
  for (const std::size_t index : typeLines(kDefaultGroup, mimeType, sameType)) {
    // A line such as "text/html=" or "text/html=;" holds no item and does not count as a default.
    if (!rawItems(lines_[index].value).empty()) return true;
  }
  return false;
}

std::vector<std::string> MimeAppsList::values(std::string_view group, std::string_view key) const {
  const auto found = entryLines(group, key);
  // Only the last line of a repeated key counts, as in entries.
  if (found.empty()) return {};
  return splitKeyFileList(lines_[found.back()].value);
}

std::optional<std::string> MimeAppsList::value(std::string_view group, std::string_view key) const {
  const auto found = entryLines(group, key);
  if (found.empty()) return std::nullopt;
  return unescapeKeyFileValue(lines_[found.back()].value);
}

// Decided by the first line alone: CRLF when it ends in '\r' and has a line feed, otherwise a bare
// line feed.
std::string MimeAppsList::lineEnding() const {
  if (!lines_.empty() && lines_.front().newline && lines_.front().text.ends_with('\r')) {
    return "\r\n";
  }
  return "\n";
}

// Called before a line is inserted after this one, so that the file's last line, written without a
// line end, does not run into the new line.
void MimeAppsList::endLine(std::size_t index) {
  Line& line = lines_[index];
  if (line.newline) return;
  // The file's last line had no line end: it gets the file's own, CR included.
  if (lineEnding() == "\r\n" && !line.text.ends_with('\r')) line.text += '\r';
  line.newline = true;
}

void MimeAppsList::rewriteEntry(std::size_t index, const std::string& rawValue) {
  Line& line = lines_[index];
  const bool carriageReturn = line.text.ends_with('\r');
  // The line is rebuilt from the column of its key, which drops any white space it had around the
  // key or after '='; a CR it had is kept.
  line.text = line.name + "=" + rawValue + (carriageReturn ? "\r" : "");
  line.value = rawValue;
}

// Inserts into the group's last section after its last entry (right after the header when it has
// none); with no such group, appends a blank line, a header and the entry at the end.
void MimeAppsList::addEntry(std::string_view group, std::string_view key,
                            const std::string& rawValue) {
  const std::string eol = lineEnding();
  const bool carriageReturn = eol == "\r\n";
  Line entry;
  entry.kind = Kind::kEntry;
  entry.name = std::string(key);
  entry.value = rawValue;
  entry.text = entry.name + "=" + rawValue + (carriageReturn ? "\r" : "");

  // The last header of the group; the new key goes after that section's last entry.
  int header = -1;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kGroup && lines_[i].name == group) header = static_cast<int>(i);
  }
  if (header >= 0) {
    std::size_t at = static_cast<std::size_t>(header);
    // Stops at the first line that belongs to another section, so comments and blank lines after
    // the last entry stay after the new entry.
    for (std::size_t i = at + 1; i < lines_.size() && lines_[i].section == header; ++i) {
      if (lines_[i].kind == Kind::kEntry) at = i;
    }
    endLine(at);
    entry.section = header;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at) + 1, std::move(entry));
    // Every header after the insertion point moved down by one; header <= at, so the new entry's
    // own section is not shifted.
    for (auto& line : lines_) {
      if (line.section > static_cast<int>(at)) ++line.section;
    }
    return;
  }

  if (!lines_.empty()) {
    endLine(lines_.size() - 1);
    // A blank line keeps the new group apart from the one before it, unless the file already ends
    // in one.
    if (lines_.back().kind != Kind::kBlank) {
      Line blank;
      blank.kind = Kind::kBlank;
      if (carriageReturn) blank.text.push_back('\r');
      blank.section = lines_.back().section;
      lines_.push_back(std::move(blank));
    }
  }
  Line headerLine;
  headerLine.kind = Kind::kGroup;
  headerLine.name = std::string(group);
  headerLine.text = "[" + headerLine.name + "]" + (carriageReturn ? "\r" : "");
  const int section = static_cast<int>(lines_.size());
  headerLine.section = section;
  lines_.push_back(std::move(headerLine));
  entry.section = section;
  lines_.push_back(std::move(entry));
}

void MimeAppsList::setDefaultApplication(std::string_view mimeType, std::string_view desktopId,
                                         const SameType& sameType) {
  // The identifier always ends in exactly one suffix: "firefox" and "firefox.desktop" both become
  // "firefox.desktop".
  const std::string id = std::string(withoutSuffix(desktopId)) + std::string(kDesktopSuffix);

  // The application first, the others kept in their order.
  // The type's own key is always there: readers that look a key up as written find it.
  if (entryLines(kDefaultGroup, mimeType).empty()) {
    addEntry(kDefaultGroup, mimeType, escapeItem(id) + ";");
  }
  // Taken after addEntry, since inserting a line shifts the indices after it.
  const auto defaults = typeLines(kDefaultGroup, mimeType, sameType);
  for (const std::size_t index : defaults) {
    std::vector<std::string> items{escapeItem(id)};
    for (auto& item : rawItems(lines_[index].value)) {
      if (!sameApplication(item, id)) items.push_back(std::move(item));
    }
    const std::string raw = joinItems(items);
    // An unchanged line is left as written. A changed one is written "key=value" from
    // its first column, the form that line-oriented readers of the file also find.
    if (raw != lines_[index].value || !lines_[index].text.starts_with(lines_[index].name + "=")) {
      rewriteEntry(index, raw);
    }
  }
}

void MimeAppsList::setDefault(std::string_view mimeType, std::string_view desktopId,
                              const SameType& sameType) {
  // Makes the application the type's default and also keeps the other two groups consistent with
  // that choice.
  const std::string id = std::string(withoutSuffix(desktopId)) + std::string(kDesktopSuffix);
  setDefaultApplication(mimeType, id, sameType);

  // [Added Associations]: the association exists; an existing one is left alone.
  if (entryLines(kAddedGroup, mimeType).empty())
    addEntry(kAddedGroup, mimeType, escapeItem(id) + ";");
  // A line already naming the application is not touched; otherwise the application goes first.
  const auto added = typeLines(kAddedGroup, mimeType, sameType);
  for (const std::size_t index : added) {
    auto items = rawItems(lines_[index].value);
    if (std::none_of(items.begin(), items.end(),
                     [&](const std::string& item) { return sameApplication(item, id); })) {
      items.insert(items.begin(), escapeItem(id));
      rewriteEntry(index, joinItems(items));
    }
  }

  // [Removed Associations]: the application is taken out; a key left empty goes.
  const auto removed = typeLines(kRemovedGroup, mimeType, sameType);
  std::vector<std::size_t> emptied;
  for (const std::size_t index : removed) {
    auto items = rawItems(lines_[index].value);
    const auto kept = std::remove_if(items.begin(), items.end(), [&](const std::string& item) {
      return sameApplication(item, id);
    });
    // A line that does not name the application is left as written.
    if (kept == items.end()) continue;
    items.erase(kept, items.end());
    if (items.empty()) {
      emptied.push_back(index);
    } else {
      rewriteEntry(index, joinItems(items));
    }
  }
  // Erased from the highest index down, so the indices still to be erased stay valid; an erased
  // line is an entry, never a header, so shifting the later sections down keeps them on their
  // headers.
  for (auto it = emptied.rbegin(); it != emptied.rend(); ++it) {
    const std::size_t index = *it;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    for (auto& line : lines_) {
      if (line.section > static_cast<int>(index)) --line.section;
    }
  }
}

// Every line of a repeated key gets the new value, so whichever line a reader takes, it reads the
// same.
void MimeAppsList::setValue(std::string_view group, std::string_view key, std::string_view value) {
  const std::string raw = escapeKeyFileValue(value);
  const auto found = entryLines(group, key);
  if (found.empty()) addEntry(group, key, raw);
  for (const std::size_t index : found) rewriteEntry(index, raw);
}

// Lines without a line feed (the file's last line, when it had none) are written without one,
// which keeps an unedited file identical to the parsed text.
std::string MimeAppsList::serialize() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line.text;
    if (line.newline) out += '\n';
  }
  return out;
}

}  // namespace platform
