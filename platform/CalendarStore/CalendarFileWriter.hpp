#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/CalendarStore/IcalSupport.hpp"

namespace Platform {

// The store's file protocol: every write goes to ".vorna-<random>.tmp" in the target folder, is
// flushed, and is renamed into place only if the file still is the version the change was made
// from; the version it replaces is kept in the history folder first. Failures throw
// CalendarStoreError (conflict or io) and leave the old file as it was.
class CalendarFileWriter {
 public:
  CalendarFileWriter(std::filesystem::path historyRoot, std::function<void()> beforeReplace);

  // Replaces `file` (which must still have `expected`) by `text`; returns the new signature.
  Ical::FileSignature replace(const std::filesystem::path& file, std::string_view calendar, const std::string& text,
                              const Ical::FileSignature& expected) const;
  // Creates a new file without replacing anything; false when the name is taken.
  std::optional<Ical::FileSignature> create(const std::filesystem::path& file, const std::string& text) const;
  // Moves `file` (which must still have `expected`) into the history folder.
  void retire(const std::filesystem::path& file, std::string_view calendar, const Ical::FileSignature& expected) const;

  // Removes history days older than 30 days.
  void pruneHistory() const;
  // Removes the store's own temporary files older than an hour (a write interrupted by a crash).
  static void removeStaleTemporaries(const std::filesystem::path& folder);
  static bool isTemporaryName(std::string_view name);

  std::filesystem::path historyPathFor(const std::filesystem::path& file, std::string_view calendar) const;

 private:
  std::filesystem::path writeTemporary(const std::filesystem::path& folder, const std::string& text, mode_t mode) const;
  void keepInHistory(const std::filesystem::path& file, std::string_view calendar) const;

  std::filesystem::path historyRoot_;
  std::function<void()> beforeReplace_;
};

}  // namespace Platform
