/*
 * Maps macOS uniform type identifiers to MIME types through a fixed table searched by binary
 * search, ignoring ASCII case in the identifier asked for. A compile-time check keeps the table in
 * the order and case the search relies on, so an entry added out of place stops the build rather
 * than making lookups miss. Several identifiers may share one MIME type, such as the plain-text
 * variants, but each identifier appears only once.
 */
#include "platform/UniformTypes.h"

#include <algorithm>
#include <iterator>

#include "platform/Text.h"

namespace platform {
namespace {

// One row: a fixed identifier and the MIME type it stands for, both literals with static storage.
struct UniformType {
  // Must hold no ASCII capital: the lookup lowercases the key and compares bytes exactly.
  std::string_view identifier;  // lower case
  // Returned unchanged by the lookup; TypeNames still passes it through the database to get the
  // database's own spelling.
  std::string_view mimeType;
};

// Sorted by identifier, so that a lookup is a binary search.
constexpr UniformType kUniformTypes[] = {
    {"com.adobe.pdf", "application/pdf"},
    {"com.adobe.photoshop-image", "image/vnd.adobe.photoshop"},
    {"com.adobe.postscript", "application/postscript"},
    {"com.apple.disk-image-udif", "application/x-apple-diskimage"},
    {"com.apple.ical.ics", "text/calendar"},
    {"com.apple.icns", "image/x-icns"},
    {"com.apple.m4a-audio", "audio/mp4"},
    {"com.apple.m4v-video", "video/mp4"},
    {"com.apple.quicktime-movie", "video/quicktime"},
    {"com.compuserve.gif", "image/gif"},
    {"com.microsoft.bmp", "image/bmp"},
    {"com.microsoft.excel.xls", "application/vnd.ms-excel"},
    {"com.microsoft.ico", "image/vnd.microsoft.icon"},
    {"com.microsoft.powerpoint.ppt", "application/vnd.ms-powerpoint"},
    {"com.microsoft.waveform-audio", "audio/x-wav"},
    {"com.microsoft.windows-media-wma", "audio/x-ms-wma"},
    {"com.microsoft.windows-media-wmv", "video/x-ms-wmv"},
    {"com.microsoft.word.doc", "application/msword"},
    {"com.netscape.javascript-source", "application/javascript"},
    {"com.rarlab.rar-archive", "application/vnd.rar"},
    {"com.sun.java-archive", "application/x-java-archive"},
    {"com.sun.java-source", "text/x-java"},
    {"net.daringfireball.markdown", "text/markdown"},
    {"org.7-zip.7-zip-archive", "application/x-7z-compressed"},
    {"org.gnu.gnu-tar-archive", "application/x-tar"},
    {"org.gnu.gnu-zip-archive", "application/gzip"},
    {"org.idpf.epub-container", "application/epub+zip"},
    {"org.oasis-open.opendocument.graphics", "application/vnd.oasis.opendocument.graphics"},
    {"org.oasis-open.opendocument.presentation", "application/vnd.oasis.opendocument.presentation"},
    {"org.oasis-open.opendocument.spreadsheet", "application/vnd.oasis.opendocument.spreadsheet"},
    {"org.oasis-open.opendocument.text", "application/vnd.oasis.opendocument.text"},
    {"org.openxmlformats.presentationml.presentation",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"org.openxmlformats.spreadsheetml.sheet",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"org.openxmlformats.wordprocessingml.document",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"org.tukaani.xz-archive", "application/x-xz"},
    {"org.webmproject.webm", "video/webm"},
    {"org.webmproject.webp", "image/webp"},
    {"org.xiph.flac", "audio/flac"},
    {"org.xiph.ogg-audio", "audio/x-vorbis+ogg"},
    {"public.3gpp", "video/3gpp"},
    {"public.3gpp2", "video/3gpp2"},
    {"public.aac-audio", "audio/aac"},
    {"public.aiff-audio", "audio/x-aiff"},
    {"public.avi", "video/x-msvideo"},
    {"public.bzip2-archive", "application/x-bzip2"},
    {"public.c-header", "text/x-chdr"},
    {"public.c-plus-plus-header", "text/x-c++hdr"},
    {"public.c-plus-plus-source", "text/x-c++src"},
    {"public.c-source", "text/x-csrc"},
    {"public.comma-separated-values-text", "text/csv"},
    {"public.css", "text/css"},
    {"public.heic", "image/heic"},
    {"public.heif", "image/heif"},
    {"public.html", "text/html"},
    {"public.iso-image", "application/x-cd-image"},
    {"public.jpeg", "image/jpeg"},
    {"public.jpeg-2000", "image/jp2"},
    {"public.json", "application/json"},
    {"public.midi-audio", "audio/midi"},
    {"public.mp3", "audio/mpeg"},
    {"public.mpeg", "video/mpeg"},
    {"public.mpeg-2-transport-stream", "video/mp2t"},
    {"public.mpeg-4", "video/mp4"},
    {"public.mpeg-4-audio", "audio/mp4"},
    {"public.objective-c-source", "text/x-objcsrc"},
    {"public.perl-script", "application/x-perl"},
    {"public.php-script", "application/x-php"},
    {"public.plain-text", "text/plain"},
    {"public.png", "image/png"},
    {"public.python-script", "text/x-python"},
    {"public.rtf", "application/rtf"},
    {"public.ruby-script", "application/x-ruby"},
    {"public.shell-script", "application/x-shellscript"},
    {"public.svg-image", "image/svg+xml"},
    {"public.swift-source", "text/x-swift"},
    {"public.tab-separated-values-text", "text/tab-separated-values"},
    {"public.tar-archive", "application/x-tar"},
    {"public.tiff", "image/tiff"},
    {"public.utf16-external-plain-text", "text/plain"},
    {"public.utf16-plain-text", "text/plain"},
    {"public.utf8-plain-text", "text/plain"},
    {"public.utf8-tab-separated-values-text", "text/tab-separated-values"},
    {"public.vcard", "text/vcard"},
    {"public.xhtml", "application/xhtml+xml"},
    {"public.xml", "application/xml"},
    {"public.yaml", "application/x-yaml"},
    {"public.zip-archive", "application/zip"},
};

// Checks each identifier for capitals and each neighbouring pair for strictly increasing order;
// strict order also rules out two rows with the same identifier, which lower_bound could not tell
// apart.
constexpr bool sortedAndLowerCase() {
  for (std::size_t i = 0; i < std::size(kUniformTypes); ++i) {
    for (const char c : kUniformTypes[i].identifier) {
      if (c >= 'A' && c <= 'Z') return false;
    }
    // The comparison uses std::string_view's byte order, the same order the lookup's comparator
    // uses, so the check and the search agree.
    if (i > 0 && !(kUniformTypes[i - 1].identifier < kUniformTypes[i].identifier)) return false;
  }
  return true;
}
static_assert(sortedAndLowerCase(), "the table is searched by halving");

}  // namespace

// Example: "Public.PNG" is lowercased to "public.png", lower_bound lands on that row, the
// identifiers match, and "image/png" is returned; "public.pn" also lands on "public.png" but fails
// the equality test.
std::optional<std::string_view> mimeTypeOfUniformType(std::string_view identifier) {
  // Lowercasing only changes ASCII letters; other bytes are compared as given, so an identifier
  // holding them finds no row.
  const std::string key = lowercase(identifier);
  const auto* end = std::end(kUniformTypes);
  const auto* found = std::lower_bound(
      std::begin(kUniformTypes), end, key,
      [](const UniformType& entry, const std::string& text) { return entry.identifier < text; });
  // lower_bound gives the first row not below the key, which is a match only if equal; the end
  // means the key sorts after every row.
  if (found == end || found->identifier != key) return std::nullopt;
  // The view points into the static table, so it stays valid after the call and for the whole
  // program.
  return found->mimeType;
}

}  // namespace platform
