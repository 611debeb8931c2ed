// The real Platform: the freedesktop.org standards (desktop entries, MIME-apps
// associations, the shared MIME-info database) read from the XDG directories of the
// environment.
//
// Lazy: constructing it reads no file. Each operation reads only what it needs (the
// MIME database files, the applications folders, the association lists) the first
// time it needs them, and keeps them for the life of the object; a change made through
// this object is seen by its later queries.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/Applications.h"
#include "platform/Associations.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopFileIndex.h"
#include "platform/MimeDatabase.h"
#include "platform/Platform.h"
#include "platform/TypeNames.h"
#include "platform/XdgDirs.h"

namespace platform {

class Freedesktop final : public Platform {
 public:
  // The directories and program path of this process's environment.
  Freedesktop();
  // Given directories; executable is the running program's path (for mainBundle and the
  // applications folder of its installation), none to take /proc/self/exe.
  explicit Freedesktop(XdgDirs dirs, std::optional<std::string> executable = std::nullopt);
  Freedesktop(const Freedesktop&) = delete;
  Freedesktop& operator=(const Freedesktop&) = delete;
  ~Freedesktop() override;

  std::optional<std::string> LSCopyDefaultHandlerForURLScheme(std::string_view scheme) override;
  std::optional<std::vector<std::string>> LSCopyAllHandlersForURLScheme(
      std::string_view scheme) override;
  std::optional<std::string> LSCopyDefaultRoleHandlerForContentType(std::string_view contentType,
                                                                    LSRolesMask roles) override;
  std::optional<std::vector<std::string>> LSCopyAllRoleHandlersForContentType(
      std::string_view contentType, LSRolesMask roles) override;
  Status LSSetDefaultHandlerForURLScheme(std::string_view scheme,
                                         std::string_view bundleID) override;
  Status LSSetDefaultRoleHandlerForContentType(std::string_view contentType, LSRolesMask roles,
                                               std::string_view bundleID) override;
  std::optional<std::vector<URL>> LSCopyApplicationURLsForBundleIdentifier(
      std::string_view bundleID) override;
  Status LSCopyAllApplicationURLs(std::optional<std::vector<URL>>& applications) override;
  Status LSCopySchemesAndHandlerURLs(std::optional<std::vector<std::string>>& schemes,
                                     std::optional<std::vector<URL>>& handlers) override;
  std::optional<std::vector<std::string>> UTCopyDeclaredTypeIdentifiers() override;
  bool UTTypeConformsTo(std::string_view contentType, std::string_view parent) override;
  std::optional<URL> URLForApplicationWithBundleIdentifier(std::string_view bundleID) override;
  std::optional<std::string> absolutePathForAppBundleWithIdentifier(
      std::string_view bundleID) override;
  std::optional<std::string> fullPathForApplication(std::string_view name) override;
  std::string iconForFile(std::string_view path) override;
  std::optional<RunningApplication> launchApplicationAtURL(const URL& url, unsigned options,
                                                           Status* error) override;
  Status explainApplication(std::string_view application) override;
  std::optional<Bundle> bundleWithPath(std::string_view path) override;
  std::optional<Bundle> bundleWithURL(const URL& url) override;
  Bundle mainBundle() override;
  std::optional<Bundle> bundleWithIdentifier(std::string_view bundleID) override;
  bool fileExistsAtPath(std::string_view path) override;
  bool isExecutableFileAtPath(std::string_view path) override;
  std::vector<URL> URLsForDirectory(int directory, unsigned domainMask) override;

  // Makes the application the default of every one of the types (each valid and, for a
  // content type, canonical) as one change: every type is read back before it counts,
  // and when any is not, none is changed (see setUserDefaults).
  Status setDefaults(std::span<const std::string> mimeTypes, std::string_view bundleID);

 private:
  MimeDatabase& database();
  DesktopFileIndex& index();
  Applications& applications();
  Associations& associations();
  // The folder of the running program.
  std::string executableFolder();
  // The installed application's entry for a bundle identifier; null when none.
  const Application* installed(std::string_view bundleID);
  // The types that choosing bundleID as the web browser changes: http and https, and
  // those of text/html, application/xhtml+xml, about and unknown that it declares.
  std::vector<std::string> webBrowserTypes(std::string_view bundleID);
  // What type texts mean: types in any letter case, extensions, files, macOS
  // identifiers, families (TypeNames.h).
  TypeNames& typeNames();
  // The content type a text names (TypeNames.h, without families); otherwise the text as
  // a MIME type, as written; none when it is neither, or holds a '*'.
  std::optional<std::string> contentType(std::string_view text);
  // A desktop entry file and its desktop file ID.
  struct EntryFile {
    std::string path;
    std::string id;
  };
  // The entry, among those deciding their ID but not installed, that the text would name
  // as an installed one is named (ApplicationNames.h): by its ID in any letter case, else
  // its Name, else its program's file name; none when none does.
  std::optional<EntryFile> uninstalledNamed(std::string_view text);
  // Bundle::launchStatus of the application entry at path (a real folder path).
  Status launchStatus(const std::string& path, const DesktopEntry& entry);
  // Everything read so far is stale after a change.
  void forget();

  XdgDirs dirs_;
  std::optional<std::string> executable_;
  std::unique_ptr<MimeDatabase> database_;
  std::unique_ptr<TypeNames> typeNames_;
  // Declared before what reads through it, so that it goes after them.
  std::unique_ptr<DesktopFileIndex> index_;
  std::unique_ptr<Applications> applications_;
  std::unique_ptr<Associations> associations_;
};

}  // namespace platform
