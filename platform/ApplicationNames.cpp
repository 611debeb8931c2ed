/*
 * Finds the installed application a typed name means and builds the locale keys used to look up
 * translated names. applicationNamed folds the text once, gives each candidate a rank with rankOf,
 * and breaks ties on a four-part key built from startable, isShownIn and execPassesOptions.
 * localeKeys expands LANGUAGE and the locale variables through addLocaleKeys. Every name
 * comparison goes through folded, which foldedName exposes to callers.
 */
#include "platform/ApplicationNames.h"

#include <array>

#include "platform/DesktopExec.h"
#include "platform/MimeDatabase.h"
#include "unicode/Unicode.h"

namespace platform {
namespace {

constexpr std::string_view kSuffix = ".desktop";

// The text case-folded and canonically composed, so that comparing two folded texts
// ignores letter case and the spelling of accented letters; ASCII letters lowercased
// alone when the text is not valid UTF-8.
std::string folded(std::string_view text) {
  // Pure ASCII skips Unicode folding. When the fold fails on invalid UTF-8, only the ASCII letters
  // are lowercased.
  bool ascii = true;
  for (const unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) return lowercase(text);
  return unicode::foldCase(text).value_or(lowercase(text));
}

}  // namespace

std::string foldedName(std::string_view text) { return folded(text); }

namespace {

std::string_view baseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool listsDesktop(const std::vector<std::string>& list, std::string_view desktop) {
  for (const std::string& item : list) {
    // Desktop names match ignoring ASCII case only; they do not go through folded.
    if (lowercase(item) == lowercase(desktop)) return true;
  }
  return false;
}

// The enumerator order is the ranking: a smaller value is a better match. kNoMatch is the largest,
// so it sorts after every real rank.
enum Rank { kById, kByName, kByLocalizedName, kByProgram, kNoMatch };

Rank rankOf(const Application& application, const std::string& wanted) {
  const std::string id = folded(application.id);
  // wanted is already folded, and the ID is folded before its suffix is stripped. So "Thunar"
  // becomes "thunar" and matches both thunar.desktop and THUNAR.DESKTOP.
  if (wanted == id ||
      (id.ends_with(kSuffix) && wanted == id.substr(0, id.size() - kSuffix.size()))) {
    return kById;
  }
  if (!application.name.empty() && folded(application.name) == wanted) return kByName;
  if (!application.localizedName.empty() && folded(application.localizedName) == wanted) {
    return kByLocalizedName;
  }
  const std::string_view program = baseName(application.program);
  if (!program.empty() && folded(program) == wanted) return kByProgram;
  return kNoMatch;
}

// Appends the locale keys of one locale name (lang_COUNTRY.ENCODING@MODIFIER).
void addLocaleKeys(std::string_view locale, std::vector<std::string>& keys) {
  std::string_view modifier;
  // For "de_DE.UTF-8@euro", modifier is "@euro", locale is "de_DE", lang is "de" and country is
  // "_DE". The keys added are de_DE@euro, de_DE, de@euro and de, in that order.
  if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at);
    locale = locale.substr(0, at);
  }
  if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos) {
    locale = locale.substr(0, dot);
  }
  std::string_view lang = locale;
  std::string_view country;
  if (const std::size_t underscore = locale.find('_'); underscore != std::string_view::npos) {
    lang = locale.substr(0, underscore);
    country = locale.substr(underscore);
  }
  // A locale with no language part, such as an empty LANGUAGE entry or "_DE", adds no keys.
  if (lang.empty()) return;
  // Keys stay unique, so a language named by both LANGUAGE and the locale keeps its first, better
  // place.
  const auto add = [&](std::string key) {
    for (const std::string& known : keys) {
      if (known == key) return;
    }
    keys.push_back(std::move(key));
  };
  if (!country.empty() && !modifier.empty())
    add(std::string(lang) + std::string(country) + std::string(modifier));
  if (!country.empty()) add(std::string(lang) + std::string(country));
  if (!modifier.empty()) add(std::string(lang) + std::string(modifier));
  add(std::string(lang));
}

}  // namespace

bool isShownIn(const Application& application, const std::vector<std::string>& desktops) {
  if (application.noDisplay) return false;
  for (const std::string& desktop : desktops) {
    if (listsDesktop(application.onlyShowIn, desktop)) return true;
    // The first current desktop that either list names decides. OnlyShowIn is checked first, so a
    // desktop in both lists shows the entry.
    if (listsDesktop(application.notShowIn, desktop)) return false;
  }
  return application.onlyShowIn.empty();
}

bool execPassesOptions(std::string_view exec) {
  const auto argv = parseExec(exec);
  if (!argv) return false;
  for (std::size_t i = 1; i < argv->size(); ++i) {
    const std::string& argument = (*argv)[i];
    // argv[0] is the program. A lone "-" is too short to count, and "--" is excluded.
    if (argument.size() > 1 && argument.front() == '-' && argument != "--") return true;
  }
  return false;
}

const Application* applicationNamed(std::string_view text,
                                    const std::vector<const Application*>& installed,
                                    const NamingContext& context) {
  if (text.empty()) return nullptr;
  const std::string wanted = folded(text);
  const Application* best = nullptr;
  // Lower is better: rank, then one that cannot be started, then hidden, then passing
  // options; ties keep the earlier.
  std::array<int, 4> bestKey{kNoMatch, 0, 0, 0};
  for (const Application* application : installed) {
    const Rank rank = rankOf(*application, wanted);
    // Candidates with a worse rank than the best so far are skipped before the costlier isShownIn
    // and parseExec calls. Equal ranks still compete on the rest of the key.
    if (rank == kNoMatch || rank > bestKey[0]) continue;
    const std::array<int, 4> key{rank, application->startable ? 0 : 1,
                                 isShownIn(*application, context.desktops) ? 0 : 1,
                                 execPassesOptions(application->exec) ? 1 : 0};
    // std::array compares lexicographically, and strict less-than keeps the earlier candidate on a
    // full tie.
    if (best == nullptr || key < bestKey) {
      best = application;
      bestKey = key;
    }
  }
  return best;
}

std::vector<std::string> localeKeys(const char* language, const char* lcAll, const char* lcMessages,
                                    const char* lang) {
  std::string_view locale;
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  std::vector<std::string> keys;
  // C, C.UTF-8 and POSIX mean untranslated text, so no keys are returned and LANGUAGE is ignored.
  if (locale.empty() || locale == "C" || locale.starts_with("C.") || locale == "POSIX") {
    return keys;
  }
  // LANGUAGE lists the languages to try, best first; it counts only beside a locale.
  if (language != nullptr) {
    std::string_view list = language;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      // With LANGUAGE="fr:de" and LANG="de_DE.UTF-8", the keys are fr, de, then de_DE from the
      // locale. The locale's own de is a duplicate and is dropped.
      addLocaleKeys(list.substr(0, colon), keys);
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  addLocaleKeys(locale, keys);
  return keys;
}

}  // namespace platform
