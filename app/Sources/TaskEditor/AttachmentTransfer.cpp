/*
 * Fetches an attachment over HTTP, opens it with the user's recovery code when its bytes are
 * sealed, and stores the result under a cleaned-up name in a file that did not exist before. Both
 * entry points follow the same order: check the address, fetch, ask for the code, apply the size
 * rule in openedByRule, then create the file exclusively. download() works through temporary files
 * a piece at a time, so its size is not bound by memory, while preview() holds one size-limited
 * body in memory. Cancellation during the fetch passes through unchanged, and other fetch failures
 * become AttachmentTransferError.
 */
#include "app/Sources/TaskEditor/AttachmentTransfer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <span>
#include <system_error>

#include "app/Sources/Data/Files/AttachmentLocalCopies.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Cloud/Storage.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Crypto/AesGcmOpener.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/Http/HttpRequest.hpp"
#include "platform/Http/HttpResponse.hpp"

namespace fs = std::filesystem;

namespace Vorna {

namespace {
// Counted in bytes, not characters, so shortening a name has to go through cutUTF8.
constexpr std::size_t maxNameBytes = 255;
// Bounds the search for an unused name in download(): counters 0 to 9999 are tried before it gives
// up.
constexpr int maxFreeNameTries = 10000;
// A download is copied and opened this many bytes at a time, never held whole.
constexpr std::size_t pieceBytes = 1 << 20;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 0x7F are where char is signed.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Cuts to `limit` bytes without splitting a UTF-8 sequence.
std::string cutUTF8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // A byte of the form 10xxxxxx continues a character, so the cut moves back to that character's
  // first byte and drops it whole. With limit 4, "abcé" (5 bytes) has a continuation byte at index
  // 4, so end becomes 3 and "abc" is left.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// Makes a name usable as a single path component: a slash would otherwise turn part of it into a
// folder. Control characters are dropped, and UTF-8 bytes from 0x80 up pass through untouched.
// "a/b:c" becomes "a-b-c". The result can be empty, or still "." or "..", which safeFileName
// handles.
std::string cleaned(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    out += (c == '/' || c == ':') ? '-' : c;
  }
  return out;
}

std::string lastPathComponent(std::string_view url) {
  std::string_view rest = url;
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  // The query and fragment go before any slash is looked for, since they may contain slashes
  // themselves.
  if (const auto cut = rest.find_first_of("?#"); cut != std::string_view::npos) rest = rest.substr(0, cut);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return {};
  rest.remove_prefix(slash);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  const auto last = rest.rfind('/');
  return std::string(last == std::string_view::npos ? rest : rest.substr(last + 1));
}

// Being [[noreturn]], it lets callers carry on after a failed check without a return of their own.
[[noreturn]] void writeFailed(const std::string& reason) {
  throw AttachmentTransferError(AttachmentTransferError::Case::writeFailed, reason);
}

// The error names only the file, not its full path.
std::ifstream openForReading(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) writeFailed("cannot read " + file.filename().string());
  return in;
}

// Reads up to `buffer.size()` bytes; fewer only at the end of the file.
std::size_t readPiece(std::ifstream& in, std::span<std::uint8_t> buffer) {
  // A short read at the end of the file sets the stream's eof and fail bits, which is normal here.
  // Only badbit is treated as an error, and gcount() tells how much arrived. A further call then
  // returns 0, which ends the copy loop.
  in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
  if (in.bad()) writeFailed("cannot read the fetched file");
  return static_cast<std::size_t>(in.gcount());
}

// write() may accept fewer bytes than asked, so the loop continues from what was taken. A call
// interrupted by a signal before writing anything is repeated.
void writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      writeFailed(std::strerror(errno));
    }
    written += static_cast<std::size_t>(n);
  }
}

// Creates `file`, which did not exist, with `mode` and whatever `fill` writes into its
// descriptor; false when the name is taken. A failure part-way removes the file.
template <class Fill>
bool createExclusively(const fs::path& file, mode_t mode, Fill fill) {
  // O_EXCL makes the existence check and the creation one atomic step, so an existing file is
  // never overwritten, even when two transfers choose the same name at once. The process umask can
  // still narrow `mode`.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    // Only a taken name is reported as false, so the caller can try another; any other reason to
    // fail throws.
    if (errno == EEXIST) return false;
    writeFailed(std::strerror(errno));
  }
  try {
    // Whatever `fill` throws reaches the caller unchanged after the cleanup. openSealedFile
    // depends on this to discard plaintext whose tag did not verify.
    fill(fd);
  } catch (...) {
    ::close(fd);
    std::error_code ignored;
    fs::remove(file, ignored);
    throw;
  }
  // Some file systems report a delayed write error only at close, so a failure here also means the
  // contents cannot be relied on.
  if (::close(fd) != 0) {
    std::error_code ignored;
    fs::remove(file, ignored);
    writeFailed("close failed");
  }
  return true;
}

