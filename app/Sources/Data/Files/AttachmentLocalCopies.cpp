/*
 * Deletes both attachment folders with everything in them, stopping at the first failure.
 */
#include "app/Sources/Data/Files/AttachmentLocalCopies.hpp"

#include <system_error>

#include "platform/Base/AtomicFile.hpp"

namespace Vorna {

void AttachmentLocalCopies::removeAll(const std::filesystem::path& cacheFolder) {
  for (const std::string_view folder : {previewsFolder, downloadsFolder}) {
    std::error_code error;
    // A folder that does not exist sets no error, so a repeated call succeeds.
    std::filesystem::remove_all(cacheFolder / folder, error);
    if (error) throw Platform::FileError(cacheFolder / folder, error.message());
  }
}

}  // namespace Vorna
