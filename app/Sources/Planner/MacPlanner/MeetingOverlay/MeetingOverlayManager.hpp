#pragma once

// The pre-meeting card's driver, one per process, on the main actor: while monitoring it watches
// "allEvents" (settled for 250 ms), asks the schedule which linked meeting to announce, shows,
// refreshes or hides the card through its presenter, plays the sound for each newly shown meeting
// and sleeps until the schedule's next wake date. Dismissed meetings stay dismissed until the
// process ends. Presenter, sound, link opener, window activation and clocks are dependencies.

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/SharedSubscription.hpp"

namespace Platform {
class Sound;
}

namespace Vorna {

class MeetingOverlayPresenter;

class MeetingOverlayManager final : public QObject {
  Q_OBJECT
 public:
  static constexpr double eventsDebounceSeconds = 0.25;
  // The sound theme's sound for a newly shown meeting.
  static constexpr std::string_view newMeetingSound = "message-new-instant";

  static MeetingOverlayManager& shared();
  MeetingOverlayManager();
  ~MeetingOverlayManager() override;

  // Begins monitoring with the dependencies current now; does nothing while monitoring.
  void start();
  // Ends monitoring and takes the card down; dismissed meetings stay dismissed.
  void stop();
  bool isMonitoring() const { return monitoring_; }

  const std::optional<std::string>& displayedEventID() const { return displayedEventID_; }
  const std::optional<Platform::Date>& nextWakeDate() const { return nextWakeDate_; }
  const std::set<std::string>& dismissedEventIDs() const { return dismissedEventIDs_; }

  // The card's actions.
  void handleDismiss(const std::string& eventID);
  void handleTap(const std::string& eventID);
  // Opens the meeting's link; nothing without one.
  void join(const ZelCore::Event& event) const;

 private:
  void refresh();
  void evaluate();
  void applyCandidate(const std::optional<ZelCore::Event>& candidate);
  void scheduleWake(std::optional<Platform::Date> date);
  void cancelWake();

  // The dependencies of one monitoring run, taken at start and let go at stop: the process-wide
  // manager must not keep a run's services (and what they hold) alive past it.
  std::shared_ptr<MeetingOverlayPresenter> presenter_;
  std::shared_ptr<Platform::Sound> sound_;
  std::function<void()> activate_;
  Platform::ClockRef clock_;
  std::optional<Platform::DateGenerator> date_;
  Platform::Date now() const;
  bool monitoring_ = false;
  std::optional<std::string> displayedEventID_;
  std::set<std::string> dismissedEventIDs_;
  std::vector<ZelCore::Event> events_;
  Platform::SharedSubscription eventsSubscription_;
  Platform::AnyTaskHandle debounce_;
  std::optional<Platform::Date> nextWakeDate_;
  Platform::AnyTaskHandle wakeTask_;
};

}  // namespace Vorna
