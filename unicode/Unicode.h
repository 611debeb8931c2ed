// Unicode text, the one owner of what the Unicode library (utf8proc) hands out: counting
// user-perceived characters, case folding and normalization. The command-line framework
// aligns columns and compares option names through here; the platform layer compares
// application names through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unicode {

// The number of user-perceived characters (extended grapheme clusters) in UTF-8 text;
// "e" followed by a combining accent counts 1. Each byte that is not valid UTF-8 counts
// as one character.
long characterCount(std::string_view text);

// The user-perceived characters of UTF-8 text, in order, as pieces of it: "e" followed by
// a combining accent is one piece. Each byte that is not valid UTF-8 is a piece of its
// own, so the pieces always join back into the text.
std::vector<std::string_view> characters(std::string_view text);

// True when the texts are equal after Unicode case folding and canonical composition,
// so "--É" equals "--é" and a precomposed letter equals its decomposed spelling. Text
// that is not valid UTF-8 is compared with ASCII letters folded only.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The letter lowercased when it is an ASCII capital; any other byte as it is.
inline char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text case-folded and canonically composed, so that two folded texts are equal
// when they differ only in letter case or in how an accented letter is spelled
// (precomposed or with a combining accent); none when it is not valid UTF-8.
std::optional<std::string> foldCase(std::string_view text);

// The text in Unicode normalization form C; none when it is not valid UTF-8.
std::optional<std::string> normalizeNFC(std::string_view text);

}  // namespace unicode
