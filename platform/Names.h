// The names that may pass from a file or a command line into a lookup, a listing or a
// list: MIME types, URL schemes, desktop file IDs and desktop names, each checked in
// this one place. Every reader and writer asks these, so that a name is used everywhere
// or nowhere; none of them can hold a line break, a tab, white space, '=', ';' or '[',
// so none can add, split or fake a line of output or of a list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The pseudo MIME type of URL scheme S is kSchemeTypePrefix + S.
inline constexpr std::string_view kSchemeTypePrefix = "x-scheme-handler/";
// The suffix of a desktop entry's file name, and of a desktop file ID.
inline constexpr std::string_view kDesktopSuffix = ".desktop";

// A URI scheme: a letter, then letters, digits, '+', '-' and '.'.
bool isValidScheme(std::string_view text);

// "type/subtype", both MIME tokens (printable ASCII without white space or any of
// ()<>@,;:\"/[]?=), not starting with '#' (a comment line in a list); at most 255
// bytes. For "x-scheme-handler/SCHEME" in any letter case, SCHEME is a valid scheme.
bool isValidMimeType(std::string_view text);

// The pseudo type of a scheme, the scheme lowercased (schemes ignore case, and a URL is
// opened by its lowercased scheme); none when it makes no valid type.
std::optional<std::string> schemeType(std::string_view scheme);

// A desktop file ID, with or without its ".desktop" suffix: the name of any entry found
// under an applications folder (subfolders joined by '-'), as GIO takes them; not empty,
// at most 255 bytes, no '/' and no control character (so it is one line of output and,
// escaped, one item of a list: ';', a backslash and a leading space are written escaped).
bool isValidDesktopFileId(std::string_view text);
// The ID without one ".desktop" suffix, when it has one and more before it.
std::string_view withoutDesktopSuffix(std::string_view id);

// Whether a desktop name (a part of XDG_CURRENT_DESKTOP) is one GLib takes, and so can
// name a desktop-specific list "<name>-mimeapps.list" that readers use: not empty,
// ASCII letters, digits, '_' and '-' only.
bool isValidDesktopName(std::string_view name);

}  // namespace platform
