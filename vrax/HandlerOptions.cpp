/*
 * Registers the options that choose what a handler command acts on: --UTI and --URL take a value,
 * and each scheme flag stands for a fixed scheme. Every callback overwrites both contentType and
 * kind, so whichever option runs last decides. Also holds the table of role names and looks roles
 * up without regard to ASCII case.
 */
#include "vrax/HandlerOptions.h"

#include <array>
#include <string_view>

#include "cmdkit/Text.h"

namespace vrax {

namespace {

struct SchemeFlag {
  std::vector<std::string> names;
  std::string_view subject;  // completes "Returns the default " / "Changes the default "
  // The scheme name written into kind when the flag is given.
  std::string_view kind;
};

// Built once and shared by addTypeOptions and isBuiltInScheme, so the flags and the recognized
// schemes cannot drift apart.
const std::array<SchemeFlag, 5>& schemeFlags() {
  static const std::array<SchemeFlag, 5> flags{{
      {{"--internet", "--browser", "--web"}, "web browser.", "http"},
      {{"--mail", "--email", "--e-mail"}, "e-mail client.", "mailto"},
      {{"--ftp"}, "FTP client.", "ftp"},
      {{"--rss"}, "RSS client.", "rss"},
      {{"--news"}, "news client.", "news"},
  }};
  return flags;
}

}  // namespace

// The callbacks capture contentType and kind by reference, so both must outlive the registry's
// parsing.
void addTypeOptions(cmdkit::OptionRegistry& options, HandlerVerb verb,
                    std::optional<std::string>& contentType, std::string& kind) {
  const std::string keyUsage = verb == HandlerVerb::returns
                                   ? "Return the default application for <subtype>"
                                   : "Change the default application for <subtype>";
  const std::string flagPrefix =
      verb == HandlerVerb::returns ? "Returns the default " : "Changes the default ";
  // The kind is the key itself: "--UTI .pdf" sets contentType to ".pdf" and kind to "UTI".
  for (std::string key : {"UTI", "URL"}) {
    options.addKeys({"--" + key}, keyUsage, "subtype", "type",
                    [&contentType, &kind, key](const std::string& value) {
                      contentType = value;
                      kind = key;
                    });
  }
  // A scheme flag clears any value given earlier: "--mail" leaves contentType empty and kind set
  // to "mailto".
  for (const auto& flag : schemeFlags()) {
    options.addFlags(flag.names, flagPrefix + std::string(flag.subject), "type",
                     [&contentType, &kind, scheme = std::string(flag.kind)] {
                       contentType.reset();
                       kind = scheme;
                     });
  }
}

// True only for the five scheme names; "UTI" and "URL" are not built-in schemes.
bool isBuiltInScheme(const std::string& kind) {
  for (const auto& flag : schemeFlags()) {
    if (kind == flag.kind) return true;
  }
  return false;
}

const std::map<std::string, platform::LSRolesMask>& roleNameTable() {
  static const std::map<std::string, platform::LSRolesMask> table{
      {"editor", platform::kLSRolesEditor},
      {"viewer", platform::kLSRolesViewer},
      {"shell", platform::kLSRolesShell},
      {"all", platform::kLSRolesAll},
  };
  return table;
}

// The name is lowercased in ASCII before lookup, so "Viewer" finds "viewer"; an unknown name gives
// the fallback.
platform::LSRolesMask roleBits(const std::map<std::string, platform::LSRolesMask>& roles,
                               const std::string& name, platform::LSRolesMask fallback) {
  std::string lower = name;
  for (char& c : lower) c = cmdkit::asciiLower(c);
  auto it = roles.find(lower);
  return it == roles.end() ? fallback : it->second;
}

}  // namespace vrax
