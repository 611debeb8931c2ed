/*
 * Reads the globs2 file of each mime folder and sorts each valid "weight:type:pattern[:flags]"
 * line into that folder's literal, suffix or general-pattern list. It answers which types a file
 * name gets and which type a pattern is registered for. typesForName tries literal names, then the
 * longest suffix, then fnmatch patterns. Each step looks first at the lowered name against
 * case-insensitive globs, then at the name as written against all globs. It merges the results by
 * type and orders them by weight. Each Glob keeps views into the stored texts or into lowered_
 * rather than copies.
 */
#include "platform/MimeGlobs.h"

#include <fnmatch.h>

#include <algorithm>
#include <utility>

#include "platform/Files.h"
#include "platform/Names.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr std::size_t kMaxGlobsFileBytes = 16 << 20;
// The most types one lookup keeps, as the desktop's lookup does.
constexpr std::size_t kMaxTypes = 10;
constexpr std::string_view kNoGlobs = "__NOGLOBS__";

// A backslash counts because fnmatch treats it as an escape, so a pattern holding one must go
// through fnmatch, not a plain comparison.
bool isWildcard(char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

enum class Kind { literal, suffix, pattern };

// A pattern is a literal name when it holds no wildcard, a suffix when it is '*' followed
// by a literal, and a general pattern otherwise.
Kind kindOf(std::string_view pattern) {
  // The pattern must not be empty: parseFolder skips empty patterns and typeOfPattern returns
  // early on one. For example, "README" is literal, "*.tar.gz" is a suffix, and "*.[ch]" is a
  // pattern.
  const bool star = pattern.front() == '*';
  const std::string_view rest = star ? pattern.substr(1) : pattern;
  if (std::any_of(rest.begin(), rest.end(), isWildcard)) return Kind::pattern;
  return star ? Kind::suffix : Kind::literal;
}

// The value of a weight field: a decimal number from 0 to 100; none otherwise.
std::optional<int> weightOf(std::string_view field) {
  // Up to three digits, so the value cannot overflow: "050" is 50, while "101", "-5" and "" are
  // refused. A refused weight drops its whole line in parseFolder.
  if (field.empty() || field.size() > 3) return std::nullopt;
  int weight = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    weight = weight * 10 + (c - '0');
  }
  if (weight > 100) return std::nullopt;
  return weight;
}

// Flags are comma-separated and must equal "cs" exactly: "x,cs" is case-sensitive, "csx" is not.
bool hasCaseSensitiveFlag(std::string_view flags) {
  while (!flags.empty()) {
    const std::size_t comma = flags.find(',');
    if (flags.substr(0, comma) == "cs") return true;
    if (comma == std::string_view::npos) break;
    flags.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

MimeGlobs MimeGlobs::read(const std::vector<std::string>& mimeDirs) {
  MimeGlobs globs;
  globs.texts_.reserve(mimeDirs.size());
  // A folder whose file cannot be read still gets an empty text, and so an empty Folder, keeping
  // folders_ in mimeDirs order.
  for (const auto& dir : mimeDirs) {
    globs.texts_.push_back(
        readSmallFile(dir + "/globs2", kMaxGlobsFileBytes).value_or(std::string()));
  }
  for (const auto& text : globs.texts_) globs.parseFolder(text);
  return globs;
}

MimeGlobs MimeGlobs::parse(const std::vector<std::string_view>& texts) {
  MimeGlobs globs;
  globs.texts_.assign(texts.begin(), texts.end());
  for (const auto& text : globs.texts_) globs.parseFolder(text);
  return globs;
}

// For example, "50:text/x-csrc:*.c" gives weight 50, a suffix glob stored as ".c", and no flags.
// In "50:text/x-c:*.C:cs", flags is "cs". Fields after the flags are ignored.
void MimeGlobs::parseFolder(std::string_view rest) {
  Folder& folder = folders_.emplace_back();
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) end = rest.size();
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    // A line needs at least two colons; otherwise it has no type field and is skipped.
    if (second == std::string_view::npos) continue;
    const auto weight = weightOf(line.substr(0, first));
    const std::string_view type = line.substr(first + 1, second - first - 1);
    std::string_view pattern = line.substr(second + 1);
    std::string_view flags;
    if (const std::size_t third = pattern.find(':'); third != std::string_view::npos) {
      flags = pattern.substr(third + 1);
      flags = flags.substr(0, flags.find(':'));
      pattern = pattern.substr(0, third);
    }
    // "Forget the patterns of lower folders": the desktop's lookup keeps them (see
    // MimeGlobs.h), and so does this one.
    if (!weight || pattern.empty() || pattern == kNoGlobs || hasControlCharacter(pattern) ||
        !isValidMimeType(type)) {
      continue;
    }
    Glob glob;
    glob.caseSensitive = hasCaseSensitiveFlag(flags);
    glob.type = type;
    glob.weight = *weight;
    glob.raw = pattern;
    const Kind kind = kindOf(pattern);
    if (kind == Kind::suffix) pattern.remove_prefix(1);
    // Case-insensitive globs are stored lowered so that lookups can compare them with the lowered
    // name. A new string goes into lowered_ only when the pattern has capitals.
    glob.pattern = glob.caseSensitive || !hasAsciiCapital(pattern)
                       ? pattern
                       : std::string_view(lowered_.emplace_back(lowercase(pattern)));
    auto& list = kind == Kind::literal  ? folder.literals
                 : kind == Kind::suffix ? folder.suffixes
                                        : folder.patterns;
    list.push_back(glob);
  }
}

