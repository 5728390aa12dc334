/*
 * Keeps a bounded, mutex-guarded log of widget reload requests, with both reload calls going
 * through one recording step.
 */
#include "platform/Intents/WidgetCenter.hpp"

#include "platform/Log/Logger.hpp"

namespace Platform {

void WidgetCenter::reloadTimelines(std::string_view kind) { record(kind); }

void WidgetCenter::reloadAllTimelines() { record(allKinds); }

void WidgetCenter::record(std::string_view kind) {
  {
    const std::lock_guard lock(mutex_);
    // Dropping the oldest entry before adding keeps the size within capacity: the 1025th request
    // pushes out the first.
    if (reloads_.size() == capacity) {
      reloads_.pop_front();
    }
    reloads_.emplace_back(kind);
  }
  logger_.debug("Reload widget timelines {}", pub(std::string(kind)));
}

std::vector<std::string> WidgetCenter::recordedReloads() const {
  const std::lock_guard lock(mutex_);
  return {reloads_.begin(), reloads_.end()};
}

void WidgetCenter::clearRecordedReloads() {
  const std::lock_guard lock(mutex_);
  reloads_.clear();
}

}  // namespace Platform
