#include "platform/KeyFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
// The C library's record of the processor's features; its header is C that only GCC
// also takes as C++.
#if __has_include(<sys/platform/x86.h>) && !defined(__clang__)
#include <sys/platform/x86.h>
#define VRAX_CPU_FEATURES_OF_LIBC 1
#endif
#endif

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

// What a reader that refuses NUL bytes knows of them: the bytes before clean hold none.
// The 64-byte scans note the stretches they looked at; the bytes from clean on are
// searched at the end, and any NUL byte lies among them.
struct NulWatch {
  std::size_t clean = 0;

  void looked(std::size_t begin, std::size_t end, bool nul) {
    if (!nul && begin <= clean && end > clean) clean = end;
  }
};

#if defined(__SSE2__)
__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// One bit per byte of x, set where the byte is c.
std::uint32_t bytesEqual(__m128i x, char c) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
}

// One bit per byte of x, set where the byte is a control character, DEL or not ASCII at
// all: where x + 1, as a signed byte, is below 0x21.
std::uint32_t controlOrWideBytes(__m128i x) {
  const __m128i next = _mm_add_epi8(x, _mm_set1_epi8(1));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(next, _mm_set1_epi8(0x21))));
}

#endif

// The line feeds of a text, found a window at a time: the window's bytes are compared
// 16 at a time, and the positions of its line feeds listed, so that going from line to
// line costs neither a call nor a branch that depends on how long a line is.
class LineFeeds {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  explicit LineFeeds(std::string_view text) : text_(text) {}

  // The first line feed at or after at; npos when none. Each call asks for a position
  // no earlier than the one before.
  std::size_t next(std::size_t at) {
    while (index_ < count_ && feeds_[index_] < at) ++index_;
    if (index_ < count_) return feeds_[index_];
    return nextInLaterWindow(at);
  }

  // The listed line feeds from the first at or after at on, to the end of their window;
  // empty only when there is no line feed at or after at. Asks as next does.
  std::span<const std::size_t> listedFrom(std::size_t at) {
    if (next(at) == npos) return {};
    return {feeds_.data() + index_, count_ - index_};
  }
  // Passes the first count of the line feeds listedFrom answered.
  void pass(std::size_t count) { index_ += count; }

 private:
  static constexpr std::size_t kWindow = 4096;  // bytes, a multiple of 64

  // No line feed between at and the end of the window: the next one lies beyond.
  [[gnu::noinline]] std::size_t nextInLaterWindow(std::size_t at) {
    while (scanned_ < text_.size()) {
      list(std::max(at, scanned_));
      if (count_ != 0) return feeds_[0];
    }
    return npos;
  }

  // Lists the line feeds of the window from `from` on.
  void list(std::size_t from) {
    const std::size_t end = std::min(text_.size(), from + kWindow);
    std::size_t count = 0;
    std::size_t at = from;
    for (; end - at >= 64; at += 64) count = add(count, at, lineFeedsOf64(text_.data() + at));
    for (; at < end; ++at) {
      if (text_[at] == '\n') feeds_[count++] = at;
    }
    index_ = 0;
    count_ = count;
    scanned_ = end;
  }

  // The line feeds of 64 bytes, one bit per byte.
  static std::uint64_t lineFeedsOf64(const char* bytes) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const auto part = [&](unsigned offset) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
      return static_cast<std::uint64_t>(
          static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lineFeed))));
    };
    return part(0) | part(16) << 16 | part(32) << 32 | part(48) << 48;
#else
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i) bits |= std::uint64_t{bytes[i] == '\n'} << i;
    return bits;
