/*
 * splitExec is the one tokenizer behind both parseExec and execProgram. parseExec keeps every
 * word. execProgram keeps only the first word but still requires the whole value to split.
 * findProgram resolves such a word against a colon-separated folder list. quoteExecArgument writes
 * an argument in the double-quoted form that splitExec reads back as one word.
 */
#include "platform/DesktopExec.h"

#include "platform/Files.h"

namespace platform {
namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Splits the value into its words, giving each to take(std::string&&) in turn; false
// when it is malformed. How many words there are is counted in words.
template <typename Word>
bool splitExec(std::string_view value, Word take, std::size_t& words) {
  // The count starts from zero, whatever the caller passed in.
  words = 0;
  std::string word;
  // This is kept apart from word.empty(), so that quotes with nothing in them still make a word:
  // `a "" b` gives three words, the middle one empty.
  bool inWord = false;
  std::size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (isSeparator(c)) {
      if (inWord) {
        take(std::move(word));
        ++words;
      }
      word.clear();
      inWord = false;
      ++i;
    } else if (c == '#' && !inWord) {
      // A comment runs to the end of the line.
      while (i < value.size() && value[i] != '\n') ++i;
    } else if (c == '"') {
      // The word starts at the opening quote, so an empty pair of quotes still counts as a word.
      inWord = true;
      ++i;
      for (;;) {
        // Running off the end before a closing quote makes the value malformed.
        if (i >= value.size()) return false;
        const char d = value[i];
        if (d == '"') {
          ++i;
          break;
        }
        // A backslash before any other character is kept literally: `"a\b"` gives `a\b`. A
        // backslash that is the last character falls through, and the loop then fails at the end.
        if (d == '\\' && i + 1 < value.size()) {
          const char e = value[i + 1];
          if (e == '"' || e == '`' || e == '$' || e == '\\') {
            word += e;
            i += 2;
            continue;
          }
          // Inside double quotes, a backslash followed by a line feed is dropped as a line
          // continuation.
          if (e == '\n') {
            i += 2;
            continue;
          }
        }
        word += d;
        ++i;
      }
    } else if (c == '\'') {
      inWord = true;
      // Single quotes take everything up to the next single quote literally, with no escapes:
      // `'a\b'` gives `a\b`.
      const std::size_t close = value.find('\'', i + 1);
      if (close == std::string_view::npos) return false;
      word.append(value.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '\\') {
      // A trailing backslash has nothing to escape, so the value is malformed.
      if (i + 1 >= value.size()) return false;
      // A backslash before a line feed joins the two lines and does not by itself start a word.
      if (value[i + 1] != '\n') {
        word += value[i + 1];
        inWord = true;
      }
      i += 2;
    } else {
      // A run of ordinary characters goes into the word at once.
      const std::size_t end = value.find_first_of(" \t\n\"'\\", i + 1);
      const std::size_t stop = end == std::string_view::npos ? value.size() : end;
      word.append(value, i, stop - i);
      inWord = true;
      i = stop;
    }
  }
  // The last word has no separator after it and is flushed here.
  if (inWord) {
    take(std::move(word));
    ++words;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> parseExec(std::string_view value) {
  std::vector<std::string> argv;
  std::size_t words = 0;
  if (!splitExec(
          value, [&](std::string&& word) { argv.push_back(std::move(word)); }, words) ||
      words == 0) {
    return std::nullopt;
  }
  return argv;
}

std::optional<std::string> execProgram(std::string_view value) {
  // The first word alone is kept; the others are only checked.
  std::string program;
  std::size_t words = 0;
  if (!splitExec(
          value,
          [&](std::string&& word) {
            // take runs before words is incremented, so words is still 0 during the call for the
            // first word.
            if (words == 0) program = std::move(word);
          },
          words) ||
      words == 0 || program.empty()) {
    return std::nullopt;
  }
  return program;
}

std::optional<std::string> findProgram(std::string_view program,
                                       const std::optional<std::string>& path) {
  if (program.empty()) return std::nullopt;
  // A name with a slash is taken as a path, relative to the current folder when it does not start
  // with '/', and is never searched for.
  if (program.find('/') != std::string_view::npos) {
    std::string candidate(program);
    if (!isExecutableFile(candidate)) return std::nullopt;
    return candidate;
  }
  std::string_view folders = path ? std::string_view(*path) : "/bin:/usr/bin:.";
  for (;;) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // An empty folder stands for the current one: with path "/usr/bin::/opt", the program p is
    // tried as /usr/bin/p, then ./p, then /opt/p.
    std::string candidate = folder.empty() ? std::string(".") : std::string(folder);
    candidate += '/';
    candidate += program;
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

std::string quoteExecArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  constexpr std::string_view kEscaped = "\"`$\\";
  // The empty argument always takes the quoted branch, which gives "\"\"".
  if (!argument.empty() && argument.find_first_of(kReserved) == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  for (const char c : argument) {
    // Exactly the characters that splitExec unescapes inside double quotes are escaped here.
    if (kEscaped.find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace platform
