/*
 * Writes, creates and retires calendar files so that a reader of the final name meets a whole
 * version. New text goes to a flushed temporary file beside the target and is then renamed over
 * it, which keeps the rename within one folder. Replacing and retiring compare the file's
 * signature with the one the caller last saw and report a conflict when it differs. The old
 * version reaches a history folder named by UTC day, from which old days are later deleted.
 */
#include "platform/CalendarStore/CalendarFileWriter.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>

#include <fmt/format.h>

#include "platform/Base/UUID.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"

namespace Platform {

namespace fs = std::filesystem;

namespace {

// Takes the error number as an argument, so errno values and the values of std::error_code are
// reported alike.
[[noreturn]] void failIo(std::string_view what, int error) {
  throw CalendarStoreError(CalendarStoreError::Code::io, fmt::format("{}: {}", what, std::strerror(error)));
}

[[noreturn]] void failConflict() {
  throw CalendarStoreError(CalendarStoreError::Code::conflict,
                           "The calendar file was changed by another program; the change was not saved.");
}

// A rename changes the folder and not the file, so the folder needs its own flush for the new name
// to outlast a crash. By then the change is made, so a failure here is not reported.
void syncFolder(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

void writeAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    // A write may take fewer bytes than asked: if 4096 of 10000 are taken, the next call starts at
    // 4096 with 5904 left.
    const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
    if (count < 0) {
      if (errno == EINTR) {
        // An interrupted call wrote nothing, so the same range is tried again.
        continue;
      }
      failIo("Could not write the calendar file", errno);
    }
    written += static_cast<std::size_t>(count);
  }
}

// Copies a file with its bytes flushed (history across file systems).
void copyDurably(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) {
    failIo("Could not keep the previous version", error.value());
  }
  // A flush covers the file's data whichever descriptor wrote it, so reopening for reading is
  // enough.
  const int descriptor = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

// Uses UTC and the same pattern as pruneHistory, which compares these names as text; the two must
// change together.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &utc);
  return buffer;
}

}  // namespace

CalendarFileWriter::CalendarFileWriter(fs::path historyRoot, std::function<void()> beforeReplace)
    : historyRoot_(std::move(historyRoot)), beforeReplace_(std::move(beforeReplace)) {}

bool CalendarFileWriter::isTemporaryName(std::string_view name) {
  // Must match the names writeTemporary builds, or leftovers would no longer be recognised.
  return name.starts_with(".vorna-") && name.ends_with(".tmp");
}

fs::path CalendarFileWriter::writeTemporary(const fs::path& folder, const std::string& text, mode_t mode) const {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path temporary = folder / (".vorna-" + UUID().uuidString() + ".tmp");
    // With O_EXCL an existing file of that name is not opened but reported as EEXIST, and the loop
    // goes on with a fresh UUID, eight times at most.
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0) {
      if (errno == EEXIST) {
        continue;
      }
      failIo("Could not write the calendar file", errno);
    }
    try {
      writeAll(descriptor, text);
      // The bytes are flushed before any rename; otherwise a crash could leave the final name on a
      // file whose contents had not reached the disk.
      if (::fsync(descriptor) != 0) {
        failIo("Could not write the calendar file", errno);
      }
    } catch (...) {
      ::close(descriptor);
      ::unlink(temporary.c_str());
      throw;
    }
    ::close(descriptor);
    ::fchmodat(AT_FDCWD, temporary.c_str(), mode, 0);  // the umask must not narrow the old mode
    return temporary;
  }
  failIo("Could not write the calendar file", EEXIST);
}

// The path is root, day, calendar, then the stem with the time in nanoseconds: "a.ics" of "work"
// becomes "yyyy-mm-dd/work/a.<ns>.ics". The nanoseconds keep several versions from one day apart.
fs::path CalendarFileWriter::historyPathFor(const fs::path& file, std::string_view calendar) const {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return historyRoot_ / today() / std::string(calendar) /
         fmt::format("{}.{}.ics", file.stem().string(), ns);
}

void CalendarFileWriter::keepInHistory(const fs::path& file, std::string_view calendar) const {
  const fs::path target = historyPathFor(file, calendar);
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) {
    failIo("Could not create the calendar history folder", error.value());
  }
  // A hard link keeps the old contents without copying them. The later rename points the
  // calendar's name at the new file, while the history name stays with the old one.
  if (::link(file.c_str(), target.c_str()) == 0) {
    return;
  }
  // Reached when linking fails for whatever reason, such as a history folder on another file
  // system.
  copyDurably(file, target);
}

