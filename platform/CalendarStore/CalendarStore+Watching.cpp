// The change signal and the watching of the folders for changes by other programs.

#include "platform/CalendarStore/CalendarStoreImpl.hpp"

namespace Platform {

// Counts the change at once but delivers the signal later on the main actor's executor, so
// observers do not run inside the caller. The posted lambda captures nothing and stays valid if
// the store is gone by then.
void CalendarStore::Impl::postChanged() {
  ++changeCount_;
  asio::post(MainActor::executor(),
             [] { NotificationCenter::defaultCenter().post(std::string(CalendarStore::changedSignalName)); });
}

void CalendarStore::Impl::startWatching() {
  if (!options_.watch || watcher_) {
    return;
  }
  // The watcher is owned by this object, so a strong pointer in its callback would form a cycle
  // and keep both alive.
  std::weak_ptr<Impl> weak = weak_from_this();
  watcher_ = std::make_unique<CalendarFolderWatcher>(strand_, [weak](bool overflow) {
    if (const auto self = weak.lock()) {
      self->folderEvent(overflow);
    }
  });
  if (!watcher_->start()) {
    logger_.notice("Calendar folders are not watched; checking every 30 seconds");
    schedulePoll();
    return;
  }
  watchFolders();
}

void CalendarStore::Impl::watchFolders() {
  if (!watcher_ || !watcher_->isActive()) {
    return;
  }
  std::error_code error;
  // A failed watch only adds polling; folders that could be watched stay watched.
  if (fs::is_directory(options_.root, error) && !watcher_->watch(options_.root, true)) {
    pollFallback();
  }
  for (const Folder& folder : folders_) {
    if (!watcher_->watch(folder.path, false)) {
      pollFallback();
    }
  }
}

void CalendarStore::Impl::pollFallback() {
  // Several folders may fail in one pass; the flag keeps them from starting more than one poll
  // loop.
  if (!polling_) {
    logger_.notice("A calendar folder could not be watched; checking every 30 seconds");
    schedulePoll();
  }
}

void CalendarStore::Impl::schedulePoll() {
  polling_ = true;
  pollTimer_.expires_after(pollInterval);
  std::weak_ptr<Impl> weak = weak_from_this();
  pollTimer_.async_wait([weak](const std::error_code& error) {
    const auto self = weak.lock();
    if (!self || error) {
      return;
    }
    // The timer is armed again only after the check, so checks cannot overlap.
    self->checkForChanges();
    self->schedulePoll();
  });
}

void CalendarStore::Impl::folderEvent(bool overflow) {
  overflow_ = overflow_ || overflow;
  const auto now = std::chrono::steady_clock::now();
  if (!debouncing_) {
    debouncing_ = true;
    firstEvent_ = now;
  }
  // Restart the quiet period, but never wait more than the cap under a steady stream.
  const auto deadline = std::min(now + options_.debounce, firstEvent_ + debounceCap);
  // Moving the expiry cancels the pending wait, whose handler returns on the error, so one check
  // answers a burst. With a debounce of 1 s and a cap of 5 s, an event 4.5 s after the first gives
  // 5 s, not 5.5 s.
  debounceTimer_.expires_at(deadline);
  std::weak_ptr<Impl> weak = weak_from_this();
  debounceTimer_.async_wait([weak](const std::error_code& error) {
    const auto self = weak.lock();
    if (!self || error) {
      return;
    }
    self->debouncing_ = false;
    // One overflow in a burst is enough to force the full rescan.
    if (std::exchange(self->overflow_, false)) {
      self->handleOverflow();
    } else {
      self->checkForChanges();
    }
  });
}

// The first call only loads and returns false, since there is no earlier state to compare with.
bool CalendarStore::Impl::checkForChanges() {
  if (!loaded_) {
    prepare();
    return false;
  }
  refreshZone();
  const bool changed = scan(false);
  if (changed) {
    writeIndex();
    postChanged();
  }
  return changed;
}

void CalendarStore::Impl::handleOverflow() {
  prepare();
  for (Folder& folder : folders_) {
    folder.items.clear();
  }
  scan(true);
  postChanged();
}

}  // namespace Platform
