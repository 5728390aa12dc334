#pragma once

// Stands between the planner and its week (or day) grid: the controller's delegate, which turns
// each change of the visible days into the shared display range, the month title and a month fetch,
// and the owner of the controller's edit callbacks, which carry each edit of an event to the
// calendar manager as field changes and report a failure. One per planner page; it attaches to
// every controller its host makes.
//
//   coordinator.attach(controller);        // on creation and on every update of the host
//   coordinator.currentMonthYear.changed   // "September 2025"
//   coordinator.setPlannerVisible(true);   // the host came on screen: the periodic refresh runs

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewControllerDelegate.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

class WeekCoordinator : public QObject,
                              public WeekViewControllerDelegate,
                              public std::enable_shared_from_this<WeekCoordinator> {
  Q_OBJECT
 public:
  // The calendar manager's calls the coordinator makes; tests put fakes in their place.
  struct Manager {
    std::function<Platform::Async<bool>(ZelCore::Event, std::vector<CalendarEventField>)> updateEvent;
    std::function<Platform::Async<void>(ZelCore::Event)> saveDraftEvent;
    std::function<Platform::Async<void>(Platform::Date, Platform::Date)> createEvent;
    std::function<Platform::Async<void>(ZelCore::Event)> deleteSingleEvent;
    std::function<void(CalendarFetchRange, GoogleCalendarRequestPriority)> fetchEvents;
    // How many requests wait in the Google request queue, all priorities together.
    std::function<Platform::Async<int>()> pendingGoogleRequests;
    static Manager live();
  };
  enum class Layout { week, day };

  static constexpr std::string_view errorUpdatingEvent = "Error updating event";
  static constexpr std::string_view errorUpdatingEventDate = "Error updating event date.";

  explicit WeekCoordinator(Layout layout = Layout::week, Manager manager = Manager::live());
  ~WeekCoordinator() override;

  // Connects a controller: the coordinator becomes its delegate and installs its callbacks; for the
  // controller it already holds, nothing. The day layout opens a new controller on today.
  void attach(const std::shared_ptr<WeekViewController>& controller);
  std::shared_ptr<WeekViewController> controller() const { return controller_.lock(); }

  QString currentMonthYear() const { return currentMonthYear_; }

  // The host's lifecycle: on screen or not, the application active or not. Coming on screen and
  // becoming active count as interactions; the periodic refresh runs while both hold.
  void setPlannerVisible(bool visible);
  void setAppActive(bool active);
  void updatePeriodicFetch();
  bool isPeriodicFetchRunning() const { return periodicFetchTask_.has_value(); }
  // The last time the user moved the grid; the periodic refresh fetches at the higher priority
  // while it is recent. The planner's navigation buttons set it at each press.
  Platform::Date lastUserInteractionAt() const { return lastUserInteractionAt_; }
  void setLastUserInteractionAt(Platform::Date date) { lastUserInteractionAt_ = date; }

  void didChangeSelectedEvents(WeekViewController&, const std::vector<CalendarEvent>&) override {}
  void didChangeVisibleRange(WeekViewController& sender, const Platform::DateInterval& interval) override;

  // The edits, as the callbacks run them (event ids are `Event.id`).
  void updateTimedEventDates(const std::string& id, Platform::Date start, Platform::Date end, bool logIfMissing);
  void moveAllDayEvent(const std::string& id, std::int64_t days);
  void resizeAllDayLeft(const std::string& id, std::int64_t days);
  void resizeAllDayRight(const std::string& id, std::int64_t days);
  void convertToAllDay(const std::string& id, std::int64_t dayIndex);
  void createAllDayEvent(std::int64_t dayIndex);
  void editAllDayEvent(const std::string& id);
  void deleteAllDayEvent(const std::string& id);
  void scheduleMonthFetch(Platform::Date anchor, bool liveScroll);
  std::optional<Platform::Date> lastFetchedMonthStart() const { return lastFetchedMonthStart_; }

 signals:
  void currentMonthYearChanged(const QString& title);

 private:
  struct Edit {
    ZelCore::Event event;
    std::vector<CalendarEventField> fields;
    std::string title;
    bool timed = false;
  };
  std::optional<ZelCore::Event> findEvent(const std::string& id) const;
  void apply(Edit edit);
  // The bound moved by whole days: calendar days for local events; for a Google all-day event its
  // day anchor (12:00 UTC) of the day that many days on.
  static Platform::Async<void> periodicFetchLoop(std::weak_ptr<WeekCoordinator> weak, Platform::ClockRef clock);
  // One refresh of the displayed days; gives how long to sleep before the next.
  static Platform::Async<double> periodicFetchStep(std::shared_ptr<WeekCoordinator> self);
  Platform::Date now() const;
  std::optional<Platform::Date> shifted(const ZelCore::Event& event, Platform::Date bound, std::int64_t days) const;

  Layout layout_;
  Manager manager_;
  Platform::Logger logger_;
  std::weak_ptr<WeekViewController> controller_;
  QString currentMonthYear_;
  std::optional<Platform::Date> lastFetchedMonthStart_;
  std::optional<Platform::Date> pendingMonthStart_;
  std::int64_t fetchGeneration_ = 0;
  Platform::AnyTaskHandle fetchTask_;
  std::optional<Platform::AnyTaskHandle> periodicFetchTask_;
  bool isPlannerVisible_ = false;
  bool isAppActive_ = true;
  Platform::Date lastUserInteractionAt_;
};

}  // namespace Vorna