// The form for bytes already in memory, used by preview().
bool createExclusively(const fs::path& file, const std::vector<std::uint8_t>& bytes, mode_t mode) {
  return createExclusively(file, mode, [&](int fd) { writeAll(fd, bytes); });
}

// A copy of `source` into the new `file`, a piece at a time.
bool copyExclusively(const fs::path& file, const fs::path& source, mode_t mode) {
  // The source is opened before the target is created, so an unreadable source leaves no empty
  // file behind. Each call reads from the start, which lets download() retry with another name.
  auto in = openForReading(source);
  std::vector<std::uint8_t> buffer(pieceBytes);
  return createExclusively(file, mode, [&](int fd) {
    while (const std::size_t n = readPiece(in, buffer)) writeAll(fd, std::span(buffer).first(n));
  });
}

// How `size` fetched bytes are read, by the attachment's announced size: exactly the sealed form
// of it must open; exactly its size is the plain file; anything else opens if it is sealed with
// the user's code and is kept as fetched otherwise, as older records were. `open(code)` opens the
// sealed form (throwing what the key or the cipher throws), `asFetched()` keeps the bytes.
template <class Open, class Keep>
auto openedByRule(std::int64_t size, std::optional<std::int64_t> fileSize, const std::optional<std::string>& recoveryCode,
                  Open open, Keep asFetched) -> decltype(asFetched()) {
  // Example: with an announced size of 1000, a body of 1000 + sealOverhead bytes must open, one of
  // 1000 bytes is kept without trying the code, and one of 900 bytes is tried with the code and
  // kept if that fails. Without an announced size, the last rule applies.
  const auto sealOverhead = static_cast<std::int64_t>(AttachmentTransfer::sealOverhead);
  if (fileSize && size == *fileSize + sealOverhead) {
    // The size says the object is sealed, so a missing code is an error here; keeping the bytes
    // would hand the user ciphertext as their file.
    if (!recoveryCode) throw AttachmentTransferError(AttachmentTransferError::Case::noRecoveryCode, "sealed object");
    try {
      return open(*recoveryCode);
    } catch (const AttachmentTransferError&) {
      // The module's own errors, such as a failed write, keep their case; only what the key or
      // cipher throws is reported as a decryption failure.
      throw;
    } catch (const std::exception& error) {
      throw AttachmentTransferError(AttachmentTransferError::Case::decryptionFailed, error.what());
    }
  }
  if (fileSize && size == *fileSize) return asFetched();
  if (recoveryCode) {
    try {
      return open(*recoveryCode);
    } catch (const AttachmentTransferError&) {
      // A disk failure says nothing about whether the bytes are sealed, so it must not fall
      // through to keeping them as fetched.
      throw;
    } catch (const std::exception&) {
      // Not sealed with this code: kept as fetched.
    }
  }
  // Reached with no code, or when the code did not open the bytes, and only if their size matched
  // neither announced form.
  return asFetched();
}