#endif
  }

  // Lists the positions of the bits after the first count, base being that of bit 0;
  // answers the new count. A real line is about as long as 64 bytes: two positions are
  // written whatever the bits (the array has room to spare) and counted without a
  // branch, and only a third takes a loop.
  std::size_t add(std::size_t count, std::size_t base, std::uint64_t bits) {
    // The lowest bit set (63 for none): counting zeros needs no case, and so no branch,
    // for a word without any.
    const auto lowest = [](std::uint64_t word) {
      return static_cast<std::size_t>(__builtin_ctzll(word | std::uint64_t{1} << 63));
    };
    std::size_t* const out = feeds_.data() + count;
    const std::uint64_t rest = bits & (bits - 1);
    out[0] = base + lowest(bits);
    out[1] = base + lowest(rest);
    count += static_cast<std::size_t>(bits != 0) + static_cast<std::size_t>(rest != 0);
    for (std::uint64_t more = rest & (rest - 1); more != 0; more &= more - 1) {
      feeds_[count++] = base + static_cast<std::size_t>(std::countr_zero(more));
    }
    return count;
  }

  std::string_view text_;
  std::size_t scanned_ = 0;  // the line feeds before this are listed or past
  std::size_t index_ = 0;    // the first listed line feed not yet passed
  std::size_t count_ = 0;    // how many are listed
  std::array<std::size_t, kWindow + 2> feeds_;
};

// The first bytes of a line that make it no plain key=value line (blanks first, a
// comment, a group header), or leave it to the full grammar (a control character).
constexpr std::array<bool, 256> kNoKeyStart = [] {
  std::array<bool, 256> bytes{};
  for (int c = 0; c < 0x20; ++c) bytes[c] = true;
  bytes[' '] = bytes['#'] = bytes['['] = true;
  return bytes;
}();

// Whether the line at p, with at least 32 bytes of text from it on, is the common line
// of a real entry, which the reader does not want: an ASCII key at the very start of
// the line with its '=' within 32 bytes. Such a line is parsed as key=value with that
// key and needs no other look: its '=', and the control characters and '[' of its key,
// come from two loads of 16 bytes.
bool passesOver(const char* p, const Wanted& wanted) {
#if defined(__SSE2__)
  if (kNoKeyStart[static_cast<unsigned char>(*p)]) return false;
  const __m128i low = load16(p);
  const __m128i high = load16(p + 16);
  const std::uint32_t equals = bytesEqual(low, '=') | bytesEqual(high, '=') << 16;
  // The bits before the first '='; all of them when there is none.
  const std::uint32_t before = (equals & (0 - equals)) - 1;
  const std::uint32_t odd = controlOrWideBytes(low) | controlOrWideBytes(high) << 16;
  // No '=' near, an empty key, or a control character (the line feed, say) or a byte
  // past ASCII before the '='.
  if (equals == 0 || (equals & 1) != 0 || (odd & before) != 0) return false;
  const bool translation = ((bytesEqual(low, '[') | bytesEqual(high, '[') << 16) & before) != 0;
  if (translation && wanted.noTranslation()) return true;
  auto end = static_cast<std::size_t>(std::countr_zero(equals));
  while (p[end - 1] == ' ') --end;
  return !wanted.wants(std::string_view(p, end), translation);
#else
  static_cast<void>(p);
  static_cast<void>(wanted);
  return false;
#endif
}

#if defined(__x86_64__)
#define VRAX_WIDE_KEY_SCAN 1

// Whether a byte of 64 is 0, as their bytewise least tells.
[[gnu::target("avx512bw")]] bool holdsZero(__m512i least) {
  return _mm512_cmpeq_epi8_mask(least, _mm512_setzero_si512()) != 0;
}

