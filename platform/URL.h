// URLs as the tool names files and applications by them ("file:///usr/share/...").
// parse() is as strict as a real URL parser: only the characters a URL may hold, a
// well-formed scheme (Names.h), complete percent escapes; the empty text, a text with
// white space or control characters, or a malformed scheme does not parse. A text
// without a scheme parses as a relative reference (its path is the text). The path is
// percent-decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class URL {
 public:
  static std::optional<URL> parse(std::string_view text);
  // A file URL for an absolute file-system path ("/a b" becomes "file:///a%20b").
  static URL fileURLWithPath(std::string_view path);

  const std::string& absoluteString() const { return text_; }
  const std::string& scheme() const { return scheme_; }  // lower case; "" when relative
  // The percent-decoded path; "" when the URL has none ("mailto:" has "", "file:" too).
  const std::string& path() const& { return path_; }
  std::string path() && { return std::move(path_); }
  // The authority after "//", lower case; "" when there is none.
  const std::string& host() const { return host_; }
  // A file on this machine: scheme "file" with no host, an empty one or "localhost".
  bool isFileURL() const { return scheme_ == "file" && (host_.empty() || host_ == "localhost"); }
  // This URL with one more path component ("/Applications" + "X.app").
  URL appendingPathComponent(std::string_view component) const;

  friend bool operator==(const URL&, const URL&) = default;

 private:
  std::string text_;
  std::string scheme_;
  std::string host_;
  std::string path_;
};

}  // namespace platform
