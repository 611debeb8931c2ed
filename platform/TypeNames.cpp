/*
 * Turns a user's type text into MIME types: resolve tries, in turn, a known type, a family
 * pattern, a uniform type identifier, an existing path whose content is guessed, and a file name
 * matched against the glob rules. The database is borrowed through a pointer and must outlive the
 * object. Glob and magic rules are read from mimeDirs_ on first use and then kept, so the object
 * is not const in use.
 */
#include "platform/TypeNames.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/ContentGuess.h"
#include "platform/Names.h"
#include "platform/Text.h"
#include "platform/UniformTypes.h"

namespace platform {
namespace {

bool hasWildcard(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

}  // namespace

TypeNames::TypeNames(MimeDatabase& database, std::vector<std::string> mimeDirs, std::string home)
    : database_(&database), mimeDirs_(std::move(mimeDirs)), home_(std::move(home)) {}

const MimeGlobs& TypeNames::globs() {
  if (!globs_) globs_ = MimeGlobs::read(mimeDirs_);
  return *globs_;
}

const MimeMagic& TypeNames::magic() {
  if (!magic_) magic_ = MimeMagic::read(mimeDirs_);
  return *magic_;
}

bool TypeNames::isFamilyText(std::string_view text) {
  if (text == "*" || text == "*/*") return true;
  if (!text.ends_with("/*") || text.size() < 3) return false;
  const std::string_view media = text.substr(0, text.size() - 2);
  return media.find('*') == std::string_view::npos && isValidMimeType(std::string(media) + "/x");
}

std::optional<std::string> TypeNames::knownType(std::string_view text) {
  if (!isValidMimeType(text)) return std::nullopt;
  if (database_->isKnown(text)) return database_->unalias(text);
  return database_->canonicalIgnoringCase(text);
}

std::optional<TypeName> TypeNames::family(std::string_view text) {
  if (text == "*" || text == "*/*") return TypeName{TypeName::Kind::everything, {}};
  const std::string prefix = lowercase(text.substr(0, text.size() - 1));  // "image/"
  TypeName result{TypeName::Kind::family, {}};
  for (const auto& type : database_->types()) {
    if (type.size() > prefix.size() && lowercase(type).starts_with(prefix)) {
      result.types.push_back(type);
    }
  }
  return result;
}

std::optional<std::string> TypeNames::existingPath(std::string_view text) const {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  std::string path(text);
  if (text == "~" || text.starts_with("~/")) {
    if (home_.empty()) return std::nullopt;
    path = home_ + std::string(text.substr(1));
  }
  struct stat info {};
  // lstat does not follow a final symbolic link, so a link whose target is missing still counts as
  // existing. Only "~" and "~/..." are expanded; "~name" is taken literally.
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return path;
}

std::optional<std::string> TypeNames::typeOfName(std::string_view text) {
  if (text.find('/') != std::string_view::npos) return std::nullopt;
  if (hasWildcard(text)) {
    if (auto type = globs().typeOfPattern(text)) return type;
    // "*.ext" that no pattern names as written: the type of a name with that ending.
    const std::string_view rest = text.substr(1);
    // Example: "*.pdf", unknown as a pattern, becomes ".pdf"; "?.pdf" or "*.p*" give none.
    if (text.front() != '*' || rest.empty() || hasWildcard(rest)) return std::nullopt;
    text = rest;
  }
  auto types = globs().typesForName(text);
  if (types.empty()) return std::nullopt;
  // Only the first of the types the globs give the name is kept.
  return std::move(types.front());
}

std::vector<std::string> TypeNames::declaredMembers(const TypeName& name,
                                                    const std::vector<std::string>& declared) {
  if (name.kind == TypeName::Kind::type) return name.types;
  std::vector<std::string> members;
  for (const auto& text : declared) {
    if (!isValidMimeType(text) || text.find('*') != std::string::npos) continue;
    // A declaration counts in the spelling it is looked up by: another letter case of a
    // known type is never asked for when a file of that type is opened.
    if (!database_->isKnown(text) && database_->canonicalIgnoringCase(text)) continue;
    std::string type = database_->unalias(text);
    if (lowercase(type).starts_with("x-scheme-handler/")) continue;
    // For a family, only types the family holds count; for everything, every remaining declaration
    // does.
    if (name.kind == TypeName::Kind::family &&
        std::find(name.types.begin(), name.types.end(), type) == name.types.end()) {
      continue;
    }
    // Duplicates, such as an alias declared together with its type, keep the first position.
    if (std::find(members.begin(), members.end(), type) == members.end()) {
      members.push_back(std::move(type));
    }
  }
  return members;
}

std::optional<TypeName> TypeNames::resolve(std::string_view text, bool familiesAllowed) {
  const auto one = [&](std::string type) {
    // The database's own name, where it knows the type.
    if (auto known = knownType(type)) type = std::move(*known);
    return TypeName{TypeName::Kind::type, {std::move(type)}};
  };
  if (auto type = knownType(text)) return TypeName{TypeName::Kind::type, {std::move(*type)}};
  if (isFamilyText(text)) {
    if (!familiesAllowed) return std::nullopt;
    return family(text);
  }
  if (const auto mimeType = mimeTypeOfUniformType(text)) return one(std::string(*mimeType));
  // A type the globs or the magic give is spelled as the database spells it: only an
  // alias among them needs resolving, not the list of every type.
  const auto guessed = [&](std::string type) {
    return TypeName{TypeName::Kind::type, {database_->unalias(type)}};
  };
  // An existing path is decided by its content alone: when the guess finds no type, the name's
  // glob rules are not tried.
  if (const auto path = existingPath(text)) {
    const ContentGuess guess(globs(), magic(), *database_);
    if (auto type = guess.typeOfFile(*path)) return guessed(std::move(*type));
    return std::nullopt;
  }
  if (auto type = typeOfName(text)) return guessed(std::move(*type));
  return std::nullopt;
}

}  // namespace platform