// Opens the sealed file `sealed` (nonce, ciphertext, tag) into the new file `plain` a piece at a
// time. Throws what the cipher throws when the tag does not verify; `plain` is gone then.
void openSealedFile(const fs::path& sealed, std::int64_t size, const std::string& recoveryCode, const fs::path& plain) {
  using Platform::AesGcm;
  // A file this short cannot hold both nonce and tag. Refusing it here also keeps the unsigned
  // subtraction for `left` from wrapping round.
  if (size < static_cast<std::int64_t>(AttachmentTransfer::sealOverhead)) {
    throw ZelCore::CryptoError(ZelCore::CryptoError::Code::invalidDecryption);
  }
  auto in = openForReading(sealed);
  AesGcm::Nonce nonce{};
  AesGcm::Tag tag{};
  if (readPiece(in, nonce) != nonce.size()) writeFailed("cannot read the fetched file");
  // The tag sits at the very end but is read first, so that the loop below can run straight
  // through the ciphertext and stop before it.
  in.seekg(size - static_cast<std::int64_t>(tag.size()));
  if (readPiece(in, tag) != tag.size()) writeFailed("cannot read the fetched file");
  // Resets the stream state before going back to the first ciphertext byte, right after the nonce.
  in.clear();
  in.seekg(static_cast<std::streamoff>(nonce.size()));
  Platform::AesGcmOpener opener(ZelCore::CryptoUtils::symmetricKey(recoveryCode), nonce);
  std::vector<std::uint8_t> cipher(pieceBytes);
  std::vector<std::uint8_t> opened(pieceBytes);
  // The ciphertext length alone. The read in the loop is capped by it, so tag bytes are never fed
  // to the cipher. It may be 0, and then only the tag is checked.
  auto left = static_cast<std::size_t>(size) - nonce.size() - tag.size();
  if (!createExclusively(plain, 0600, [&](int fd) {
        while (left > 0) {
          const std::size_t n = readPiece(in, std::span(cipher).first(std::min(left, cipher.size())));
          // Guards against a file that is shorter than `size` says, which would otherwise loop
          // without end.
          if (n == 0) writeFailed("the fetched file ended early");
          opener.update(std::span(cipher).first(n), std::span(opened).first(n));
          writeAll(fd, std::span(opened).first(n));
          left -= n;
        }
        // Plaintext is already on disk when the tag is checked. A mismatch throws from inside the
        // callback, so createExclusively deletes the file, and no caller gets its path before this
        // has passed.
        opener.finish(tag);
      })) {
    writeFailed("the opened file's name is taken");
  }
}

// The owner-only mode is applied to an existing folder too. It covers just the last folder of the
// path, so parents created on the way keep the default mode, which is why preview() calls this
// once per level.
void makePrivateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw AttachmentTransferError(AttachmentTransferError::Case::writeFailed, error.message());
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
}

// Removes a file or folder when it goes out of scope, whatever happened.
struct RemovedAtEnd {
  // An empty path removes nothing. An object must not be copied, since each copy would delete the
  // path at its own end.
  fs::path path;
  ~RemovedAtEnd() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};
}  // namespace

// `detail` is the technical reason returned by what(); the text meant for the user comes from
// userDescription().
AttachmentTransferError::AttachmentTransferError(Case c, std::string detail)
    : std::runtime_error(std::move(detail)), case_(c) {}

// Only the two recovery code cases have a wording of their own; for the others nullopt leaves the
// choice of message to the caller.
std::optional<std::string> AttachmentTransferError::userDescription() const {
  switch (case_) {
    case Case::noRecoveryCode: return "No recovery code on this computer";
    case Case::decryptionFailed: return "Could not decrypt with your recovery code";
    default: return std::nullopt;
  }
}

AttachmentTransfer::AttachmentTransfer(Options options)
    : options_(std::move(options)), http_(std::make_unique<Platform::HttpClient>()) {}

// Defined here because destroying a unique_ptr needs the complete HttpClient type, which this file
// includes.
AttachmentTransfer::~AttachmentTransfer() = default;

AttachmentTransferKey::Value AttachmentTransferKey::liveValue() {
  // Created on first use, which C++ makes thread-safe, and then shared by all users of the live
  // value along with its HTTP client.
  static const auto instance = std::make_shared<AttachmentTransfer>();
  return instance;
}

// Gives a name that is one path component of at most 255 bytes. When nothing usable is left, the
// attachment's id is cleaned the same way; that inner call passes an empty id, so the recursion
// stops after one step at "attachment".
std::string AttachmentTransfer::safeFileName(std::string_view name, std::string_view attachmentID) {
  std::string out = cleaned(name);
  if (out.empty() || out == "." || out == "..") {
    if (!attachmentID.empty()) return safeFileName(attachmentID, {});
    return "attachment";
  }
  if (out.size() > maxNameBytes) {
    const auto dot = out.rfind('.');
    // The extension is kept if it has at most 32 bytes with its dot and is not the whole name. A
    // 300-byte name ending in ".pdf" keeps up to 251 bytes of its stem plus those 4, so 255 in
    // total. A longer ending is treated as ordinary text and cut.
    const std::string extension = (dot != std::string::npos && dot > 0 && out.size() - dot <= 32) ? out.substr(dot) : "";
    out = cutUTF8(out, maxNameBytes - extension.size()) + extension;
  }
  return out;
}

