#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <asio/any_io_executor.hpp>

namespace Platform {

// inotify on the calendars root and on each calendar folder (links followed), read on the store's
// executor. Reports that something changed (or, on overflow, that events were lost); the store
// debounces and rescans by file signature, so the watcher needs no knowledge of the index.
class CalendarFolderWatcher {
 public:
  // `onChange(overflow)` runs on the executor.
  CalendarFolderWatcher(asio::any_io_executor executor, std::function<void(bool overflow)> onChange);
  ~CalendarFolderWatcher();
  CalendarFolderWatcher(const CalendarFolderWatcher&) = delete;
  CalendarFolderWatcher& operator=(const CalendarFolderWatcher&) = delete;

  // False when inotify is not available (the store then polls).
  bool start();
  bool isActive() const;
  // Adds a watch (again: harmless); false when the kernel refused it (watch limit, file system).
  bool watch(const std::filesystem::path& folder, bool isRoot);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Platform
