/*
 * Turns the shared event list and the clock into at most one card on screen. Starting, a settled
 * change of the list, the wake timer and a dismissal each lead to an evaluation. It asks the
 * schedule for a candidate and a next wake date, brings the presenter in line with the first and
 * sets the timer for the second. Nothing is evaluated before start, and stop leaves the object
 * ready for another start.
 */
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayManager.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/Sources/Data/GoogleAccountManager/OpenLink.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayPresenter.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlaySchedule.hpp"
#include "app/Sources/Utils/ShowMainWindowKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Sound/Sound.hpp"
#include "platform/UI/Delay.hpp"

namespace Vorna {

MeetingOverlayManager& MeetingOverlayManager::shared() {
  static MeetingOverlayManager manager;
  return manager;
}

MeetingOverlayManager::MeetingOverlayManager() = default;

MeetingOverlayManager::~MeetingOverlayManager() {
  debounce_.cancel();
  wakeTask_.cancel();
}

void MeetingOverlayManager::start() {
  if (monitoring_) return;
  monitoring_ = true;
  const auto dependencies = Platform::DependencyValues::current();
  presenter_ = dependencies.get<MeetingOverlayPresenterKey>();
  sound_ = dependencies.get<Platform::SoundKey>();
  activate_ = dependencies.get<ShowMainWindowKey>();
  clock_ = dependencies.get<Platform::ContinuousClockKey>();
  date_ = dependencies.get<Platform::DateKey>();
  presenter_->onDismiss = [this](const std::string& id) { handleDismiss(id); };
  presenter_->onTapEvent = [this](const std::string& id) { handleTap(id); };
  presenter_->onJoin = [this](const ZelCore::Event& event) { join(event); };
  // Equal collections signal no one; a burst of changes settles for 250 ms before one refresh.
  eventsSubscription_ = Platform::Shared(SharedKeys::allEvents).observe([this](const auto&) {
    // Each change restarts the wait: changes at 0, 100 and 200 ms give one refresh at 450 ms.
    debounce_.cancel();
    debounce_ = Platform::UI::after(
        std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(eventsDebounceSeconds)), *this,
        [this] { refresh(); }, clock_);
  });
  refresh();
}

void MeetingOverlayManager::stop() {
  monitoring_ = false;
  eventsSubscription_.cancel();
  debounce_.cancel();
  cancelWake();
  if (presenter_) {
    presenter_->hide();
    // The callbacks capture this and the presenter is shared, so they are cleared before it is let
    // go.
    presenter_->onDismiss = nullptr;
    presenter_->onTapEvent = nullptr;
    presenter_->onJoin = nullptr;
  }
  displayedEventID_.reset();
  presenter_.reset();
  sound_ = nullptr;
  activate_ = nullptr;
  clock_.reset();
  date_.reset();
}

// Before start and after stop there is no injected date source, so the system clock answers.
Platform::Date MeetingOverlayManager::now() const { return date_ ? (*date_)() : Platform::Date::now(); }

void MeetingOverlayManager::refresh() {
  if (!monitoring_ || !presenter_) return;
  events_ = Platform::Shared(SharedKeys::allEvents).value().elements();
  evaluate();
}

void MeetingOverlayManager::evaluate() {
  const auto evaluation = MeetingOverlaySchedule::evaluate(events_, dismissedEventIDs_, now());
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
  // The same meeting again only refreshes its card, or brings it back if it went down, without a
  // second sound.
  if (candidate->id == displayedEventID_) {
    presenter_->update(*candidate);
    if (!presenter_->isVisible()) presenter_->show(*candidate);
    return;
  }
  displayedEventID_ = candidate->id;
  presenter_->show(*candidate);
  if (sound_) sound_->play(newMeetingSound);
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
  // Rounded up to the next millisecond: a wake a fraction early would find the same answer and
  // the same wake date, and nothing would wake the card again.
  const double milliseconds = std::max(0.0, std::ceil(date->timeIntervalSince(now()) * 1000));
  // A date 1.2004 s away waits 1201 ms; one already past waits 0 ms.
  wakeTask_ = Platform::UI::after(
      std::chrono::milliseconds(static_cast<long long>(milliseconds)), *this,
      [this] {
        // Cleared before the refresh: if the schedule named the same date again, scheduleWake
        // would otherwise take this finished wake for a running one and set no timer.
        nextWakeDate_.reset();
        refresh();
      },
      clock_);
}

void MeetingOverlayManager::handleDismiss(const std::string& eventID) {
  if (!presenter_) return;
  // Erasing from events_ is not enough, because the next refresh replaces that copy with the full
  // shared list; the set is what lasts.
  dismissedEventIDs_.insert(eventID);
  std::erase_if(events_, [&](const ZelCore::Event& e) { return e.id == eventID; });
  if (presenter_ && presenter_->isVisible() && displayedEventID_ == eventID) presenter_->hide();
  // Cleared so that evaluate treats the next candidate as new and shows it with the sound.
  displayedEventID_.reset();
  evaluate();
}

// Leaves this event as the whole selection, so that no task or project stays selected beside it.
// The card is not taken down.
void MeetingOverlayManager::handleTap(const std::string& eventID) {
  if (activate_) activate_();
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
  Platform::Shared(SharedKeys::selectedProject).set(std::nullopt);
  Platform::Shared(SharedKeys::selectedEvents).set({eventID});
}

void MeetingOverlayManager::join(const ZelCore::Event& event) const {
  if (!event.url) return;
  openLinkOrSayWhy(*event.url);
}

}  // namespace Vorna