// An announced file name wins even if it is empty; safeFileName then falls back to the id, not to
// the address.
std::string AttachmentTransfer::fileNameOf(const ZelCore::Attachment& attachment) {
  const std::string raw = attachment.fileName ? *attachment.fileName : lastPathComponent(attachment.url);
  return safeFileName(raw, attachment.id);
}

bool AttachmentTransfer::isWebAddress(std::string_view url) {
  const std::string text = lower(url);
  return text.starts_with("http://") || text.starts_with("https://");
}

// Counter 0 is the name itself; after that "photo.png" gives "photo 1.png", "photo 2.png" and so
// on. It only builds the path and does not look at the disk, since the exclusive create decides
// whether the name is free.
fs::path AttachmentTransfer::freeName(const fs::path& folder, const std::string& name, int counter) {
  if (counter == 0) return folder / name;
  const std::string number = " " + std::to_string(counter);
  std::string extension = fs::path(name).extension().string();
  // An extension that leaves no room for the number becomes part of the base.
  if (extension.size() + number.size() > maxNameBytes) extension.clear();
  // For a 255-byte name ending in ".pdf" and counter 12, the number takes 3 bytes and the
  // extension 4, so the base is cut to at most 248 and the total stays within 255.
  const std::string base = name.substr(0, name.size() - extension.size());
  // A name already cut to the limit gives up as much of its base as the number needs.
  return folder / (cutUTF8(base, maxNameBytes - number.size() - extension.size()) + number + extension);
}

std::vector<std::uint8_t> AttachmentTransfer::opened(std::vector<std::uint8_t> body, std::optional<std::int64_t> fileSize,
                                                     const std::optional<std::string>& recoveryCode) {
  const auto size = static_cast<std::int64_t>(body.size());
  // The body is moved out only in the second callback, which runs after any attempt to open it, so
  // a failed attempt still has the fetched bytes to return.
  return openedByRule(
      size, fileSize, recoveryCode, [&](const std::string& code) { return ZelCore::CryptoUtils::decryptData(body, code); },
      [&] { return std::move(body); });
}

// Returns either `fetched` itself or a new file in `work`. The caller has to compare the two to
// know whether there is a second file to delete.
fs::path AttachmentTransfer::openedFile(const fs::path& fetched, std::optional<std::int64_t> fileSize,
                                        const std::optional<std::string>& recoveryCode, const fs::path& work) {
  std::error_code error;
  const auto size = static_cast<std::int64_t>(fs::file_size(fetched, error));
  if (error) writeFailed(error.message());
  const fs::path opened = work / (Platform::UUID().uuidString() + ".open");
  return openedByRule(
      size, fileSize, recoveryCode,
      [&](const std::string& code) {
        openSealedFile(fetched, size, code, opened);
        return opened;
      },
      [&] { return fetched; });
}

