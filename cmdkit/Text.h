// Text helpers shared by the framework's stages: counting user-perceived characters for
// column alignment and comparing option names without regard to letter case (both from
// unicode/Unicode.h), joining and padding, and writing lines of normal output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unicode/Unicode.h"

namespace cmdkit {

// Unicode text (unicode/Unicode.h), as the framework's stages name it.
using unicode::asciiLower;
using unicode::characterCount;
using unicode::characters;
using unicode::equalIgnoringCase;
using unicode::foldCase;
using unicode::normalizeNFC;

// The texts with `separator` between each two.
std::string join(const std::vector<std::string>& texts, std::string_view separator);

// `count` spaces; none when `count` is not positive.
std::string spaces(long count);

// Writes `text` and a line break to standard output.
void printLine(std::string_view text);

}  // namespace cmdkit