// Within one list, a glob whose raw pattern and type equal an earlier glob's counts only at its
// first occurrence. The check scans every earlier entry each time.
bool MimeGlobs::repeats(const std::vector<Glob>& globs, std::size_t index) {
  const Glob& glob = globs[index];
  return std::any_of(
      globs.begin(), globs.begin() + static_cast<std::ptrdiff_t>(index),
      [&](const Glob& earlier) { return earlier.raw == glob.raw && earlier.type == glob.type; });
}

std::optional<std::string_view> MimeGlobs::literalType(std::string_view name,
                                                       std::string_view lower) const {
  // The name in lower case against the case-insensitive names. When the first folder
  // that has the name holds it as case-sensitive, this step finds nothing (the desktop's
  // own lookup stops there too): "Core" is not the case-sensitive "core".
  for (const Folder& folder : folders_) {
    // Only the first glob found supplies the type, but any case-sensitive duplicate of the same
    // lowered name in this folder blocks the case-insensitive answer.
    const Glob* found = nullptr;
    bool caseSensitive = false;
    for (std::size_t i = 0; i < folder.literals.size(); ++i) {
      const Glob& glob = folder.literals[i];
      if (glob.pattern != lower || repeats(folder.literals, i)) continue;
      if (found == nullptr) found = &glob;
      caseSensitive = caseSensitive || glob.caseSensitive;
    }
    if (found == nullptr) continue;
    if (!caseSensitive) return found->type;
    break;
  }
  // The name as written against every name.
  for (const Folder& folder : folders_) {
    for (std::size_t i = 0; i < folder.literals.size(); ++i) {
      if (folder.literals[i].pattern == name && !repeats(folder.literals, i)) {
        return folder.literals[i].type;
      }
    }
  }
  return std::nullopt;
}

std::vector<MimeGlobs::Found> MimeGlobs::suffixTypes(std::string_view name,
                                                     bool caseSensitiveToo) const {
  std::vector<Found> found;
  for (const Folder& folder : folders_) {
    const auto& globs = folder.suffixes;
    // The first pass over suffixes skips case-sensitive globs. The second pass, given the name as
    // written, lets them count too.
    const auto counts = [&](std::size_t i) {
      return (caseSensitiveToo || !globs[i].caseSensitive) && !repeats(globs, i);
    };
    // The longest suffix of the name that a pattern of this folder names.
    std::size_t longest = 0;
    for (std::size_t i = 0; i < globs.size(); ++i) {
      if (globs[i].pattern.size() > longest && name.ends_with(globs[i].pattern) && counts(i)) {
        longest = globs[i].pattern.size();
      }
    }
    // The longest suffix is chosen per folder, so a later folder can still add types for a shorter
    // suffix of its own.
    if (longest == 0) continue;
    const std::string_view suffix = name.substr(name.size() - longest);
    for (std::size_t i = 0; i < globs.size(); ++i) {
      // The result is capped at kMaxTypes before merging, so types beyond the first ten found are
      // never seen.
      if (found.size() == kMaxTypes) return found;
      if (globs[i].pattern == suffix && counts(i))
        found.push_back({globs[i].type, globs[i].weight});
    }
  }
  return found;
}

