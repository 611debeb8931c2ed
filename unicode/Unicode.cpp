/*
 * Wraps utf8proc for splitting UTF-8 text into user-perceived characters, for case folding and for
 * NFC normalization. Every buffer utf8proc_map allocates is owned by a Utf8procBuffer and freed
 * with std::free. equalIgnoringCase compares ASCII text byte by byte with ASCII letters folded;
 * other text is compared in its folded form, and the ASCII comparison is the fallback when either
 * side is not valid UTF-8.
 */
#include "unicode/Unicode.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace unicode {
namespace {

// utf8proc_map allocates its result with malloc, so it is released with std::free.
struct FreeDeleter {
  void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};
using Utf8procBuffer = std::unique_ptr<utf8proc_uint8_t, FreeDeleter>;

const utf8proc_uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text.data());
}

bool isAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

bool equalAsciiIgnoringCase(std::string_view a, std::string_view b) {
  // ASCII folding never changes length, so texts of different sizes can never be equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// The text mapped by utf8proc with these options; none when it is not valid UTF-8.
std::optional<std::string> mapped(std::string_view text, utf8proc_option_t options) {
  utf8proc_uint8_t* out = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(bytes(text), static_cast<utf8proc_ssize_t>(text.size()), &out, options);
  // The buffer is owned before the length is checked, so it is released on the failure path too.
  Utf8procBuffer owned(out);
  // A negative length is a utf8proc error code, for example for invalid UTF-8.
  if (length < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(owned.get()), static_cast<std::size_t>(length));
}

}  // namespace

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> pieces;
  utf8proc_int32_t state = 0;
  utf8proc_int32_t previous = -1;
  std::size_t start = 0;
  std::size_t offset = 0;
  // Emits the bytes from start up to at as a piece when there are any, then begins the next piece
  // at at.
  const auto cut = [&](std::size_t at) {
    if (at > start) pieces.push_back(text.substr(start, at - start));
    start = at;
  };
  while (offset < text.size()) {
    utf8proc_int32_t codepoint = 0;
    const utf8proc_ssize_t read = utf8proc_iterate(
        bytes(text) + offset, static_cast<utf8proc_ssize_t>(text.size() - offset), &codepoint);
    if (read <= 0) {
      // A byte that starts no valid sequence stands for itself and breaks any cluster.
      cut(offset);
      ++offset;
      cut(offset);
      previous = -1;
      // Clearing previous and state makes the next code point start a fresh cluster, with no break
      // test against the bad byte.
      state = 0;
      continue;
    }
    // For "e" followed by U+0301 and then "x", no break falls before the accent, but one falls
    // before "x": the pieces are the 3-byte "é" and "x".
    if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, codepoint, &state)) {
      cut(offset);
    }
    previous = codepoint;
    offset += static_cast<std::size_t>(read);
  }
  // Emits the last piece; empty text yields no pieces at all.
  cut(offset);
  return pieces;
}

std::optional<std::string> foldCase(std::string_view text) {
  return mapped(
      text, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
}

std::optional<std::string> normalizeNFC(std::string_view text) {
  return mapped(text, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
}

long characterCount(std::string_view text) { return static_cast<long>(characters(text).size()); }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) return equalAsciiIgnoringCase(a, b);
  const std::optional<std::string> foldedA = foldCase(a);
  const std::optional<std::string> foldedB = foldCase(b);
  if (foldedA && foldedB) return *foldedA == *foldedB;
  return equalAsciiIgnoringCase(a, b);
}

}  // namespace unicode
