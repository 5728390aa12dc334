#pragma once

#include <filesystem>
#include <string_view>

namespace Vorna {

// The folders below the cache where attachments are opened: decrypted preview copies and partial
// downloads. The transfer writes them; the launch and the sign-out wipe remove them, so they live
// below both.
struct AttachmentLocalCopies {
  static constexpr std::string_view previewsFolder = "attachment-previews";
  static constexpr std::string_view downloadsFolder = "attachment-downloads";

  // Removes every preview copy and partial download below `cacheFolder`: at start (what a run
  // that crashed or was killed left) and at sign-out. Throws Platform::FileError when one stays.
  static void removeAll(const std::filesystem::path& cacheFolder);
};

}  // namespace Vorna
