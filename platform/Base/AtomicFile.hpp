#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

// A file that could not be read or written; the message names the path and the system's reason.
class FileError : public std::runtime_error {
 public:
  FileError(const std::filesystem::path& path, const std::string& reason);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the whole file or nothing: the bytes go to a temporary sibling, are flushed to disk, and
// the sibling is renamed over the target. Missing parent folders are created. Throws FileError.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Adds the bytes at the end of the file and flushes them to disk; a missing file is made, private
// to the user. Throws FileError.
void appendToFile(const std::filesystem::path& path, std::string_view contents);

// The file's bytes; nothing when it does not exist. Any other failure throws FileError.
std::optional<std::string> readFileIfExists(const std::filesystem::path& path);

// Moves a file that could not be used out of the way, keeping it: "name.corrupt-<unix time>[-n]".
// Returns the new path.
std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view reason = "corrupt");

}  // namespace Platform
