/*
 * Turns a refusal code and an optional detail into the exception's text, composed once at
 * construction, and keeps the code so that its case name can be looked up later.
 */
#include "app/Sources/Data/SwiftData/SettingsDataTransferError.hpp"

namespace Vorna {

namespace {

std::string describe(SettingsDataTransferError::Code code, const std::optional<std::string>& detail) {
  std::string message;
  // Without a default, a code that has no case here would leave the message empty except for the
  // detail.
  switch (code) {
    case SettingsDataTransferError::Code::notAnExport:
      message = "The file is not a Vorna data export.";
      break;
    case SettingsDataTransferError::Code::unsupportedVersion:
      message = "The file was exported by a version of Vorna this one cannot read.";
      break;
    case SettingsDataTransferError::Code::encryptedRecord:
      message = "The file holds encrypted records, which a Vorna data export never does.";
      break;
    case SettingsDataTransferError::Code::duplicateRecord:
      message = "The file holds two records with the same id.";
      break;
    case SettingsDataTransferError::Code::unknownArea:
      message = "The file holds a project whose area is neither in the file nor in this workspace.";
      break;
    case SettingsDataTransferError::Code::recordTooLarge:
      message = "The file holds a task too large to sync: shorten its notes and try again.";
      break;
  }
  // Version 2 passed as "version 2" ends the text with "cannot read. (version 2)"; a present but
  // empty detail still adds " ()".
  if (detail) message += " (" + *detail + ")";
  return message;
}

}  // namespace

// The base is built before code_, so the text must come from the parameter, not the member.
SettingsDataTransferError::SettingsDataTransferError(Code code, std::optional<std::string> detail)
    : std::runtime_error(describe(code, detail)), code_(code) {}

std::string_view SettingsDataTransferError::caseName() const noexcept {
  switch (code_) {
    case Code::notAnExport:
      return "notAnExport";
    case Code::unsupportedVersion:
      return "unsupportedVersion";
    case Code::encryptedRecord:
      return "encryptedRecord";
    case Code::duplicateRecord:
      return "duplicateRecord";
    case Code::unknownArea:
      return "unknownArea";
    case Code::recordTooLarge:
      return "recordTooLarge";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "unknown";
}

}  // namespace Vorna
