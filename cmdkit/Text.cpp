/*
 * Joins texts with a separator, pads with spaces and writes whole lines to standard output through
 * the stdio buffer.
 */
#include "cmdkit/Text.h"

#include <cstdio>

namespace cmdkit {

std::string join(const std::vector<std::string>& texts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

std::string spaces(long count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

void printLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  // The result is not checked here; a failed write stays in stdout's error flag until the run's
  // final flush reports it.
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace cmdkit
