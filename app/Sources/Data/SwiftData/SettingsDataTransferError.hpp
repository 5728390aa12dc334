#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Feature/Failure.hpp"

namespace Vorna {

// Why an import file was refused. Nothing of such a file is imported.
class SettingsDataTransferError : public std::runtime_error, public Platform::CaseNamedError {
 public:
  enum class Code {
    // Not a data export of this program (not JSON, no object, no integer "version", or records
    // that do not read).
    notAnExport,
    // An export of a version this program cannot read.
    unsupportedVersion,
    // A record marked as encrypted: exports are always written in clear text.
    encryptedRecord,
    // Two records of one kind under the same id: which of them the file means cannot be told.
    duplicateRecord,
    // A project filed under an area that is neither in the file nor stored.
    unknownArea,
    // A record too large for one cloud record: it could never leave this computer.
    recordTooLarge,
  };

  // `detail` is added to the message (the version number, the reader's complaint, the record id,
  // the record and what it refers to).
  SettingsDataTransferError(Code code, std::optional<std::string> detail = std::nullopt);

  Code code() const noexcept { return code_; }
  std::string_view caseName() const noexcept override;

 private:
  Code code_;
};

}  // namespace Vorna