std::vector<MimeGlobs::Found> MimeGlobs::patternTypes(std::string_view name,
                                                      bool caseSensitiveToo) const {
  const std::string text(name);
  std::vector<Found> found;
  for (const Folder& folder : folders_) {
    const auto& globs = folder.patterns;
    for (std::size_t i = 0; i < globs.size(); ++i) {
      if (found.size() == kMaxTypes) return found;
      // Flags 0 let '*' match '/' and a leading dot. Case is not folded by fnmatch here: the
      // caller passes the lowered name for the case-insensitive pass.
      if ((caseSensitiveToo || !globs[i].caseSensitive) &&
          ::fnmatch(std::string(globs[i].pattern).c_str(), text.c_str(), 0) == 0 &&
          !repeats(globs, i)) {
        found.push_back({globs[i].type, globs[i].weight});
      }
    }
  }
  return found;
}

std::vector<std::string> MimeGlobs::typesForName(std::string_view name) const {
  // A NUL would cut the name short in the c_str passed to fnmatch, so such names get no types.
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  const std::string lower = lowercase(name);
  if (const auto type = literalType(name, lower)) return {std::string(*type)};
  // Each later step runs only when every earlier one found nothing, so the first step with a match
  // decides which globs compete.
  std::vector<Found> found = suffixTypes(lower, false);
  if (found.empty()) found = suffixTypes(name, true);
  if (found.empty()) found = patternTypes(lower, false);
  if (found.empty()) found = patternTypes(name, true);
  // A type found twice counts once, with its highest weight. As in the desktop's own
  // lookup, the last one found takes the place of the duplicate, which decides the order
  // of types of equal weight.
  std::size_t last = found.size();
  // For example, [A:50, A:70, B:60]: at i=0, j=1 matches, so A takes weight 70 and B moves into
  // slot 1, giving last=2. The result is [A:70, B:60].
  for (std::size_t i = 0; i < last; ++i) {
    for (std::size_t j = i + 1; j < last;) {
      if (found[j].type == found[i].type) {
        found[i].weight = std::max(found[i].weight, found[j].weight);
        found[j] = found[--last];
      } else {
        ++j;
      }
    }
  }
  found.resize(last);
  // A stable sort, descending, keeps the merge order among types of equal weight.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.weight > b.weight; });
  std::vector<std::string> types;
  types.reserve(found.size());
  for (const auto& item : found) types.emplace_back(item.type);
  return types;
}

// Looks the pattern up as a glob of its own kind. The first folder holding it wins, and within
// that folder the highest weight. Case-sensitive globs are compared as written, the others in
// lower case.
std::optional<std::string> MimeGlobs::typeOfPattern(std::string_view pattern) const {
  if (pattern.empty()) return std::nullopt;
  const Kind kind = kindOf(pattern);
  const std::string_view key = kind == Kind::suffix ? pattern.substr(1) : pattern;
  const std::string lower = lowercase(key);
  for (const Folder& folder : folders_) {
    const auto& globs = kind == Kind::literal  ? folder.literals
                        : kind == Kind::suffix ? folder.suffixes
                                               : folder.patterns;
    const Glob* best = nullptr;
    for (std::size_t i = 0; i < globs.size(); ++i) {
      const Glob& glob = globs[i];
      const bool same = glob.caseSensitive ? glob.pattern == key : glob.pattern == lower;
      if (same && !repeats(globs, i) && (best == nullptr || glob.weight > best->weight)) {
        best = &glob;
      }
    }
    if (best != nullptr) return std::string(best->type);
  }
  return std::nullopt;
}

}  // namespace platform
