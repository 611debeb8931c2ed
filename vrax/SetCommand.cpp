/*
 * Changes the default handler of a URL scheme or content type. setupOptions wires each option to a
 * member, which execute then reads. execute turns the application text into a bundle identifier,
 * picks the change by kind, and reports the outcome through displayAlert. Failure texts go to
 * standard output, and platform reasons go to standard error.
 */
#include "vrax/SetCommand.h"

#include "cmdkit/CLIError.h"
#include "vrax/Output.h"

namespace vrax {

SetCommand::SetCommand() = default;

void SetCommand::setupOptions(cmdkit::OptionRegistry& options) {
  options.addGroup("type", true, true);
  options.addGroup("application", true, true);
  addTypeOptions(options, HandlerVerb::changes, contentType_, kind_);
  options.addKeys({"--app", "--application"},
                  "The <application> to register as default handler. Specifying \"None\" will "
                  "remove the currently registered handler.",
                  "application", "application",
                  [this](const std::string& value) { inApplication_ = value; });
  options.addKeys(
      {"--role"}, std::string(kRoleUsage), "role", "options",
      [this](const std::string& value) { role_ = roleBits(roles_, value, platform::kLSRolesAll); });
}

void SetCommand::execute(const cmdkit::CommandArguments& /*arguments*/) {
  using LSErrors = LSWrappers::LSErrors;
  // The target named in reports is the content type when one was given, else the kind itself.
  const std::string target = contentType_.value_or(kind_);

  status_ = LSWrappers::getBundleID(inApplication_, bundleID_);
  if (!status_.ok()) {
    const std::string message =
        LSErrors::fromStatus(status_.code()).message(inApplication_, target);
    // With no reason, the message alone becomes the CLI error; otherwise both lines are written
    // here and the thrown error is empty.
    if (status_.toString().empty()) throw cmdkit::CLIError::error(message);
    // The message, then why: the entry found and why it is no application.
    writeStandardError(message + "\n" + "vrax: " + status_.toString() + "\n");
    throw cmdkit::CLIError::emptyError();
  }

  if (kind_ == "URL" && contentType_) {
    status_ = LSWrappers::Schemes::setDefaultHandler(*contentType_, *bundleID_);
  } else if (kind_ == "UTI" && contentType_) {
    status_ = LSWrappers::ensureRegistered(*bundleID_);
    // A registration failure keeps its reason but takes code appNotFound, as
    // Schemes::setDefaultHandler does for schemes.
    status_ = status_.ok() ? LSWrappers::services().LSSetDefaultRoleHandlerForContentType(
                                 *contentType_, role_, *bundleID_)
                           : status_.withCode(LSErrors::appNotFound);
  } else if (isBuiltInScheme(kind_)) {
    status_ = LSWrappers::Schemes::setDefaultHandler(kind_, *bundleID_);
  } else {
    // Any other kind, or URL or UTI without a content type, reports defaultErr (-10810).
    status_ = LSErrors(LSErrors::defaultErr).status();
  }

  // Unhosted failures arrive as ErrorText and are printed here, so execute returns normally after
  // reporting them.
  try {
    LSWrappers::displayAlert(status_.code(), bundleID_, target);
  } catch (const LSWrappers::ErrorText& failure) {
    writeStandardOutput(failure.text() + "\n");
  }
  // The status line says what failed; the reason says which file and why.
  if (!status_.ok() && !status_.toString().empty()) {
    writeStandardError("vrax: " + status_.toString() + "\n");
  }
}

}  // namespace vrax
