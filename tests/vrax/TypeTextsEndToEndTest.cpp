// End-to-end runs of the vrax program with types named as users name them: extensions and
// name patterns, files and folders, macOS identifiers, MIME types in other letter cases,
// and families in setHandler; in a temporary XDG tree of the real desktop entries of
// tests/fixtures and the system's shared MIME-info database. Each answer is compared
// with the one for the MIME type GIO gives the same name or file, and every change is
// read back by `gio mime` and `xdg-mime query default`.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Files.h"
#include "RunProcess.h"
#include "XdgTree.h"

namespace vrax::testing {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

const std::string kSuccess = "Veltrane SUCCESS: Default handler has succesfully changed to ";
const std::string kNothing =
    "Veltrane ERROR: An incompatible combination was used, or no application is registered to "
    "handle ";
const std::string kRefused = "Veltrane ERROR -10810: An unknown error has occurred.\n";

class TypeTextsEndToEnd : public ::testing::Test {
 protected:
  // The steps run in order: the desktop entries are copied first, then stub programs are made for
  // them in bin(), and update-desktop-database last, so its cache covers the copied entries.
  // Failures are recorded with EXPECT and the test body still runs.
  TypeTextsEndToEnd() {
    fs::copy(VRAX_FIXTURES_DIR "/applications", tree_.systemApplications(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    EXPECT_EQ(tree_
                  .run({"/bin/sh", VRAX_FIXTURES_DIR "/make-stubs.sh", tree_.systemApplications(),
                        tree_.bin()})
                  .exitStatus,
              0);
    EXPECT_EQ(tree_.run({"update-desktop-database", tree_.systemApplications()}).exitStatus, 0);
    writeFile(files() + "/report.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    writeFile(files() + "/report", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    writeFile(files() + "/notes", "plain words\n");
    writeFile(files() + "/page", "<!DOCTYPE html>\n<html></html>\n");
    // An empty file, so only its name can give it a type.
    writeFile(files() + "/empty.pdf", "");
    // A folder, so a directory's type is among the cases too.
    fs::create_directories(files() + "/folder");
  }

  std::string files() const { return tree_.root() + "/files"; }

  // Runs the program at VRAX_PROGRAM with the given arguments inside the tree's environment,
  // without a shell.
  testsupport::ProcessResult vrax(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{VRAX_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return tree_.run(argv);
  }
  // vrax run in the files' folder, for paths relative to it.
  testsupport::ProcessResult vraxInFiles(const std::string& arguments) const {
    // The arguments are spliced into the shell command unquoted, so they must be plain words; exec
    // replaces the shell, so the program runs with files() as its working folder.
    return tree_.run({"/bin/sh", "-c",
                      "cd " + testsupport::shellQuote(files()) + " && exec " +
                          testsupport::shellQuote(VRAX_PROGRAM) + " " + arguments});
  }
  // The type GIO gives a file.
  std::string gioType(const std::string& path) const {
    // Reads the attribute line from `gio info`; when no line carries the marker the answer is "".
    const std::string out = tree_.run({"gio", "info", "-a", "standard::content-type", path}).out;
    const std::string marker = "standard::content-type: ";
    const std::size_t at = out.find(marker);
    if (at == std::string::npos) return "";
    // Takes the text from after the marker to the end of its line: for "standard::content-type:
    // application/pdf\n" the answer is "application/pdf".
    return out.substr(at + marker.size(), out.find('\n', at) - at - marker.size());
  }

  testsupport::XdgTree tree_;
};

// Each text is checked against the answer for the type it means, so the test holds whatever
// handler the fixtures make the default.
TEST_F(TypeTextsEndToEnd, GetHandlerAnswersForTheTypeATextMeans) {
  const struct {
    std::string text;
    std::string type;  // the MIME type the text means
  } cases[] = {
      {".pdf", "application/pdf"},
      {"*.pdf", "application/pdf"},
      {".PDF", "application/pdf"},
      {"report.pdf", "application/pdf"},
      {".tar.gz", "application/x-compressed-tar"},
      {"*.md", "text/markdown"},
      {"public.html", "text/html"},
      {"com.adobe.pdf", "application/pdf"},
      {"public.plain-text", "text/plain"},
      {"TEXT/PLAIN", "text/plain"},
      {"Image/PNG", "image/png"},
      {"image/pjpeg", "image/jpeg"},
      {files() + "/report.pdf", gioType(files() + "/report.pdf")},
      {files() + "/report", gioType(files() + "/report")},
      {files() + "/notes", gioType(files() + "/notes")},
      {files() + "/page", gioType(files() + "/page")},
      {files() + "/empty.pdf", gioType(files() + "/empty.pdf")},
      {files() + "/folder", gioType(files() + "/folder")},
  };
  // Each case runs twice, without and with --all, so the list output is compared as well as the
  // single answer.
  for (const auto& c : cases) {
    for (const bool all : {false, true}) {
      std::vector<std::string> asText{"getHandler", "--UTI", c.text};
      std::vector<std::string> asType{"getHandler", "--UTI", c.type};
      if (all) {
        asText.push_back("--all");
        asType.push_back("--all");
      }
      // The type's answer is taken first and serves as the reference.
      const auto expected = vrax(asType);
      const auto result = vrax(asText);
      // Standard error and exit status are compared too, so a text must also fail exactly as its
      // type does.
      EXPECT_EQ(result.out, expected.out) << c.text << (all ? " --all" : "");
      EXPECT_EQ(result.err, expected.err) << c.text << (all ? " --all" : "");
      EXPECT_EQ(result.exitStatus, expected.exitStatus) << c.text << (all ? " --all" : "");
    }
  }
  // GIO's own answer for the types a file's and an extension's texts mean.
  const std::string pdf = tree_.gioDefault("application/pdf");
  // ASSERT stops the test here, since the lines below build a path from GIO's default.
  ASSERT_NE(pdf, "");
  // The answer is the system applications folder joined with GIO's desktop file ID, and a newline.
  EXPECT_EQ(vrax({"getHandler", "--UTI", ".pdf"}).out,
            tree_.systemApplications() + "/" + pdf + "\n");
  // The extensionless file must be typed as PDF by its content, or the relative-path checks below
  // would not test content typing.
  EXPECT_EQ(gioType(files() + "/report"), "application/pdf");
  // Paths relative to the working folder.
  const auto relative = vraxInFiles("getHandler --UTI ./report");
  EXPECT_EQ(relative.out, tree_.systemApplications() + "/" + pdf + "\n");
  // A bare word naming a file in the working folder is read as that file, giving the same answer
  // as "./report".
  EXPECT_EQ(vraxInFiles("getHandler --UTI report").out, relative.out);
  // "page" has no extension; its HTML content has to give it the text/html answer.
  const auto html = vraxInFiles("getHandler --UTI page");
  EXPECT_EQ(html.out, vrax({"getHandler", "--UTI", "text/html"}).out);
}

// getHandler cannot answer for a family or for everything: no output, the "nothing" error with the
// text echoed, and exit status 1.
TEST_F(TypeTextsEndToEnd, GetHandlerWithAFamilyFindsNothing) {
  for (const char* text : {"image/*", "*", "*/*"}) {
    const auto result = vrax({"getHandler", "--UTI", text});
    EXPECT_EQ(result.out, "") << text;
    EXPECT_EQ(result.err, kNothing + text + "\n") << text;
    EXPECT_EQ(result.exitStatus, 1) << text;
  }
}

// Each text must change the default of the type it means, and both `gio mime` and `xdg-mime query
// default` must read the identifier back with ".desktop" added.
TEST_F(TypeTextsEndToEnd, SetHandlerChangesTheTypeATextMeans) {
  const struct {
    std::vector<std::string> arguments;
    std::string identifier;
    std::string type;
  } cases[] = {
      {{"--UTI", "*.md", "--app", "org.gnome.gedit"}, "org.gnome.gedit", "text/markdown"},
      {{"--UTI", ".PDF", "--app", "mupdf"}, "mupdf", "application/pdf"},
      {{"--UTI", files() + "/page", "--app", "org.kde.falkon"}, "org.kde.falkon", "text/html"},
      {{"--UTI", "public.plain-text", "--app", "org.xfce.mousepad"},
       "org.xfce.mousepad",
       "text/plain"},
      {{"--UTI", "IMAGE/PNG", "--app", "org.xfce.ristretto"}, "org.xfce.ristretto", "image/png"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"setHandler"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = vrax(arguments);
    EXPECT_EQ(result.out, kSuccess + c.identifier + "\n") << c.type;
    EXPECT_EQ(result.err, "") << c.type;
    EXPECT_EQ(result.exitStatus, 0) << c.type;
    EXPECT_EQ(tree_.gioDefault(c.type), c.identifier + ".desktop") << c.type;
    EXPECT_EQ(tree_.xdgMimeDefault(c.type), c.identifier + ".desktop") << c.type;
  }
  // None of the texts may reach the user's list as a key; a key containing '*' must never be
  // written.
  EXPECT_EQ(readFile(tree_.userList()).find('*'), std::string::npos);
}

// The types an application declares in its entry, as the database names them.
std::set<std::string> declaredTypes(const std::string& entry, const std::string& media) {
  // The key is searched with the newline before it, so a MimeType line that is the file's very
  // first line is not found.
  const std::string text = readFile(entry);
  const std::size_t at = text.find("\nMimeType=");
  std::set<std::string> types;
  if (at == std::string::npos) return types;
  // at + 10 skips the 10 characters of "\nMimeType=" (1 for the newline, 9 for the key), and the
  // value runs to the next newline.
  for (const auto& type :
       testsupport::splitList(text.substr(at + 10, text.find('\n', at + 1) - at - 10))) {
    // An empty media keeps every declared type; "image" keeps only types that begin with "image/".
    if (media.empty() || type.starts_with(media + "/")) types.insert(type);
  }
  return types;
}

TEST_F(TypeTextsEndToEnd, FamiliesChangeEveryDeclaredMember) {
  const auto images = vrax({"setHandler", "--UTI", "image/*", "--app", "org.xfce.ristretto"});
  EXPECT_EQ(images.out, kSuccess + "org.xfce.ristretto\n");
  EXPECT_EQ(images.err, "");
  EXPECT_EQ(images.exitStatus, 0);
  const auto declared =
      declaredTypes(tree_.systemApplications() + "/org.xfce.ristretto.desktop", "image");
  // At least five declared image types are required, so the checks below cover a real family.
  ASSERT_GE(declared.size(), 5u);
  // Every declared type the database knows (as a type or an alias) is changed.
  std::set<std::string> known;
  // The known names are the first word of each line of the database's types and aliases files.
  for (const char* file : {"/mime/types", "/mime/aliases"}) {
    for (const auto& line : testsupport::lines(readFile(tree_.dataDirs() + file))) {
      known.insert(line.substr(0, line.find(' ')));
    }
  }
  std::size_t changed = 0;
  for (const auto& type : declared) {
    // A declared type the database knows neither as a type nor as an alias is not checked.
    if (known.count(type) == 0) continue;
    EXPECT_EQ(tree_.gioDefault(type), "org.xfce.ristretto.desktop") << type;
    ++changed;
  }
  EXPECT_GE(changed, 5u);
  EXPECT_EQ(tree_.gioDefault("image/png"), "org.xfce.ristretto.desktop");
  EXPECT_EQ(tree_.xdgMimeDefault("image/gif"), "org.xfce.ristretto.desktop");
  // Not a type of another family.
  EXPECT_NE(tree_.gioDefault("application/pdf"), "org.xfce.ristretto.desktop");

  for (const char* everything : {"*", "*/*"}) {
    const auto all = vrax({"setHandler", "--UTI", everything, "--app", "mupdf"});
    EXPECT_EQ(all.out, kSuccess + "mupdf\n") << everything;
    EXPECT_EQ(all.exitStatus, 0) << everything;
    for (const char* type : {"application/pdf", "application/epub+zip"}) {
      EXPECT_EQ(tree_.gioDefault(type), "mupdf.desktop") << everything << " " << type;
    }
  }
  // Neither the families nor "everything" may leave a key containing '*' in the user's list.
  EXPECT_EQ(readFile(tree_.userList()).find('*'), std::string::npos);
}

// A refused family must leave the user's list byte for byte as it was written here.
TEST_F(TypeTextsEndToEnd, AFamilyTheApplicationDoesNotDeclareIsRefused) {
  const auto list = "[Default Applications]\nimage/png=org.gnome.eog.desktop\n";
  writeFile(tree_.userList(), list);
  for (const char* family : {"audio/*", "nosuch/*"}) {
    const auto result = vrax({"setHandler", "--UTI", family, "--app", "org.xfce.ristretto"});
    EXPECT_EQ(result.out, kRefused) << family;
    EXPECT_EQ(result.err, "vrax: org.xfce.ristretto declares no type of the family " +
                              std::string(family) + "\n")
        << family;
    // The refusal is reported on standard output and standard error, yet the exit status is 0.
    EXPECT_EQ(result.exitStatus, 0) << family;
    EXPECT_EQ(readFile(tree_.userList()), list) << family;
  }
  // A name the application cannot stand for: a key with '*' is never written.
  const auto pattern = vrax({"setHandler", "--UTI", "image/p*", "--app", "org.xfce.ristretto"});
  // A pattern that is neither a type nor a whole family is rejected as an invalid MIME type, and
  // the list stays unchanged.
  EXPECT_EQ(pattern.out, kRefused);
  EXPECT_EQ(pattern.err, "vrax: \"image/p*\" is not a valid MIME type\n");
  EXPECT_EQ(readFile(tree_.userList()), list);
}

}  // namespace
}  // namespace vrax::testing