// Passes over, 64 bytes at a time, the lines from start on (a line's start) that are
// plain key=value lines the reader does not want, who wants no translation: a line that
// starts with its key and whose first '=' comes before any control character. Such a
// line is parsed as key=value with that key, and needs no other look: its key is
// compared only when it is no translation. Answers where the first line that may be
// anything else starts; every line before it is passed over.
//
// The lines of 64 bytes are judged at once from masks of their bytes, one bit a byte.
// Subtracting the lines' first bytes from their keys' possible ends (every '=' and
// control character) sets the bits of each key and clears the end it stops at;
// subtracting them again from those ends and the keys' '['s clears the first of these
// in each key, which is its end only when the key has no '['. A key that runs past 64
// bytes carries its borrow into the next; a line is judged once its key ends, and the
// marks of one line come before those of the next.
//
// The bytes looked at are noted in nuls.
[[gnu::target("avx512bw")]] std::size_t passUnwantedWide(std::string_view text, std::size_t start,
                                                         const Wanted& wanted, NulWatch& nuls) {
  const char* const data = text.data();
  std::uint64_t lineStarts = 1;  // whether the next 64 bytes start a line
  unsigned char keyBorrow = 0;
  unsigned char bracketBorrow = 0;
  std::size_t lastStart = start;         // of the lines met so far
  __m512i least = _mm512_set1_epi8(-1);  // the least of the bytes looked at, bytewise
  std::size_t at = start;
  for (; text.size() - at >= 64; at += 64) {
    const __m512i x = _mm512_loadu_si512(data + at);
    least = _mm512_min_epu8(least, x);
    // One bit a byte of the 64, set where the byte is c.
#define VRAX_BYTES_EQUAL(c) \
  static_cast<std::uint64_t>(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(c)))
    const std::uint64_t feeds = VRAX_BYTES_EQUAL('\n');
    const std::uint64_t controls =
        static_cast<std::uint64_t>(_mm512_cmplt_epu8_mask(x, _mm512_set1_epi8(0x20))) |
        VRAX_BYTES_EQUAL('\x7f');
    const std::uint64_t brackets = VRAX_BYTES_EQUAL('[');
    const std::uint64_t starts = feeds << 1 | lineStarts;
    lineStarts = feeds >> 63;
    const std::uint64_t stops = VRAX_BYTES_EQUAL('=') | controls;
    unsigned long long keys = 0;
    keyBorrow = _subborrow_u64(keyBorrow, stops, starts, &keys);
    const std::uint64_t ends = stops & ~keys;  // where each key stops
    keys &= ~stops;
    const std::uint64_t marks = (brackets & keys) | ends;
    unsigned long long beforeMarks = 0;
    bracketBorrow = _subborrow_u64(bracketBorrow, marks, starts, &beforeMarks);
    const std::uint64_t untranslated = marks & ~beforeMarks & ends & ~controls;
    // A line that starts with a blank, '#', '[', '=' or a control character; a key
    // stopped by a control character; a key without '[', which is looked at.
    const std::uint64_t odd =
        starts & (VRAX_BYTES_EQUAL(' ') | VRAX_BYTES_EQUAL('#') | brackets | stops);
#undef VRAX_BYTES_EQUAL
    for (std::uint64_t marked = odd | (ends & controls) | untranslated; marked != 0;
         marked &= marked - 1) {
      // The line of a mark starts at or before it.
      const std::uint64_t bit = marked & (0 - marked);
      const std::uint64_t before = starts & (bit | (bit - 1));
      const std::size_t line =
          before != 0 ? at + 63 - static_cast<std::size_t>(std::countl_zero(before)) : lastStart;
      std::size_t end = at + static_cast<std::size_t>(std::countr_zero(bit));
      if ((bit & untranslated) != 0 && (bit & odd) == 0) {
        while (data[end - 1] == ' ') --end;
        if (!wanted.wants(text.substr(line, end - line), false)) continue;
      }
      nuls.looked(start, at + 64, holdsZero(least));
      return line;
    }
    if (starts != 0) lastStart = at + 63 - static_cast<std::size_t>(std::countl_zero(starts));
  }
  nuls.looked(start, at, holdsZero(least));
  return lastStart;
}

