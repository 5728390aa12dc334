/*
 * Writes, appends, reads and sets aside files, turning system failures into FileError. Descriptor
 * owns an open file, and writeAll does the writing for both the replacing and the appending path.
 * Replacing runs in a fixed order: write, set permissions, flush, close, rename, so the target
 * keeps its old bytes until the last step.
 */
#include "platform/Base/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace Platform {

FileError::FileError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error(path.string() + ": " + reason), path_(path) {}

namespace {

// Closes a descriptor on every path out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // A copy would close the same descriptor twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Leaves -1 behind, so a caller can close the descriptor itself and check the result without the
  // destructor closing it again.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Must run before another system call can change errno.
std::string systemReason() { return std::strerror(errno); }

// Writes every byte, going on after an interrupted write; false with errno set on a failure.
bool writeAll(int fd, std::string_view contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    // A write may take fewer bytes than asked: of 10 bytes with 6 taken, the next round starts at
    // byte 6 with 4 left.
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
  const auto parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) throw FileError(parent, error.message());

  // The sibling shares the target's folder because a rename is atomic only within one filesystem;
  // mkstemp fills in the X's in place.
  std::string temporary = (parent / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  Descriptor fd(::mkstemp(temporary.data()));
  if (fd.get() < 0) throw FileError(path, "cannot create a temporary file: " + systemReason());

  auto fail = [&](const std::string& what) {
    // The reason is taken first, since unlink may overwrite errno.
    const std::string reason = what + ": " + systemReason();
    ::unlink(temporary.c_str());
    throw FileError(path, reason);
  };

  if (!writeAll(fd.get(), contents)) fail("write failed");
  // A replaced file keeps its permissions; a new one is private to the user (mkstemp's 0600).
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) ::fchmod(fd.get(), existing.st_mode & 07777);
  // Flushing before the rename keeps a crash from leaving the new name on missing bytes.
  if (::fsync(fd.get()) != 0) fail("flush failed");
  if (::close(fd.release()) != 0) fail("close failed");
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail("rename failed");

  // Make the rename itself durable.
  Descriptor directory(::open(parent.c_str(), O_RDONLY | O_DIRECTORY));
  if (directory.get() >= 0) ::fsync(directory.get());
}

void appendToFile(const std::filesystem::path& path, std::string_view contents) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (fd.get() < 0) throw FileError(path, "cannot open: " + systemReason());
  // Unlike a replacement, a failed append can leave part of the bytes in the file.
  if (!writeAll(fd.get(), contents)) throw FileError(path, "write failed: " + systemReason());
  if (::fdatasync(fd.get()) != 0) throw FileError(path, "flush failed: " + systemReason());
  if (::close(fd.release()) != 0) throw FileError(path, "close failed: " + systemReason());
}

std::optional<std::string> readFileIfExists(const std::filesystem::path& path) {
  // A folder opens like a file and reads as nothing; it must not pass for an empty file.
  std::error_code statError;
  if (std::filesystem::is_directory(path, statError)) throw FileError(path, "is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT || !std::filesystem::exists(path)) return std::nullopt;
    throw FileError(path, "cannot open: " + systemReason());
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // An empty file sets a failure flag on buffer, not on in, so it comes back as an empty string.
  if (in.bad()) throw FileError(path, "read failed");
  return std::move(buffer).str();
}

std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view reason) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const std::string base = path.filename().string() + "." + std::string(reason) + "-" +
                           std::to_string(stamp);
  auto target = path.parent_path() / base;
  // Counts up until the name is free: notes.json.corrupt-1700000000, then the same with -1, -2 and
  // so on.
  for (int n = 1; std::filesystem::exists(target); ++n) {
    target = path.parent_path() / (base + "-" + std::to_string(n));
  }
  std::error_code error;
  std::filesystem::rename(path, target, error);
  if (error) throw FileError(path, "cannot move aside: " + error.message());
  return target;
}

}  // namespace Platform
