/*
 * Parses URL text into scheme, host and decoded path, and builds file URLs from paths. parse
 * checks the characters first, splits off a scheme only when a ':' comes before any '/', '?' or
 * '#', then takes the authority and validates escapes. The stored text is kept exactly as given,
 * while scheme and host are lowercased. Building goes the other way, escaping a path with
 * kUnreservedInPath so that the text and the decoded path agree.
 */
#include "platform/URL.h"

#include <algorithm>
#include <array>

#include "platform/Names.h"
#include "platform/Text.h"

namespace platform {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Characters allowed unescaped anywhere in a URL (RFC 3986 reserved and unreserved
// characters, plus '%' which must start an escape).
bool isURLCharacter(char c) {
  // Bytes above 0x7F fail every test here, so any non-ASCII byte, space or control character
  // rejects the whole text.
  if (isAlpha(c) || isDigit(c)) return true;
  static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
  return kAllowed.find(c) != std::string_view::npos;
}

// The bytes a path keeps unescaped in a URL.
constexpr std::array<bool, 256> kUnreservedInPath = [] {
  std::array<bool, 256> bytes{};
  for (int c = 'a'; c <= 'z'; ++c) bytes[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) bytes[c] = true;
  for (int c = '0'; c <= '9'; ++c) bytes[c] = true;
  for (const char c : std::string_view("-._~/!$&'()*+,;=:@"))
    bytes[static_cast<unsigned char>(c)] = true;
  return bytes;
}();

// Appends the path to out, percent-escaping what a URL's path cannot hold as it is.
void appendPercentEncodedPath(std::string_view path, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.reserve(out.size() + path.size());
  // Unescaped bytes are appended in runs rather than one at a time. Example: "/a b" appends "/a",
  // then "%20" (0x20 gives hex digits 2 and 0), then "b".
  std::size_t run = 0;  // the start of the bytes kept as they are, not appended yet
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto u = static_cast<unsigned char>(path[i]);
    if (kUnreservedInPath[u]) continue;
    out.append(path, run, i - run);
    const char escape[] = {'%', kHex[u >> 4], kHex[u & 0xF]};
    out.append(escape, sizeof escape);
    run = i + 1;
  }
  out.append(path, run, path.size() - run);
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two more characters; when i + 2 is past the end, the escape is cut off and
    // the text fails.
    if (i + 2 >= text.size()) return std::nullopt;
    if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
    const char decoded = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
    // A decoded NUL byte is refused, so a path never holds one.
    if (decoded == '\0') return std::nullopt;
    out += decoded;
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), isURLCharacter)) return std::nullopt;
  URL url;
  url.text_ = std::string(text);

  std::string_view rest = text;
  const std::size_t colon = text.find(':');
  const std::size_t firstDelimiter = text.find_first_of("/?#");
  // A colon after a delimiter, as in "a/b:c", belongs to the path, not to a scheme.
  if (colon != std::string_view::npos &&
      (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
    const std::string_view scheme = text.substr(0, colon);
    if (!isValidScheme(scheme)) return std::nullopt;
    url.scheme_ = lowercase(scheme);
    rest = text.substr(colon + 1);
  }
  // Only the fragment may hold '#'; brackets only an authority's IP literal.
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos && rest.find('#', hash + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view beforeFragment = rest.substr(0, hash);
  std::string_view path = beforeFragment.substr(0, beforeFragment.find('?'));
  if (path.starts_with("//")) {
    const std::size_t slash = path.find('/', 2);
    const std::string_view authority =
        path.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
    if (authority.find_first_of("[]") != std::string_view::npos &&
        !(authority.starts_with('[') && authority.find(']') != std::string_view::npos)) {
      return std::nullopt;
    }
    url.host_ = lowercase(authority);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  if (path.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  if (url.scheme_.empty() && path.substr(0, path.find('/')).find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  // Every escape must be complete, even outside the path.
  if (!percentDecode(rest)) return std::nullopt;
  // Only the path is stored decoded; the query and fragment stay in the text as written.
  const auto decoded = percentDecode(path);
  if (!decoded) return std::nullopt;
  url.path_ = *decoded;
  return url;
}

URL URL::fileURLWithPath(std::string_view path) {
  URL url;
  url.scheme_ = "file";
  url.path_ = std::string(path);
  url.text_ = "file://";
  appendPercentEncodedPath(path, url.text_);
  return url;
}

URL URL::appendingPathComponent(std::string_view component) const {
  std::string path = path_;
  if (path.empty() || path.back() != '/') path += '/';
  path += component;
  // A file URL is rebuilt from the joined path alone, so its text is re-escaped and no host, query
  // or fragment is carried over.
  if (isFileURL()) return fileURLWithPath(path);
  URL url = *this;
  // Other URLs keep their text: the escaped component goes before any '?' or '#', and the tail is
  // put back unchanged.
  const std::size_t end = text_.find_first_of("?#");
  std::string head = text_.substr(0, end);
  if (head.empty() || head.back() != '/') head += '/';
  appendPercentEncodedPath(component, head);
  url.text_ = head + (end == std::string::npos ? std::string() : text_.substr(end));
  url.path_ = path;
  return url;
}

}  // namespace platform
