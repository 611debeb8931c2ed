#include "platform/KeyFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/Text.h"

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimLeading(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trimTrailing(std::string_view s) {
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

KeyFileLine parseKeyFileLine(std::string_view line) {
  KeyFileLine result;
  const std::string_view content = trimTrailing(trimLeading(line));
  if (content.empty()) {
    result.kind = KeyFileLine::Kind::kBlank;
  } else if (content.front() == '#') {
    result.kind = KeyFileLine::Kind::kComment;
  } else if (content.front() == '[') {
    const std::size_t close = content.find(']');
    const std::string_view name =
        close == std::string_view::npos ? std::string_view() : content.substr(1, close - 1);
    if (close == std::string_view::npos || close + 1 != content.size() || name.empty() ||
        name.find('[') != std::string_view::npos || hasControlCharacter(name)) {
      result.fault = "malformed group header";
    } else {
      result.kind = KeyFileLine::Kind::kGroup;
      result.name = name;
    }
  } else if (const std::size_t eq = content.find('='); eq != std::string_view::npos) {
    // A value keeps its trailing blanks, as desktop readers keep them; only the
    // carriage return of a CRLF line ending goes.
    std::string_view body = line;
    if (body.ends_with('\r')) body.remove_suffix(1);
    body = trimLeading(body);
    const std::string_view key = trimTrailing(content.substr(0, eq));
    std::string_view value = body.substr(eq + 1);
    while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
    if (key.empty() || hasControlCharacter(key)) {
      result.fault = "malformed key";
    } else {
      result.kind = KeyFileLine::Kind::kEntry;
      result.name = key;
      result.value = value;
    }
  } else {
    result.fault = "neither a comment, a group header nor key=value";
  }
  return result;
}

namespace {

// What a reader wants of the lines of the group it is in.
class Wanted {
 public:
  explicit Wanted(const KeyFileSelection* selection)
      : keys_(selection != nullptr ? selection->keys : nullptr),
        // If the selection names no translated key, a line with one is known to be
        // unwanted by the '[' in its key alone.
        translationsNamed_(keys_ != nullptr &&
                           std::any_of(keys_->begin(), keys_->end(), [](std::string_view key) {
                             return key.find('[') != std::string_view::npos;
                           })) {
    if (keys_ != nullptr) {
      for (const std::string_view key : *keys_) named_ |= signature(key);
    }
  }

  void enterGroup(bool selected) { groupSelected_ = selected; }

  // Whether a translated key is unwanted whatever it is.
  bool noTranslation() const { return !groupSelected_ || !translationsNamed_; }

  bool wants(std::string_view key, bool translation) const {
    if (!groupSelected_) return false;
    if (keys_ == nullptr) return !translation;
    if (translation && !translationsNamed_) return false;
    // Most keys that are not asked for differ from every key that is in their length
    // or their first or last byte.
    if ((named_ & signature(key)) == 0) return false;
    return std::find(keys_->begin(), keys_->end(), key) != keys_->end();
  }

 private:
  // One of 64 bits for a key, by its length and its first and last bytes.
  static std::uint64_t signature(std::string_view key) {
    if (key.empty()) return 0;
    const auto mix = key.size() * 7 + static_cast<unsigned char>(key.front()) * 3 +
                     static_cast<unsigned char>(key.back());
    return std::uint64_t{1} << (mix % 64);
  }

  const std::vector<std::string_view>* keys_;
  std::uint64_t named_ = 0;  // the signatures of the keys asked for
  bool translationsNamed_;
  bool groupSelected_ = true;
};

// What a byte of a line's first word tells the quick look at it (passesOver).
enum KeyByte : unsigned char { kKeyCharacter, kEquals, kBracket, kNoPlainKey };
// A key byte of a plain line is printable ASCII; a line that starts with a blank, '#',
// '[' or '=' is no plain key=value line, and one whose key holds a control character,
// DEL or a byte past ASCII is left to the full grammar.
constexpr std::array<KeyByte, 256> kKeyBytes = [] {
  std::array<KeyByte, 256> bytes{};
  for (int c = 0; c < 256; ++c) bytes[c] = c < 0x20 || c >= 0x7F ? kNoPlainKey : kKeyCharacter;
  bytes['='] = kEquals;
  bytes['['] = kBracket;
  return bytes;
}();

// Whether a line (without its line feed) is a plain key=value line the reader does not
// want: an ASCII key at the very start of the line, up to its first '='. Such a line is
// key=value with that key to the full grammar too, so it is passed over without its
// value being looked at. Anything else is left to the full grammar, and so is a last
// line without a line feed: the scan of the key relies on the line feed after the line
// (no plain key byte) to stop it.
bool passesOver(std::string_view line, bool endsInLineFeed, const Wanted& wanted) {
  if (line.empty() || !endsInLineFeed) return false;
  const char first = line.front();
  if (first == ' ' || first == '#' || first == '[' || first == '=') return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  bool translation = false;
  std::size_t equals = 0;
  KeyByte kind;
  for (;;) {
    while ((kind = kKeyBytes[bytes[equals]]) == kKeyCharacter) ++equals;
    if (kind != kBracket) break;
    translation = true;
    ++equals;
  }
  if (kind != kEquals) return false;
  if (translation && wanted.noTranslation()) return true;
  std::size_t end = equals;
  while (line[end - 1] == ' ') --end;
  return !wanted.wants(line.substr(0, end), translation);
}

}  // namespace

bool readKeyFile(std::string_view text, bool strict,
                 const std::function<void(std::string_view group, std::string_view key,
                                          std::string_view raw)>& entry,
                 const KeyFileSelection* selection) {
  if (selection != nullptr && selection->refuseNul &&
      std::memchr(text.data(), '\0', text.size()) != nullptr) {
    return false;
  }
  Wanted wanted(selection);
  std::string_view group;
  bool inGroup = false;
  std::size_t start = 0;
  while (start < text.size()) {
    const void* feed = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        feed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(feed) - text.data())
                        : text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Most lines of a real entry are translations no reader asks for: they are passed
    // over by their keys, their values never looked at.
    if (selection != nullptr && inGroup && passesOver(line, feed != nullptr, wanted)) continue;
    const KeyFileLine parsed = parseKeyFileLine(line);
    using Kind = KeyFileLine::Kind;
    if (parsed.kind == Kind::kBlank || parsed.kind == Kind::kComment) continue;
    // A line the caller does not want is passed over unread.
    if (parsed.kind == Kind::kEntry && selection != nullptr && inGroup &&
        !wanted.wants(parsed.name, parsed.name.find('[') != std::string_view::npos)) {
      continue;
    }
    // A line that is not UTF-8 is ignored as a line: real entries carry a translation in
    // another encoding, and the rest of the file is still good.
    if (!isValidUtf8(line)) continue;
    if (parsed.kind == Kind::kGroup) {
      group = parsed.name;
      inGroup = true;
      wanted.enterGroup(selection == nullptr || group == selection->group);
      entry(group, {}, {});
    } else if (parsed.kind == Kind::kEntry && inGroup) {
      entry(group, parsed.name, parsed.value);
    } else if (strict) {
      return false;
    }
  }
  return true;
}

std::string escapeKeyFileValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescapeKeyFileValue(std::string_view raw) {
  if (raw.find('\\') == std::string_view::npos) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    switch (raw[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += raw[i];
    }
  }
  return out;
}

std::vector<std::string> splitKeyFileList(std::string_view raw) {
  std::vector<std::string> items;
  if (raw.find('\\') == std::string_view::npos) {
    forEachKeyFileListItem(raw, [&](std::string_view item) { items.emplace_back(item); });
    return items;
  }
  std::string current;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\' && i + 1 < raw.size()) {
      // "\;" is a ';' inside an item; other escapes are undone with the item.
      if (raw[i + 1] != ';') current += c;
      current += raw[++i];
    } else if (c == ';') {
      if (!current.empty()) items.push_back(unescapeKeyFileValue(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) items.push_back(unescapeKeyFileValue(current));
  items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
  return items;
}

}  // namespace platform
