#pragma once

// The week and day grids' controller: it owns the grid's views (the canvas, the all-day strip in its
// host, the day header and the hour sidebar, all ports over one scroll model), turns the shared
// events, tasks and availability overlay into their records, keeps them in step while the grid
// scrolls, and turns the views' requests into writes of the shared selection keys, task-store
// writes and calls of the edit callbacks its coordinator installs.
//
//   auto controller = WeekViewController::make({.calendar = cal, .timeZone = zone, .locale = loc,
//                                                .baseDate = WeekViewController::defaultBaseDate(cal)});
//   controller->visibleDaysCount = 7;
//   layout.add(controller->view());
//
// Made and used on the main actor, owned by a shared pointer (the views hold it weakly). Its
// root widget is made on the first view(); deferred work holds the controller weakly and its
// timers and tasks are cancelled when it goes.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripViewDelegate.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarGeometryConstants.hpp"
#include "app/Sources/Planner/MacPlanner/DayRange.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasViewDelegate.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/ScrollAlignment.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekScrollMath.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekSelection.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekStoreSync.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekViewControllerDelegate.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/SharedSubscription.hpp"

namespace Platform::UI {
class LiveScrollTracker;
class ScrollModel;
}

namespace Vorna {

class AllDayStripScrollView;
class AllDayStripView;
class HourSidebarView;
class WeekCanvasView;
class WeekHeaderView;

class WeekViewController final : public QObject,
                                 public WeekCanvasViewDelegate,
                                 public AllDayStripViewDelegate,
                                 public std::enable_shared_from_this<WeekViewController> {
  Q_OBJECT
 public:
  using ScrollAlignment = Vorna::ScrollAlignment;

  static constexpr std::int64_t totalDays = 3650;
  static constexpr double sidebarWidth = 48;
  static constexpr double headerHeight = 44;
  static constexpr double minimumAllDayHeight = 20;
  static constexpr double allDayRowHeight = 24;
  static constexpr double storeSyncDelaySeconds = 0.25;
  static constexpr double sharedDataDebounceSeconds = 0.1;
  static constexpr double calendarsDebounceSeconds = 0.15;
  static constexpr double overlayDebounceSeconds = 0.05;
  static constexpr double liveScrollUpdateSeconds = 0.02;
  static constexpr double liveCanvasWaitSeconds = 0.05;
  static constexpr double unphasedBurstSeconds = 0.15;
  static constexpr double navigationSeconds = 0.5;
  static constexpr double snapSeconds = 0.2;
  static constexpr double hourStep = 60;

  struct Config {
    Platform::Calendar calendar;
    Platform::TimeZone timeZone;
    Platform::Locale locale;
    Platform::Date baseDate;
    bool showsHeader = true;
    // The band at the bottom the hours leave free (for what floats over the grid there).
    double bottomInset = 0;
  };

  static std::shared_ptr<WeekViewController> make(Config config);
  struct MadeByMake {
    explicit MadeByMake() = default;
  };
  WeekViewController(MadeByMake, Config config);
  ~WeekViewController() override;

  // The start of the Sunday on or before the day five years before today.
  static Platform::Date defaultBaseDate(const Platform::Calendar& calendar, Platform::Date today);

  // --- what the coordinator sets ----------------------------------------------------------------
  std::weak_ptr<WeekViewControllerDelegate> delegate;
  std::function<void(std::int64_t)> onAllDayNewAtDayIndex;
  std::function<void(const std::string&)> onAllDayEdit;
  std::function<void(const std::string&)> onAllDayDelete;
  std::function<void(const std::string&, std::int64_t)> onAllDayMove;
  std::function<void(const std::string&, std::int64_t)> onAllDayResizeLeft;
  std::function<void(const std::string&, std::int64_t)> onAllDayResizeRight;
  std::function<void(const std::string&, Platform::Date, Platform::Date)> onTimedEventMove;
  std::function<void(const std::string&, Platform::Date, Platform::Date)> onTimedEventResizeTop;
  std::function<void(const std::string&, Platform::Date, Platform::Date)> onTimedEventResizeBottom;
  std::function<void(const std::string&, std::int64_t)> onTimedEventConvertToAllDay;
  std::function<void(Platform::Date, Platform::Date)> onTimedBackgroundCreate;
  int visibleDaysCount = 7;

  // An equal value does nothing; another is copied to the views, which redraw.
  void setCalendar(Platform::Calendar calendar);
  void setTimeZone(Platform::TimeZone timeZone);
  void setLocale(Platform::Locale locale);
  const Platform::Calendar& calendar() const { return config_.calendar; }
  const Platform::TimeZone& timeZone() const { return config_.timeZone; }
  Platform::Date baseDate() const { return config_.baseDate; }
  const CalendarGeometryConstants& constants() const { return constants_; }

  // The root widget, made on the first call (the views, the first scroll and the first sync).
  QWidget* view();
  bool isViewLoaded() const { return root_ != nullptr; }

  // --- data ------------------------------------------------------------------------------------
  void scheduleStoreSync();
  // A change of the shared data, already debounced by its observer: syncs at once (after a live
  // scroll when one runs), replacing a scheduled sync.
  void syncAfterSharedChange();
  void startStoreSync();
  WeekStoreSync::Window storeSyncWindow() const;
  WeekStoreSync::Snapshot makeStoreSyncSnapshot() const;
  void setTimedEvents(std::shared_ptr<const std::vector<CalendarEvent>> events);
  void setAllDayEvents(std::shared_ptr<const std::vector<AllDayEvent>> events);
  void refreshCanvasEvents();
  void applyAvailabilityOverlay(const PlannerAvailabilityOverlayState& overlay);
  void handleSharedDataChange();
  void handleCalendarsChange();
  void handleAvailabilityOverlayChange(const PlannerAvailabilityOverlayState& overlay);
  void notifyVisibleRangeChange();
  const std::vector<CalendarEvent>& timedEvents() const;
  const std::vector<AllDayEvent>& allDayEvents() const;
  // Record id to event id (both accessor names of the one map) and back.
  const std::unordered_map<Platform::UUID, std::string>& internalIdToExternalId() const { return toEvent_; }
  const std::unordered_map<Platform::UUID, std::string>& internalIdToExternalEventID() const { return toEvent_; }
  const std::unordered_map<std::string, Platform::UUID>& externalEventIDToInternalId() const { return toRecord_; }
  std::optional<std::string> taskIDForCanvasItem(const Platform::UUID& id) const;
  bool isInspectionModeActive() const { return inspection_; }
  int storeSyncGeneration() const { return storeSyncGeneration_; }
  int storeSyncCount() const { return storeSyncsApplied_; }

  // --- geometry and navigation -----------------------------------------------------------------
  void recomputeDayWidthIfNeeded();
  void applyAllDayHeight();
  void scrollToCurrentTimeIfNeeded();
  void navigateHorizontally(double x, bool animated);
  void endProgrammaticHorizontalNavigation();
  void setHorizontalOffset(double x);
  Platform::Date dateForDayIndex(std::int64_t index) const;
  std::int64_t weekStartDayIndex(std::int64_t index) const;
  // The planner's buttons move the grid animated; the host's own placements pass false.
  void scrollToDate(Platform::Date date, ScrollAlignment alignment, bool animated = true);
  void scrollToToday(bool animated = true);
  void scrollToPreviousDay(bool animated = true);
  void scrollToNextDay(bool animated = true);
  void scrollToPreviousWeek(bool animated = true);
  void scrollToNextWeek(bool animated = true);
  DayRange visibleDayRange() const;
  int programmaticHorizontalNavigationDepth() const { return navigationDepth_; }
  double allDayHeightConstraint() const { return allDayHeight_; }

  // --- live scrolls (fed by the scroll area's live-scroll tracker) ------------------------------
  // A phased gesture snaps when it ends; an unphased wheel burst settles where it stopped.
  void willStartLiveScroll(bool phased);
  void didEndLiveScroll(bool phased);
  bool isLiveScrolling() const { return liveScrollStartIndex_.has_value(); }
  void resetLiveScrollState();
  double panVelocity() const;
  void finishScrollSettle();
  // What a live scroll put off: the store sync, the all-day height, the availability overlay.
  void runDeferredWork();

  // --- the views --------------------------------------------------------------------------------
  WeekCanvasView* canvas() const { return canvas_; }
  AllDayStripView* allDayStrip() const { return strip_; }
  WeekHeaderView* header() const { return header_; }
  HourSidebarView* sidebar() const { return sidebar_; }
  Platform::UI::ScrollModel& scrollModel() const { return *scroll_; }

  // --- the canvas's requests -------------------------------------------------------------------
  void canvasDidSelect(Platform::UUID eventId, bool additive) override;
  void canvasDidHighlight(Platform::UUID eventId, bool additive) override;
  void canvasDidSelectDay(std::int64_t dayIndex, bool additive) override;
  void canvasDidToggleTaskCompletion(Platform::UUID eventId) override;
  void canvasDidMoveTimedItem(Platform::UUID eventId, Platform::Date start, Platform::Date end) override;
  void canvasDidResizeTop(Platform::UUID eventId, Platform::Date start, Platform::Date end) override;
  void canvasDidResizeBottom(Platform::UUID eventId, Platform::Date start, Platform::Date end) override;
  void canvasDidConvertToAllDay(Platform::UUID eventId, std::int64_t dayIndex) override;
  void canvasDidCreateTimedEvent(Platform::Date start, Platform::Date end) override;
  void canvasDidDropTask(std::optional<std::string> taskId, Platform::Date start, Platform::Date end) override;
  void copySelection() override;
  void pasteSelection() override;
  void deleteSelection() override;

  // --- the all-day strip's requests --------------------------------------------------------------
  bool canModifyEvent(const Platform::UUID& eventId) override;
  void allDayStripDidSelect(const Platform::UUID& eventId, bool additive) override;
  void allDayStripDidHighlight(const Platform::UUID& eventId, bool additive) override;
  void allDayStripDidSelectDay(std::int64_t dayIndex, bool additive) override;
  void allDayStripDidMove(const Platform::UUID& eventId, std::int64_t byDays) override;
  void allDayStripDidResizeLeft(const Platform::UUID& eventId, std::int64_t byDays) override;
  void allDayStripDidResizeRight(const Platform::UUID& eventId, std::int64_t byDays) override;
  void allDayStripDidRequestNewEvent(std::int64_t dayIndex) override;
  void allDayStripDidRequestEdit(const Platform::UUID& eventId) override;
  void allDayStripDidRequestDelete(const Platform::UUID& eventId) override;
  void allDayStripDidRequestCopy() override { copySelection(); }
  void allDayStripDidRequestPaste() override { pasteSelection(); }
  void allDayStripDidRequestDeleteSelection() override { deleteSelection(); }

  // Selection and highlight pushed to the canvas and the strip.
  void applySelectionToViews();
  void applyHighlightToViews();
  void handleSelectedDateChange(Platform::Date date);

  // Appearance and visibility of the root widget (its show, hide and resize events).
  void viewDidAppear();
  void viewWillDisappear();
  void viewDidLayout();

 private:
  class Root;

  void loadView();
  // The root widget is going: its views with it.
  void detachViews();
  void installObservers();
  static Platform::Async<void> performStoreSync(std::weak_ptr<WeekViewController> weak, int generation,
                                                WeekStoreSync::Window window, WeekStoreSync::Snapshot snapshot,
                                                std::shared_ptr<std::atomic<bool>> cancelled);
  void applyStoreSync(int generation, const WeekStoreSync::Window& window, WeekStoreSync::Result result);
  void layoutVisibleRows();
  void refreshAfterNavigation();
  // The column a previous or next press steps from: the target of a move under way, else the shown one.
  std::int64_t navigationColumn() const;
  void liveScrollMoved();
  void scheduleLiveScrollUpdate();
  void performLiveScrollUpdate();
  QPointF filterLiveStep(QPointF proposed);
  void animateHorizontalScroll(double x, double seconds, std::function<void()> completion);
  void applyLocalTimedChange(const Platform::UUID& id, Platform::Date start, Platform::Date end);
  void moveOrResize(const Platform::UUID& id, Platform::Date start, Platform::Date end,
                    const std::function<void(const std::string&, Platform::Date, Platform::Date)>& callback,
                    bool findTaskByUUIDText);
  void writeTaskTimes(ZelCore::TaskDo task, Platform::Date start, Platform::Date end);
  WeekSelection currentSelection() const;
  void writeSelection(const WeekSelection& before, const WeekSelection& after);
  Platform::Date dayStart(Platform::Date date) const;
  double now() const;

  Config config_;
  CalendarGeometryConstants constants_;
  Platform::ClockRef clock_;
  Platform::Logger logger_{"WeekViewController"};

  // The root widget, owned here whether or not a host took it as its child (a host that destroys
  // it first leaves root_ empty).
  QPointer<QWidget> root_;
  std::unique_ptr<QWidget> ownedRoot_;
  std::unique_ptr<Platform::UI::ScrollModel> scroll_;
  std::unique_ptr<Platform::UI::LiveScrollTracker> tracker_;
  WeekCanvasView* canvas_ = nullptr;
  AllDayStripView* strip_ = nullptr;
  AllDayStripScrollView* stripHost_ = nullptr;
  WeekHeaderView* header_ = nullptr;
  HourSidebarView* sidebar_ = nullptr;
  QWidget* headerCorner_ = nullptr;
  QWidget* allDayCorner_ = nullptr;
  double allDayHeight_ = 0;
  double lastContentWidth_ = 0;
  bool didScrollToCurrentTimeInitially_ = false;
  bool isViewVisible_ = false;
  std::optional<Platform::Date> lastVisibleStartDate_;
  std::optional<Platform::Date> lastVisibleEndDate_;

  std::shared_ptr<const std::vector<CalendarEvent>> timedEvents_;
  std::shared_ptr<const std::vector<AllDayEvent>> allDayEvents_;
  std::unordered_map<Platform::UUID, std::string> toEvent_;
  std::unordered_map<std::string, Platform::UUID> toRecord_;
  std::optional<Platform::Date> lastProcessedBufferStart_;
  std::optional<Platform::Date> lastProcessedBufferEnd_;
  bool isStoreSyncScheduled_ = false;
  Platform::AnyTaskHandle storeSyncWork_;
  Platform::AnyTaskHandle storeSyncTask_;
  std::shared_ptr<std::atomic<bool>> storeSyncCancelled_;
  int storeSyncGeneration_ = 0;
  int storeSyncsApplied_ = 0;
  bool overlayChangedDuringSync_ = false;
  Platform::AnyTaskHandle canvasUpdateTask_;
  std::uint64_t canvasUpdateGeneration_ = 0;
  Platform::AnyTaskHandle overlayUpdateTask_;
  std::uint64_t overlayGeneration_ = 0;
  bool inspection_ = false;

  std::optional<std::int64_t> liveScrollStartIndex_;
  std::optional<double> startOriginX_;
  std::optional<std::int64_t> startSunday_;
  bool livePhased_ = false;
  WeekScrollMath::AxisLock axisLock_;
  std::vector<WeekScrollMath::PanSample> recentPanSamples_;
  QPointF lastObservedContentOrigin_;
  bool isLiveScrollExpensiveUpdateScheduled_ = false;
  double lastLiveScrollExpensiveUpdateAt_ = 0;
  Platform::AnyTaskHandle liveScrollScheduledWork_;
  bool hasDeferredStoreSync_ = false;
  bool hasDeferredOverlayUpdate_ = false;
  bool deferredAllDayHeightUpdate_ = false;
  int navigationDepth_ = 0;
  std::optional<double> programmaticHorizontalTargetX_;
  bool deferredDayWidthRecomputeAfterNav_ = false;

  std::vector<Platform::SharedSubscription> subscriptions_;
  Platform::AnyTaskHandle eventsDebounce_;
  Platform::AnyTaskHandle tasksDebounce_;
  // When each of the two observed lists last changed: a change after a quiet spell reaches the
  // grid at once (the first events of a start), the later ones of a burst wait out the debounce.
  std::optional<Platform::Instant> lastEventsChange_;
  std::optional<Platform::Instant> lastTasksChange_;
  Platform::AnyTaskHandle calendarsDebounce_;
  Platform::AnyTaskHandle overlayDebounce_;
};

}  // namespace Vorna
