/*
 * Parses magic files into one flat list of match lines, each folder's sections being index ranges
 * into it, and tests a file's first bytes against them. read or parse stores every file, then runs
 * parseFolder once per file in precedence order, and measure last. A malformed line rolls the list
 * back to the start of its section. match walks each folder's sections through the recursive
 * matches.
 */
#include "platform/MimeMagic.h"

#include <algorithm>
#include <bit>

#include "platform/Files.h"
#include "platform/Names.h"
#include "platform/Text.h"

namespace platform {
namespace {

// When readSmallFile gives nothing, the folder's text is empty and so holds no rules.
constexpr std::size_t kMaxMagicFileBytes = 16 << 20;
// The explicit length of 12 keeps the NUL byte, where a view of the bare literal would end.
constexpr std::string_view kHeader("MIME-Magic\0\n", 12);
// Deeper nesting than any real rule needs is taken as a malformed line.
constexpr std::uint32_t kMaxIndent = 32;

// A cursor over the bytes of a magic file.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool atEnd() const { return pos_ >= text_.size(); }
  std::optional<char> peek() const {
    if (atEnd()) return std::nullopt;
    return text_[pos_];
  }
  bool skip(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool skip(std::string_view word) {
    if (!text_.substr(pos_).starts_with(word)) return false;
    pos_ += word.size();
    return true;
  }
  // A decimal number below 2^32; none (and nothing read) when there is no digit.
  std::optional<std::uint32_t> number() {
    // Held in 64 bits so that overflow is seen: "4294967296" answers none at its last digit.
    std::uint64_t value = 0;
    const std::size_t start = pos_;
    while (!atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text_[pos_] - '0');
      if (value > 0xFFFFFFFFu) return std::nullopt;
      ++pos_;
    }
    if (pos_ == start) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
  std::optional<std::string_view> bytes(std::size_t count) {
    if (text_.size() - pos_ < count) return std::nullopt;
    const std::string_view result = text_.substr(pos_, count);
    pos_ += count;
    return result;
  }
  std::optional<std::string_view> until(char c) {
    const std::size_t end = text_.find(c, pos_);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view result = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return result;
  }
  // Moves to the next line that starts a section (or the end), this one included when
  // it is at the start of one.
  void skipToSection() {
    // Starting one byte back finds a '[' right at pos_. After a malformed header, pos_ is just
    // past that header's '\n', so a section on the next line is kept.
    const std::size_t next = text_.find("\n[", pos_ > 0 ? pos_ - 1 : 0);
    pos_ = next == std::string_view::npos ? text_.size() : next + 1;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The value and mask of a line with a word size are stored most significant byte first
// and meant in the reading machine's order.
std::string toHostOrder(std::string_view stored, std::size_t wordSize) {
  std::string bytes(stored);
  // Example: stored bytes 12 34 with word size 2 become 34 12; big-endian machines use them as
  // stored.
  if constexpr (std::endian::native == std::endian::little) {
    for (std::size_t i = 0; i + wordSize <= bytes.size(); i += wordSize) {
      std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                   bytes.begin() + static_cast<std::ptrdiff_t>(i + wordSize));
    }
  } else {
    (void)wordSize;
  }
  return bytes;
}

}  // namespace

// A section header after its '[': "priority:type]", the priority from 0 to 100.
std::optional<MimeMagic::Section> MimeMagic::parseHeader(std::string_view header) {
  const std::size_t colon = header.find(':');
  // The colon must follow one to three digits.
  if (colon == 0 || colon == std::string_view::npos || colon > 3 || !header.ends_with(']')) {
    return std::nullopt;
  }
  int priority = 0;
  for (const char c : header.substr(0, colon)) {
    if (c < '0' || c > '9') return std::nullopt;
    priority = priority * 10 + (c - '0');
  }
  // For "50:text/x-foo]" the priority is 50 and the type is "text/x-foo", without the ']'.
  const std::string_view type = header.substr(colon + 1, header.size() - colon - 2);
  if (priority > 100 || !isValidMimeType(type)) return std::nullopt;
  Section section;
  section.priority = priority;
  section.type = type;
  return section;
}

bool MimeMagic::matches(std::size_t at, std::size_t end, std::string_view data) const {
  const Matchlet& line = matchlets_[at];
  bool found = false;
  // Summed in 64 bits so it cannot wrap; the value may start anywhere from offset through
  // offset+range-1.
  const std::uint64_t last = std::uint64_t{line.offset} + line.range;
  for (std::uint64_t start = line.offset; start < last && !found; ++start) {
    // Starts only move right, so once the value overruns data, no later start fits either.
    if (start + line.value.size() > data.size()) return false;
    const std::string_view here = data.substr(static_cast<std::size_t>(start), line.value.size());
    if (line.mask.empty()) {
      found = here == line.value;
    } else {
      found = true;
      for (std::size_t i = 0; i < line.value.size() && found; ++i) {
        // Only masked bits must agree: value 0x41 with mask 0xDF matches 0x61, which differs only
        // in bit 0x20.
        found = ((here[i] ^ line.value[i]) & line.mask[i]) == 0;
      }
    }
  }
  if (!found) return false;
  bool conditions = false;
  // The deeper lines after this one are its subtree. Only its direct children are tried here; the
  // deeper lines are tried by their own parents. A line that has children, none of them matching,
  // fails.
  for (std::size_t next = at + 1; next < end && matchlets_[next].indent > line.indent; ++next) {
    if (matchlets_[next].indent != line.indent + 1) continue;
    if (matches(next, end, data)) return true;
    conditions = true;
  }
  return !conditions;
}

void MimeMagic::parseFolder(std::string_view file) {
  // Added even for a file without the header, so folders keep the files' order.
  Folder& folder = folders_.emplace_back();
  if (!file.starts_with(kHeader)) return;
  Reader in(file.substr(kHeader.size()));
  std::optional<Section> section;
  const auto finish = [&] {
    if (section && matchlets_.size() > section->begin) {
      section->end = matchlets_.size();
      folder.sections.push_back(*section);
    }
    section.reset();
  };
  // A malformed line: the section it is in is dropped, and reading goes on at the next.
  const auto fail = [&] {
    // Drops the lines this section pushed so far.
    if (section) matchlets_.resize(section->begin);
    section.reset();
    in.skipToSection();
  };
  while (!in.atEnd()) {
    if (in.skip('[')) {
      finish();
      const auto header = in.until('\n');
      section = header ? parseHeader(*header) : std::nullopt;
      if (!section) {
        fail();
        continue;
      }
      section->begin = matchlets_.size();
      continue;
    }
    if (!section) {
      fail();
      continue;
    }
    Matchlet matchlet;
    matchlet.indent = in.number().value_or(0);
    // A line is a further condition of the line above it, at most one level deeper.
    const std::uint32_t deepest =
        matchlets_.size() > section->begin ? matchlets_.back().indent + 1 : 0;
    // Without '>' and an offset, or without '=' and two length bytes, length stays none and the
    // line fails.
    const auto offset = in.skip('>') ? in.number() : std::nullopt;
    const auto length = offset && in.skip('=') ? in.bytes(2) : std::nullopt;
    if (matchlet.indent > std::min(deepest, kMaxIndent) || !length) {
      fail();
      continue;
    }
    matchlet.offset = *offset;
    // Big-endian: bytes 0x01 0x02 give 258.
    const std::size_t size =
        (static_cast<std::size_t>(static_cast<unsigned char>((*length)[0])) << 8) |
        static_cast<unsigned char>((*length)[1]);
    const auto value = in.bytes(size);
    bool malformed = !value;
    if (value) matchlet.value = *value;
    if (!malformed && in.skip('&')) {
      const auto mask = in.bytes(size);
      if (mask) matchlet.mask = *mask;
      malformed = !mask;
    }
    if (!malformed && in.skip('~')) {
      const auto wordSize = in.number();
      // Word sizes 0 and 1 keep the bytes as they are; 2 and 4 must divide the length, so a 6-byte
      // value with ~4 fails.
      malformed = !wordSize ||
                  (*wordSize != 0 && *wordSize != 1 && *wordSize != 2 && *wordSize != 4) ||
                  (*wordSize > 1 && size % *wordSize != 0);
      if (!malformed && *wordSize > 1) {
        // A deque's emplace_back leaves earlier elements in place, so views already taken into it
        // stay valid.
        matchlet.value = reordered_.emplace_back(toHostOrder(matchlet.value, *wordSize));
        if (!matchlet.mask.empty()) {
          matchlet.mask = reordered_.emplace_back(toHostOrder(matchlet.mask, *wordSize));
        }
      }
    }
    if (!malformed && in.skip('+')) {
      const auto range = in.number();
      if (range) matchlet.range = *range;
      malformed = !range;
    }
    // The line must end in '\n' right after its last field.
    if (malformed || !in.skip('\n')) {
      fail();
      continue;
    }
    matchlets_.push_back(matchlet);
  }
  finish();
  // Stable, so sections of equal priority keep their file order, in which match tries them.
  std::stable_sort(folder.sections.begin(), folder.sections.end(),
                   [](const Section& a, const Section& b) { return a.priority > b.priority; });
}

MimeMagic MimeMagic::read(const std::vector<std::string>& mimeDirs) {
  MimeMagic magic;
  magic.files_.reserve(mimeDirs.size());
  for (const auto& dir : mimeDirs) {
    magic.files_.push_back(
        readSmallFile(dir + "/magic", kMaxMagicFileBytes).value_or(std::string()));
  }
  for (const auto& file : magic.files_) magic.parseFolder(file);
  magic.measure();
  return magic;
}

MimeMagic MimeMagic::parse(const std::vector<std::string_view>& files) {
  MimeMagic magic;
  magic.files_.assign(files.begin(), files.end());
  for (const auto& file : magic.files_) magic.parseFolder(file);
  magic.measure();
  return magic;
}

void MimeMagic::measure() {
  std::uint64_t extent = 0;
  for (const Matchlet& matchlet : matchlets_) {
    extent =
        std::max(extent, std::uint64_t{matchlet.offset} + matchlet.range + matchlet.value.size());
  }
  extent_ = static_cast<std::size_t>(extent);
}

std::optional<MimeMagic::Match> MimeMagic::match(std::string_view data) const {
  const Section* best = nullptr;
  for (const Folder& folder : folders_) {
    for (const Section& section : folder.sections) {
      bool found = false;
      // Passing section.end lets a matching line's children reach to the end of the section.
      for (std::size_t at = section.begin; at < section.end && !found; ++at) {
        found = matchlets_[at].indent == 0 && matches(at, section.end, data);
      }
      if (!found) continue;
      // Strictly greater, so an earlier folder keeps a tie and a priority-0 match never counts.
      if (section.priority > (best == nullptr ? 0 : best->priority)) best = &section;
      // Only a folder's first matching section counts; its later sections have no higher priority.
      break;
    }
  }
  if (best == nullptr) return std::nullopt;
  return Match{std::string(best->type), best->priority};
}

}  // namespace platform
