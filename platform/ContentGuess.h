// The type the desktop gives a file: from its name by the glob rules (MimeGlobs.h), from
// its first bytes by the magic rules (MimeMagic.h) where the name alone is unknown or
// ambiguous, and the desktop's own fallbacks, so that the answer is the one
// `gio info -a standard::content-type` reports and the one that decides what opens it.
//
// A guess from a name and, when given, the data:
//   - one type for the name: that type, certain;
//   - with data: the magic match; data without one is text/plain when it looks like
//     text, else unknown. A desktop entry found by magic counts as text/plain (a file
//     is never taken for one by its content alone);
//   - no type for the name: the data's type (unknown: application/octet-stream,
//     uncertain);
//   - several types for the name: a magic match of priority 80 or more wins; else the
//     first name type that is the data's type or one of its subclasses; else the first
//     name type, uncertain.
// A file on disk: folders, devices, fifos and sockets are inode/*; a symlink is followed
// (inode/symlink when it leads nowhere); an empty regular file is text/plain; otherwise
// the name is tried alone, and only an uncertain answer makes it read the file's first
// bytes, as many as the magic rules look at (at most 4096), once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/MimeDatabase.h"
#include "platform/MimeGlobs.h"
#include "platform/MimeMagic.h"

namespace platform {

class ContentGuess final {
 public:
  // The rules and the database (for subclasses) stay owned by the caller and must
  // outlive this object.
  ContentGuess(const MimeGlobs& globs, const MimeMagic& magic, MimeDatabase& database)
      : globs_(globs), magic_(magic), database_(database) {}

  struct Guess {
    std::string type;
    bool uncertain = false;
  };
  // The guess for a file named name (a file name, no folder) whose first bytes are data
  // (none: the name alone).
  Guess guess(std::string_view name, std::optional<std::string_view> data) const;
  // The type of the file or folder at path; none when nothing is there.
  std::optional<std::string> typeOfFile(const std::string& path) const;
  // How many bytes of a file a guess reads.
  std::size_t sniffLength() const;

 private:
  const MimeGlobs& globs_;
  const MimeMagic& magic_;
  MimeDatabase& database_;
};

// Whether the first bytes of a file that no magic rule matched count as text.
bool looksLikeText(std::string_view data);

}  // namespace platform