Ical::FileSignature CalendarFileWriter::replace(const fs::path& file, std::string_view calendar, const std::string& text,
                                                const Ical::FileSignature& expected) const {
  // Checked before anything is written, so a file that is already out of date leaves no temporary
  // and no history entry.
  const auto before = Ical::signatureOf(file);
  if (!before || *before != expected) {
    failConflict();
  }
  struct stat info {};
  // The new file takes over the permission bits of the old one, since the rename puts a different
  // inode under the name.
  const mode_t mode = ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
  const fs::path temporary = writeTemporary(file.parent_path(), text, mode);
  try {
    keepInHistory(file, calendar);
    // A hard link into the history changes the file's ctime and nothing else; from here on the
    // file must stay exactly as it is now.
    const auto linked = Ical::signatureOf(file);
    // The change time is left out of this comparison because linking has just altered it. The
    // signature taken here, with its new change time, is what the last check compares with.
    if (!linked || linked->device != expected.device || linked->inode != expected.inode ||
        linked->size != expected.size || linked->modifiedNs != expected.modifiedNs) {
      failConflict();
    }
    // Runs between the new baseline and the last check, so a change made to the file during the
    // call is still noticed.
    if (beforeReplace_) {
      beforeReplace_();
    }
    const auto now = Ical::signatureOf(file);
    if (!now || *now != *linked) {
      failConflict();
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
      failIo("Could not replace the calendar file", errno);
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    // Only the temporary is taken back; a version already kept in the history stays there.
    throw;
  }
  syncFolder(file.parent_path());
  // The new file has its own inode and times, so the caller needs this signature as `expected` for
  // its next change.
  const auto after = Ical::signatureOf(file);
  if (!after) {
    failIo("Could not read the written calendar file", ENOENT);
  }
  return *after;
}

std::optional<Ical::FileSignature> CalendarFileWriter::create(const fs::path& file, const std::string& text) const {
  const fs::path temporary = writeTemporary(file.parent_path(), text, 0644);
  try {
    if (beforeReplace_) {
      beforeReplace_();
    }
    // The kernel tests for the name and renames in one step, so a file that appears at the last
    // moment is not overwritten.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
      // Saved at once, because later calls may change errno.
      const int error = errno;
      if (error == EEXIST) {
        ::unlink(temporary.c_str());
        return std::nullopt;
      }
      failIo("Could not create the calendar file", error);
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  syncFolder(file.parent_path());
  return Ical::signatureOf(file);
}

// Checks the signature, then moves the file itself, so the history gets the very inode that was in
// the calendar. No temporary is needed, as no text is written.
void CalendarFileWriter::retire(const fs::path& file, std::string_view calendar, const Ical::FileSignature& expected) const {
  const auto before = Ical::signatureOf(file);
  if (!before || *before != expected) {
    failConflict();
  }
  const fs::path target = historyPathFor(file, calendar);
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) {
    failIo("Could not create the calendar history folder", error.value());
  }
  if (::rename(file.c_str(), target.c_str()) != 0) {
    // EXDEV means the history lies on another file system, where a rename cannot reach; other
    // errors end the attempt with the file still in place.
    if (errno != EXDEV) {
      failIo("Could not remove the calendar file", errno);
    }
    copyDurably(file, target);
    // The original goes only after the copy succeeded, so a failed copy does not cost the event.
    if (::unlink(file.c_str()) != 0) {
      failIo("Could not remove the calendar file", errno);
    }
  }
  syncFolder(file.parent_path());
}

void CalendarFileWriter::pruneHistory() const {
  std::error_code error;
  if (!fs::is_directory(historyRoot_, error)) {
    return;
  }
  // 30 times 86400 is 2592000 seconds. The cutoff becomes a day name, and only names sorting
  // before it are removed, so the cutoff day itself is kept.
  const std::time_t cutoff = std::time(nullptr) - 30 * 86400;
  std::tm utc{};
  gmtime_r(&cutoff, &utc);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &utc);
  const std::string oldest = buffer;
  // With an error code passed in, a folder that cannot be listed gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(historyRoot_, error)) {
    const std::string name = entry.path().filename().string();
    // Only the store's own day folders ("yyyy-mm-dd") are pruned; they sort as text.
    if (name.size() == 10 && name[4] == '-' && name[7] == '-' && name < oldest) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

void CalendarFileWriter::removeStaleTemporaries(const fs::path& folder) {
  // The hour's grace spares the temporary of a write that is still under way.
  const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // Listed by name alone: a folder of thousands of events holds few temporaries, and only those
  // are looked at further.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
  // A folder that cannot be opened gives a null handle, and the loop is skipped.
  while (listing) {
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      break;
    }
    if (!isTemporaryName(entry->d_name)) {
      continue;
    }
    const fs::path path = folder / entry->d_name;
    std::error_code ignored;
    if (fs::is_regular_file(path, ignored) && fs::last_write_time(path, ignored) < limit) {
      fs::remove(path, ignored);
    }
  }
}

}  // namespace Platform
