#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayManager.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayPresenter.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlaySchedule.hpp"
#include "app/Sources/Utils/OpenURLKey.hpp"
#include "app/Sources/Utils/ShowMainWindowKey.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Delay.hpp"

namespace Vorna {

MeetingOverlayManager& MeetingOverlayManager::shared() {
  static MeetingOverlayManager manager;
  return manager;
}

MeetingOverlayManager::MeetingOverlayManager() : dependencies_(Platform::DependencyValues::current()) {}

MeetingOverlayManager::~MeetingOverlayManager() {
  debounce_.cancel();
  wakeTask_.cancel();
}

void MeetingOverlayManager::start() {
  if (monitoring_) return;
  monitoring_ = true;
  dependencies_ = Platform::DependencyValues::current();
  if (!presenter_) presenter_ = dependencies_.get<MeetingOverlayPresenterKey>();
  presenter_->onDismiss = [this](const std::string& id) { handleDismiss(id); };
  presenter_->onTapEvent = [this](const std::string& id) { handleTap(id); };
  // Equal collections signal no one; a burst of changes settles for 250 ms before one refresh.
  eventsSubscription_ = Platform::Shared(SharedKeys::allEvents).observe([this](const auto&) {
    debounce_.cancel();
    debounce_ = Platform::UI::after(
        std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(eventsDebounceSeconds)), *this,
        [this] { refresh(); }, dependencies_.get<Platform::ContinuousClockKey>());
  });
  refresh();
}

void MeetingOverlayManager::stop() {
  monitoring_ = false;
  eventsSubscription_.cancel();
  debounce_.cancel();
  cancelWake();
  if (presenter_) presenter_->hide();
  displayedEventID_.reset();
}

void MeetingOverlayManager::refresh() {
  if (!monitoring_) return;
  events_ = Platform::Shared(SharedKeys::allEvents).value().elements();
  evaluate();
}

void MeetingOverlayManager::evaluate() {
  const Platform::Date now = dependencies_.get<Platform::DateKey>()();
  const auto evaluation = MeetingOverlaySchedule::evaluate(events_, dismissedEventIDs_, now);
  applyCandidate(evaluation.candidate);
  scheduleWake(evaluation.nextWakeDate);
}

void MeetingOverlayManager::applyCandidate(const std::optional<ZelCore::Event>& candidate) {
  if (!candidate) {
    if (displayedEventID_) {
      presenter_->hide();
      displayedEventID_.reset();
    }
    return;
  }
  if (candidate->id == displayedEventID_) {
    presenter_->update(*candidate);
    if (!presenter_->isVisible()) presenter_->show(*candidate);
    return;
  }
  displayedEventID_ = candidate->id;
  presenter_->show(*candidate);
  if (const auto sound = dependencies_.get<MeetingOverlaySoundKey>()) sound();
}

void MeetingOverlayManager::cancelWake() {
  wakeTask_.cancel();
  wakeTask_ = {};
  nextWakeDate_.reset();
}

void MeetingOverlayManager::scheduleWake(std::optional<Platform::Date> date) {
  if (date == nextWakeDate_) return;  // a running wake keeps running
  cancelWake();
  nextWakeDate_ = date;
  if (!date) return;
  const Platform::Date now = dependencies_.get<Platform::DateKey>()();
  // Rounded up to the next millisecond: a wake a fraction early would find the same answer and
  // the same wake date, and nothing would wake the card again.
  const double milliseconds = std::max(0.0, std::ceil(date->timeIntervalSince(now) * 1000));
  wakeTask_ = Platform::UI::after(
      std::chrono::milliseconds(static_cast<long long>(milliseconds)), *this,
      [this] {
        nextWakeDate_.reset();
        refresh();
      },
      dependencies_.get<Platform::ContinuousClockKey>());
}

void MeetingOverlayManager::handleDismiss(const std::string& eventID) {
  dismissedEventIDs_.insert(eventID);
  std::erase_if(events_, [&](const ZelCore::Event& e) { return e.id == eventID; });
  if (presenter_ && presenter_->isVisible() && displayedEventID_ == eventID) presenter_->hide();
  displayedEventID_.reset();
  evaluate();
}

void MeetingOverlayManager::handleTap(const std::string& eventID) {
  if (const auto activate = dependencies_.get<ShowMainWindowKey>()) activate();
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
  Platform::Shared(SharedKeys::selectedProject).set(std::nullopt);
  Platform::Shared(SharedKeys::selectedEvents).set({eventID});
}

void MeetingOverlayManager::join(const ZelCore::Event& event) const {
  if (!event.url) return;
  if (const auto open = dependencies_.get<OpenURLKey>()) open(*event.url);
}

}  // namespace Vorna
