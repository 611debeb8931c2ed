/*
 * Checks the names that pass into lookups and lists; its own letter and digit tests are plain
 * ASCII ranges. isValidMimeType calls isValidScheme for x-scheme-handler types. schemeType builds
 * a pseudo type and validates it through isValidMimeType. isValidDesktopFileId strips the suffix
 * with withoutDesktopSuffix first.
 */
#include "platform/Names.h"

#include <algorithm>
#include <array>

#include "platform/Text.h"

namespace platform {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isValidScheme(std::string_view text) {
  return !text.empty() && isLetter(text.front()) &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return isLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
         });
}

bool isValidMimeType(std::string_view text) {
  if (text.empty() || text.size() > 255) return false;
  const std::size_t slash = text.find('/');
  // The first slash needs something on each side; any later '/' fails the token table below, so
  // "a/b/c" is rejected.
  if (slash == 0 || slash == std::string_view::npos || slash + 1 == text.size()) return false;
  // A key starting with '#' is a comment line to every reader of a list.
  if (text.front() == '#') return false;
  // The characters of a token: printable ASCII less the separators.
  static constexpr auto kTokenCharacters = [] {
    std::array<bool, 256> allowed{};
    constexpr std::string_view kSpecials = "()<>@,;:\\\"/[]?=";
    // Only 0x21 to 0x7E can be allowed, so space, control bytes and non-ASCII bytes fail.
    for (unsigned c = 0x21; c < 0x7F; ++c) {
      allowed[c] = kSpecials.find(static_cast<char>(c)) == std::string_view::npos;
    }
    return allowed;
  }();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != slash && !kTokenCharacters[static_cast<unsigned char>(text[i])]) return false;
  }
  // A URL scheme's pseudo type, in any letter case as types are compared, holds a valid
  // scheme.
  const auto schemePrefix = [&] {
    for (std::size_t i = 0; i < kSchemeTypePrefix.size(); ++i) {
      if (asciiLower(text[i]) != kSchemeTypePrefix[i]) return false;
    }
    return true;
  };
  // The length test keeps text[i] in range; "X-Scheme-Handler/1abc" fails because its scheme
  // starts with a digit.
  if (text.size() > kSchemeTypePrefix.size() && schemePrefix()) {
    return isValidScheme(text.substr(kSchemeTypePrefix.size()));
  }
  return true;
}

std::optional<std::string> schemeType(std::string_view scheme) {
  // Example: "HTTP" gives "x-scheme-handler/http".
  std::string type = std::string(kSchemeTypePrefix) + lowercase(scheme);
  if (scheme.empty() || !isValidMimeType(type)) return std::nullopt;
  return type;
}

std::string_view withoutDesktopSuffix(std::string_view id) {
  // Strictly longer, so ".desktop" alone comes back whole; "a.desktop.desktop" loses one suffix.
  if (id.size() > kDesktopSuffix.size() && id.ends_with(kDesktopSuffix)) {
    id.remove_suffix(kDesktopSuffix.size());
  }
  return id;
}

bool isValidDesktopFileId(std::string_view text) {
  const std::string_view base = withoutDesktopSuffix(text);
  // The size limit applies to the text as given; both ".desktop" and ".desktop.desktop" leave the
  // base ".desktop" and fail.
  if (base.empty() || text.size() > 255 || base == kDesktopSuffix) return false;
  return base.find('/') == std::string_view::npos && !hasControlCharacter(base);
}

bool isValidDesktopName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '-';
  });
}

}  // namespace platform
