// What a type text given by a user means: the one place that turns `--UTI` texts into
// MIME types. In this order:
//   1. a MIME type or alias the database knows, in any letter case ("TEXT/PLAIN",
//      "Image/PNG", "text/x-c"): the database's own name; a text that names a known type
//      always means that type;
//   2. "*" or "*/*": every type (the caller takes those an application declares);
//      "media/*" ("image/*"): every type of that family the database declares; only where
//      the caller allows families, otherwise nothing;
//   3. a macOS uniform type identifier of the table ("public.html"): its MIME type;
//   4. the path of an existing file or folder, absolute, relative to the working
//      directory ("./report.pdf", "report.pdf", "."), or in the home folder ("~/a.pdf"):
//      the type the desktop gives that file (ContentGuess.h);
//   5. a file name, extension or name pattern ("report.pdf", ".pdf", ".tar.gz", ".JPG",
//      "*.pdf", "Makefile"): the type the glob rules give a file of that name alone (a
//      pattern the database holds as written counts as that pattern's type);
//   6. anything else: nothing, and the caller handles the text as before.
// A text with a '/' that is not a known type is only ever a path (4): "text/x-unknown" is
// no file name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MimeDatabase.h"
#include "platform/MimeGlobs.h"
#include "platform/MimeMagic.h"

namespace platform {

struct TypeName {
  enum class Kind {
    type,        // one type: types holds it
    family,      // "media/*": types holds every type of the family the database declares
    everything,  // "*" or "*/*": types is empty; it means whatever the application declares
  };
  Kind kind = Kind::type;
  std::vector<std::string> types;
};

class TypeNames final {
 public:
  // database: the shared MIME-info database of mimeDirs (the "mime" folders in precedence
  // order), owned by the caller; home: the folder "~" stands for ("" when none). The
  // glob and magic rules are read the first time a text needs them.
  TypeNames(MimeDatabase& database, std::vector<std::string> mimeDirs, std::string home);

  // What text means; none when it is none of the forms above. Families are understood
  // only with familiesAllowed.
  std::optional<TypeName> resolve(std::string_view text, bool familiesAllowed);

  // Whether a text has the form of a family or of everything ("*", "*/*", "image/*").
  static bool isFamilyText(std::string_view text);

  // The types of a family, or of everything, that an application declaring `declared`
  // (its MimeType= values) stands for: each declared type under the database's name
  // (aliases resolved), URL schemes, texts that are no type and known types spelt in
  // another letter case left out, each once, in the order declared. For a single type,
  // that type.
  std::vector<std::string> declaredMembers(const TypeName& name,
                                           const std::vector<std::string>& declared);

 private:
  const MimeGlobs& globs();
  const MimeMagic& magic();
  // The type the database knows a text by, in any letter case; none when unknown.
  std::optional<std::string> knownType(std::string_view text);
  std::optional<TypeName> family(std::string_view text);
  // The file a text names, when it is a path (with "~" expanded); none when the text has
  // no path form or nothing is there.
  std::optional<std::string> existingPath(std::string_view text) const;
  std::optional<std::string> typeOfName(std::string_view text);

  MimeDatabase* database_;
  std::vector<std::string> mimeDirs_;
  std::string home_;
  std::optional<MimeGlobs> globs_;
  std::optional<MimeMagic> magic_;
};

}  // namespace platform