// An empty option means the system's download folder, and the home folder if the system names
// none. The folder is created when missing.
fs::path AttachmentTransfer::downloads() const {
  fs::path folder = options_.downloadsFolder;
  if (folder.empty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
  }
  if (folder.empty()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw AttachmentTransferError(AttachmentTransferError::Case::writeFailed, error.message());
  return folder;
}

fs::path AttachmentTransfer::cache() const {
  return options_.cacheFolder.empty() ? Platform::AppPaths::cacheDirectory() : options_.cacheFolder;
}

fs::path AttachmentTransfer::previewRoot() const { return cache() / AttachmentLocalCopies::previewsFolder; }

// A function given in the options takes precedence over the signed-in account's client. An empty
// result is not an error here; openedByRule decides whether the code was needed.
Platform::Async<std::optional<std::string>> AttachmentTransfer::code() const {
  if (options_.recoveryCode) co_return co_await options_.recoveryCode();
  const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
  co_return co_await auth->recoveryCode();
}

// Runs before any request or file is made. A link needs only an http or https address, while
// images and files must also point into the app's cloud storage.
void AttachmentTransfer::checkAddress(const ZelCore::Attachment& attachment) const {
  if (!isWebAddress(attachment.url)) {
    throw AttachmentTransferError(AttachmentTransferError::Case::unsupportedAddress, "not an http or https address");
  }
  if (attachment.kind == ZelCore::AttachmentKind::link) return;
  bool stored = false;
  if (options_.isDownloadAddress) {
    stored = options_.isDownloadAddress(attachment.url);
  } else {
    const auto platform = Platform::Dependency<CloudPlatformKey>{}();
    // Without a configured platform or storage this stays false, so the address is refused.
    stored = platform && platform->storage && platform->storage->isDownloadURL(attachment.url);
  }
  if (!stored) {
    throw AttachmentTransferError(AttachmentTransferError::Case::unsupportedAddress,
                                  "not a download address of the cloud file storage");
  }
}

// The attachment is taken by value because the coroutine suspends during the fetch, when a
// caller's reference might no longer be valid.
Platform::Async<fs::path> AttachmentTransfer::download(ZelCore::Attachment attachment,
                                                       std::function<void(std::int64_t, std::optional<std::int64_t>)> progress) {
  checkAddress(attachment);
  const fs::path work = cache() / AttachmentLocalCopies::downloadsFolder;
  makePrivateFolder(work);
  // Set up before the fetch, so a partly written file also disappears on failure or cancellation.
  // The random name keeps simultaneous downloads apart in the shared folder.
  const RemovedAtEnd temporary{work / (Platform::UUID().uuidString() + ".part")};
  Platform::HttpRequest request = Platform::HttpRequest::get(attachment.url);
  if (progress) {
    request.onProgress = [progress](const Platform::HttpProgress& p) { progress(p.bytesReceived, p.expectedBytesReceived); };
  }
  try {
    co_await http_->download(std::move(request), temporary.path);
  } catch (const Platform::CancellationError&) {
    // Cancellation keeps its own type, so callers can tell it from a failed fetch.
    throw;
  } catch (const std::exception& error) {
    throw AttachmentTransferError(AttachmentTransferError::Case::fetchFailed, error.what());
  }
  const auto recovery = co_await code();
  const fs::path source = openedFile(temporary.path, attachment.fileSize, recovery, work);
  // If the bytes were kept as fetched, `source` is the temporary file that is already due for
  // removal, so this guard gets an empty path and does nothing.
  const RemovedAtEnd openedCopy{source == temporary.path ? fs::path() : source};
  const fs::path folder = downloads();
  const std::string name = fileNameOf(attachment);
  for (int counter = 0; counter < maxFreeNameTries; ++counter) {
    const fs::path candidate = freeName(folder, name, counter);
    // The bytes reach the download folder only after they have been opened, and a taken name just
    // moves on to the next counter.
    if (copyExclusively(candidate, source, 0644)) co_return candidate;
  }
  throw AttachmentTransferError(AttachmentTransferError::Case::writeFailed, "no free name");
}

// Leaves its file in the cache for the caller to show; unlike the temporary files of download(),
// it is not removed when this returns.
Platform::Async<fs::path> AttachmentTransfer::preview(ZelCore::Attachment attachment) {
  checkAddress(attachment);
  Platform::HttpResponse response;
  auto request = Platform::HttpRequest::get(attachment.url);
  // The sealed form of the largest preview; a longer reply is never held (nor expanded) whole.
  request.maxBodyBytes = previewLimit + static_cast<std::int64_t>(sealOverhead);
  try {
    response = co_await http_->send(std::move(request));
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const Platform::HttpError& error) {
    // Exceeding the body limit gets its own case, so the caller can tell a file too big to preview
    // from a failed connection.
    const bool tooLarge = error.kind() == Platform::HttpError::Kind::tooLarge;
    throw AttachmentTransferError(tooLarge ? AttachmentTransferError::Case::tooLarge : AttachmentTransferError::Case::fetchFailed,
                                  error.what());
  } catch (const std::exception& error) {
    throw AttachmentTransferError(AttachmentTransferError::Case::fetchFailed, error.what());
  }
  if (!response.isSuccess()) {
    throw AttachmentTransferError(AttachmentTransferError::Case::fetchFailed, "status " + std::to_string(response.status));
  }
  const auto recovery = co_await code();
  const auto bytes = opened(std::vector<std::uint8_t>(response.body.begin(), response.body.end()), attachment.fileSize, recovery);
  // A fresh folder for each preview lets the file keep its plain name without clashing with an
  // earlier preview of the same name.
  const fs::path folder = previewRoot() / Platform::UUID().uuidString();
  makePrivateFolder(previewRoot());
  makePrivateFolder(folder);
  const fs::path file = folder / fileNameOf(attachment);
  // Decrypted contents are readable by the owner only, unlike the 0644 of a finished download.
  if (!createExclusively(file, bytes, 0600)) {
    throw AttachmentTransferError(AttachmentTransferError::Case::writeFailed, "preview name taken");
  }
  co_return file;
}

}  // namespace Vorna
