#pragma once

// Downloads and previews of a task's stored attachments: plain GETs of the attachment's `url`
// (http and https only), opened with the user's recovery code when the object is sealed. A file or
// image is fetched only from a download address of the cloud file storage: a synced record
// naming any other host is refused (unsupportedAddress), so it cannot make this computer fetch
// what it likes.
//
// Synced and imported records are outside input, so: names become one safe file name; a download
// goes into a private temporary file (removed in every outcome) and only a complete, opened file
// is given a free name in Downloads, created exclusively so that nothing there is replaced; it is
// opened and copied a piece at a time, never held whole. Previews are fetched anew each time into
// a private folder of the cache, never reused; a reply over 5 MiB (announced, or as it arrives or
// expands) is cut off. A reply that is not 2xx keeps nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/TaskEditor/AttachmentTransferKey.hpp"
#include "core/Sources/Models/Attachment.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform {
class HttpClient;
}

namespace Vorna {

class AttachmentTransferError : public std::runtime_error {
 public:
  enum class Case { unsupportedAddress, fetchFailed, tooLarge, noRecoveryCode, decryptionFailed, writeFailed };
  AttachmentTransferError(Case c, std::string detail);
  Case kind() const { return case_; }
  // The warning's second line for the user, when the case has one.
  std::optional<std::string> userDescription() const;

 private:
  Case case_;
};

class AttachmentTransfer {
 public:
  struct Options {
    std::filesystem::path downloadsFolder;  // empty: the desktop's download folder
    std::filesystem::path cacheFolder;      // empty: the program's cache folder
    std::function<Platform::Async<std::optional<std::string>>()> recoveryCode;  // none: the signed-in user's
    // Whether a file or image may be fetched from an address; none: whether it is a download
    // address of the `cloudPlatform` key's file storage (never, when storage is not configured).
    std::function<bool(std::string_view)> isDownloadAddress;
  };
  static constexpr std::int64_t previewLimit = 5 * 1024 * 1024;
  static constexpr std::size_t sealOverhead = 28;  // nonce and tag around a sealed object

  explicit AttachmentTransfer(Options options = {});
  ~AttachmentTransfer();

  // The one safe name for a file: `name` with "/" and ":" as "-", control characters dropped, cut
  // to 255 bytes keeping the extension; "", "." and ".." give the safe id, else "attachment".
  static std::string safeFileName(std::string_view name, std::string_view attachmentID);
  // The name an attachment is saved under: its file name, else the last component of its address.
  static std::string fileNameOf(const ZelCore::Attachment& attachment);
  // Whether a link of this text may be opened or fetched: http or https, compared without case.
  static bool isWebAddress(std::string_view url);
  // A free name in `folder` for `name`: "photo.png", "photo 1.png", "photo 2.png" …; the base is
  // shortened (whole letters) so that the numbered name fits 255 bytes.
  static std::filesystem::path freeName(const std::filesystem::path& folder, const std::string& name, int counter);

  // Fetches, opens and saves the attachment in Downloads; gives the saved file. `progress` gets
  // (bytes, announced length) while the body arrives.
  [[nodiscard]] Platform::Async<std::filesystem::path> download(
      ZelCore::Attachment attachment, std::function<void(std::int64_t, std::optional<std::int64_t>)> progress);
  // Fetches and opens the attachment into a new private folder; gives the file.
  [[nodiscard]] Platform::Async<std::filesystem::path> preview(ZelCore::Attachment attachment);
  // The folder under which preview copies live.
  std::filesystem::path previewRoot() const;

  // Opens the bytes by the rule for the attachment's announced size.
  [[nodiscard]] static std::vector<std::uint8_t> opened(std::vector<std::uint8_t> body, std::optional<std::int64_t> fileSize,
                                                        const std::optional<std::string>& recoveryCode);
  // The same for a fetched file, read a piece at a time: `fetched` itself when it is kept as it
  // is, else its opened copy, a new file in `work` that the caller removes.
  [[nodiscard]] static std::filesystem::path openedFile(const std::filesystem::path& fetched,
                                                        std::optional<std::int64_t> fileSize,
                                                        const std::optional<std::string>& recoveryCode,
                                                        const std::filesystem::path& work);

 private:
  std::filesystem::path downloads() const;
  std::filesystem::path cache() const;
  Platform::Async<std::optional<std::string>> code() const;
  // Throws unsupportedAddress unless the attachment may be fetched from its address.
  void checkAddress(const ZelCore::Attachment& attachment) const;

  Options options_;
  std::unique_ptr<Platform::HttpClient> http_;
};

}  // namespace Vorna