// The first line feed at or after at; npos when none. The bytes looked at are noted in
// nuls. The last bytes, fewer than 64, are loaded alone: nothing past the text is read.
[[gnu::target("avx512bw")]] std::size_t lineFeedWide(std::string_view text, std::size_t at,
                                                     NulWatch& nuls) {
  const std::size_t start = at;
  __m512i least = _mm512_set1_epi8(-1);
  for (; at < text.size(); at += 64) {
    const std::size_t left = text.size() - at;
    const __mmask64 inside = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
    const __m512i x = _mm512_mask_loadu_epi8(_mm512_set1_epi8(-1), inside, text.data() + at);
    least = _mm512_min_epu8(least, x);
    const auto feeds =
        static_cast<std::uint64_t>(_mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\n')));
    if (feeds != 0) {
      nuls.looked(start, std::min(text.size(), at + 64), holdsZero(least));
      return at + static_cast<std::size_t>(std::countr_zero(feeds));
    }
  }
  nuls.looked(start, text.size(), holdsZero(least));
  return std::string_view::npos;
}

// Whether the processor has what passUnwantedWide needs, and the system lets it be used:
// asked of the C library, which found out when the program started.
bool wideScanSupported() {
#if defined(VRAX_CPU_FEATURES_OF_LIBC)
  return CPU_FEATURE_ACTIVE(AVX512BW);
#else
  return __builtin_cpu_supports("avx512bw") != 0;
#endif
}

// Whether passUnwantedWide is used: where it is supported, unless allowWideKeyFileScan
// says otherwise.
std::atomic<bool>& wideScan() {
  static std::atomic<bool> wide{wideScanSupported()};
  return wide;
}
#endif

// The first line feed at or after at (npos when none): 64 bytes at a time when wide,
// from the listed line feeds otherwise.
std::size_t nextLineFeed(std::string_view text, std::size_t at, LineFeeds& feeds, bool wide,
                         NulWatch& nuls) {
#if defined(VRAX_WIDE_KEY_SCAN)
  if (wide) return lineFeedWide(text, at, nuls);
#else
  static_cast<void>(wide);
  static_cast<void>(nuls);
#endif
  return feeds.next(at);
}

// Passes over the unwanted lines from start on that passesOver knows by their keys,
// going from line to line by the listed line feeds: a line does not wait for the look
// at the one before, and none costs a call or a branch on how long it is. When wide and
// no translation is wanted, 64 bytes of lines are judged at once (passUnwantedWide)
// and only the lines it leaves are looked at alone. Answers where the first line left
// to the full grammar starts.
std::size_t passUnwantedLines(std::string_view text, std::size_t start, const Wanted& wanted,
                              LineFeeds& feeds, bool wide, NulWatch& nuls) {
#if defined(VRAX_WIDE_KEY_SCAN)
  // Translations go 64 bytes at a time, any other line by its key alone.
  if (wide && wanted.noTranslation()) {
    for (;;) {
      start = passUnwantedWide(text, start, wanted, nuls);
      if (text.size() - start < 32 || !passesOver(text.data() + start, wanted)) return start;
      const std::size_t feed = lineFeedWide(text, start, nuls);
      if (feed == std::string_view::npos) return text.size();
      start = feed + 1;
    }
  }
#else
  static_cast<void>(wide);
  static_cast<void>(nuls);
#endif
  for (;;) {
    const auto listed = feeds.listedFrom(start);
    // The last line, without a line feed, is left to the full grammar.
    if (listed.empty()) return start;
    std::size_t passed = 0;
    for (const std::size_t feed : listed) {
      if (text.size() - start < 32 || !passesOver(text.data() + start, wanted)) break;
      start = feed + 1;
      ++passed;
    }
    feeds.pass(passed);
    if (passed < listed.size()) return start;
  }
}

}  // namespace

bool readKeyFile(std::string_view text, bool strict,
                 const std::function<void(std::string_view group, std::string_view key,
                                          std::string_view raw)>& entry,
                 const KeyFileSelection* selection) {
  Wanted wanted(selection);
  LineFeeds feeds(text);
#if defined(VRAX_WIDE_KEY_SCAN)
  // The lines left to the full grammar are few when translations go 64 bytes at a time,
  // and found one by one.
  const bool wide = selection != nullptr && wideScan().load(std::memory_order_relaxed);
#else
  const bool wide = false;
#endif
  // NUL bytes are looked for as the 64-byte scans go; what they did not look at is
  // searched at the end (all of the text, without them).
  NulWatch nuls;
  std::string_view group;
  bool inGroup = false;
  std::size_t start = 0;
  while (start < text.size()) {
    // Most lines of a real entry are translations no reader asks for: they are passed
    // over by their keys, their values never looked at.
    if (selection != nullptr && inGroup) {
      start = passUnwantedLines(text, start, wanted, feeds, wide, nuls);
      if (start == text.size()) break;
    }
    std::size_t end = nextLineFeed(text, start, feeds, wide, nuls);
    if (end == LineFeeds::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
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
  const bool refuseNul = selection != nullptr && selection->refuseNul;
  return !(refuseNul && text.find('\0', nuls.clean) != std::string_view::npos);
}

bool allowWideKeyFileScan(bool allow) {
#if defined(VRAX_WIDE_KEY_SCAN)
  return wideScan().exchange(allow && wideScanSupported());
#else
  static_cast<void>(allow);
  return false;
#endif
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
