#pragma once

// The planner's month grid: the weekday header over a scrolled collection of 420 week rows of
// seven day cells, Sunday first, around a base week near today. It turns the shared events, tasks,
// projects and availability overlay into day summaries on the pool, keeps the cells on screen in
// step with them without reloading the grid, writes the shared selection when a day or an event
// line is clicked, reports the month on screen to its delegate and asks it for that month's
// events, snaps to a month's first week when a trackpad gesture ends, rebases its rows so that
// scrolling never ends, and keeps its top week across resizes.
//
//   auto* grid = new MonthViewController(calendar, zone, locale, parent);
//   grid->delegate = coordinator;      // weak
//   grid->showNextMonth();
//
// On the main actor. Every debounce and delayed step runs on the injected clock and holds the
// grid weakly; all of them end with it.

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthBufferWindow.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellViewModel.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDaySummary.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewControllerDelegate.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthVisibleUpdateReason.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekBars.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekDays.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekSections.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/SharedSubscription.hpp"
#include "platform/UI/CollectionDataSource.hpp"
#include "platform/UI/IndexPath.hpp"

namespace Platform::UI {
class CollectionView;
class LiveScrollTracker;
class WindowLiveResizeTracker;
}  // namespace Platform::UI

namespace Vorna {

class MonthShapedTitles;

class MonthCollectionViewLayout;
class MonthDayCell;
class MonthWeekdayHeaderView;
struct MonthCellEventViewModel;
struct MonthStoreSnapshot;

class MonthViewController final : public QWidget, private Platform::UI::CollectionDataSource {
  Q_OBJECT
 public:
  static constexpr int weekSectionCount = MonthWeekSections::sectionCount;
  static constexpr int baseSection = MonthWeekSections::baseSection;
  static constexpr double storeSyncDelaySeconds = 0.1;
  static constexpr double visibleReloadDelaySeconds = 0.12;
  static constexpr double boundsDebounceSeconds = 0.016;
  static constexpr double liveBoundsDebounceSeconds = 0.08;
  static constexpr double collectionDebounceSeconds = 0.075;  // events, tasks
  static constexpr double contextDebounceSeconds = 0.05;      // projects, the overlay
  static constexpr double selectionDebounceSeconds = 0.01;
  static constexpr double refreshIntervalSeconds = 3600;      // today's pill, at the latest
  static constexpr const char* visibleDeltaLogPrefix = "MonthView visible delta reload count=";

  // The calendar gets Sunday as its first weekday, the zone and the locale; the base week is that
  // of the first of the current month.
  MonthViewController(Platform::Calendar calendar, Platform::TimeZone timeZone, Platform::Locale locale,
                      QWidget* parent = nullptr);
  ~MonthViewController() override;

  std::weak_ptr<MonthViewControllerDelegate> delegate;
  // Runs at each clock refresh (local midnight, hourly), before the cells are refreshed: the host
  // assigns the current zone and locale there.
  std::function<void()> clockTicked;

  // A different value clears every cache and reloads the grid (base week and offset kept).
  void setCalendar(Platform::Calendar calendar);
  void setTimeZone(Platform::TimeZone timeZone);
  void setLocale(Platform::Locale locale);
  const Platform::Calendar& calendar() const { return calendar_; }
  const Platform::TimeZone& timeZone() const { return timeZone_; }
  const Platform::Locale& locale() const { return locale_; }

  // --- navigation -------------------------------------------------------------------------------
  // Shows the month holding `date` with its first week at the top; `completion` runs once the
  // scroll is over (at once without animation or under reduced motion).
  void scrollToMonth(Platform::Date date, bool animated, std::function<void()> completion = {});
  // Steps `months` from the month shown; nothing while no month is shown.
  void shiftMonth(int months);
  void showPreviousMonth() { shiftMonth(-1); }
  void showNextMonth() { shiftMonth(1); }
  void scrollToToday(bool animated = true);
  std::optional<Platform::Date> currentMonthStart();
  std::optional<Platform::Date> displayedMonthStart() const { return displayedMonthStart_; }

  // --- rows and dates ---------------------------------------------------------------------------
  MonthWeekSections& sections() { return sections_; }
  Platform::Date dayDate(Platform::UI::IndexPath path);
  std::optional<int> topSection() const;
  double contentOffset() const;
  void setContentOffset(double y);
  double sectionStride() const;

  // --- data ---------------------------------------------------------------------------------------
  void scheduleStoreSync();
  void syncFromStore();
  void refreshVisibleCells(MonthVisibleUpdateReason reason);
  void resetAndReload();
  void handleAppearanceChange();
  const MonthDaySummaries& daySummaries() const { return daySummaries_; }
  const std::optional<MonthBufferWindow>& activeBufferWindow() const { return activeBufferWindow_; }
  const std::unordered_map<Platform::Date, MonthCellViewModel>& dayCellViewModels() const { return dayCellViewModels_; }
  // What the cell at `path` shows now.
  MonthCellViewModel makeCellViewModel(Platform::UI::IndexPath path);
  std::string makeDayNumberText(Platform::Date dayStart) const;
  int storeSyncGeneration() const { return storeSyncGeneration_; }
  int storeSyncRuns() const { return storeSyncRuns_; }
  int appliedStoreSyncs() const { return appliedStoreSyncs_; }
  int visiblePasses() const { return visiblePasses_; }

  // --- live scrolls and resizes -------------------------------------------------------------------
  bool isLiveScrolling() const { return isLiveScrolling_; }
  bool isSnapping() const { return isSnapping_; }
  bool isWindowLiveResizing() const { return isWindowLiveResizing_; }
  void willStartLiveScroll();
  void didEndLiveScroll();
  void windowLiveResizeBegan();
  void windowLiveResizeEnded();

  // --- the views ----------------------------------------------------------------------------------
  Platform::UI::CollectionView& collectionView() const { return *collection_; }
  MonthWeekdayHeaderView& weekdayHeader() const { return *header_; }
  const MonthCollectionViewLayout& layout() const { return *layout_; }
  MonthDayCell* cell(Platform::UI::IndexPath path) const;
  // The made cell showing the day, if any.
  MonthDayCell* cellShowing(Platform::Date day) const;
  // The day the keyboard moves: the selected day, or the first visible day when it is off screen.
  Platform::Date focusedDay();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  using IndexPath = Platform::UI::IndexPath;

  // The data source of the collection view.
  int numberOfSections() const override { return weekSectionCount; }
  int numberOfItems(int) const override { return 7; }
  Platform::UI::ReusableView& item(Platform::UI::CollectionView& view, IndexPath path) override;

  void placeChildren();
  void installObservers();
  void debounce(Platform::AnyTaskHandle& handle, double seconds, std::function<void()> fn);
  Platform::Date now() const;
  Platform::Date dayStart(Platform::Date date) { return sections_.dayStart(date); }
  void clearDateCaches();

  // Visible updates. What every cell of one pass shares.
  struct CellContext {
    Platform::Date selectedDay;
    std::set<std::string> selectedEventIDs;
    std::int64_t capacity = 0;
    Platform::Date today;  // the start of the current day
    std::optional<std::pair<int, int>> displayedMonth;  // year and month
  };
  CellContext cellContext();
  MonthCellViewModel makeCellViewModel(IndexPath path, const CellContext& context);
  // The days of the row, kept until the rows' dates change.
  const MonthWeekDays& weekDays(int section);
  const MonthWeekDays::Day& dayAt(IndexPath path);
  const MonthWeekBars& weekBars(int section);
  bool showsAllDayTitle(const MonthAllDayRenderLine& line, IndexPath path);
  void reconfigureItems(const std::vector<IndexPath>& paths);
  void pruneCachesToBufferWindow();
  void configure(MonthDayCell& cell, const MonthCellViewModel& model);
  void selectDay(Platform::Date day);
  void handleEventTap(Platform::Date day, const MonthCellEventViewModel& line);
  void updateFocusRing();
  void scheduleClockRefresh();

  // Store synchronisation.
  MonthStoreSnapshot makeSnapshot() const;
  void applyStoreSync(int generation, MonthDaySummaries summaries, std::shared_ptr<const MonthShapedTitles> titles,
                      MonthBufferWindow window);
  void scheduleVisibleReload();

  // Scrolling and layout.
  void boundsDidChange();
  void updateVisibleMonth();
  bool recenterIfNeeded(int top);
  void requestMonthFetch(Platform::Date monthStart);
  void scrollToSection(int section, bool animated, std::function<void()> completion);
  void finishSnapScroll();
  std::optional<MonthWeekSections::Anchor> captureResizeAnchor() const;
  void applyResizeAnchor(const MonthWeekSections::Anchor& anchor);
  void viewWillLayout(QSizeF upcomingViewport);
  void viewDidLayout();
  void moveFocus(int days);

  Platform::Calendar calendar_;
  Platform::TimeZone timeZone_;
  Platform::Locale locale_;
  MonthWeekSections sections_;
  Platform::ClockRef clock_;
  Platform::Logger logger_{"MonthViewController"};
  Platform::Logger signposter_{"MonthViewPerf"};
  // Work that leaves the main actor holds this weakly: it is reset when the grid goes.
  std::shared_ptr<MonthViewController*> alive_;

  MonthWeekdayHeaderView* header_ = nullptr;
  Platform::UI::CollectionView* collection_ = nullptr;
  const MonthCollectionViewLayout* layout_ = nullptr;
  QWidget* focusRing_ = nullptr;
  std::unique_ptr<Platform::UI::LiveScrollTracker> scrollTracker_;
  std::unique_ptr<Platform::UI::WindowLiveResizeTracker> resizeTracker_;
  std::vector<Platform::SharedSubscription> subscriptions_;

  MonthDaySummaries daySummaries_;
  std::shared_ptr<const MonthShapedTitles> shapedTitles_;  // the summaries' titles, laid out with them
  // The titles the last synchronisation replaced, freed by the next one on the pool: freeing
  // thousands of titles costs a visible pass's worth of time.
  std::shared_ptr<const MonthShapedTitles> retiredTitles_;
  std::unordered_map<Platform::Date, MonthCellViewModel> dayCellViewModels_;
  std::unordered_map<int, MonthWeekDays> weekDays_;
  std::unordered_map<int, MonthWeekBars> weekAllDayRenderCache_;
  // Each row's packed all-day rows: they outlive a synchronisation that leaves the week's all-day
  // items as they were, and go with the rows' dates.
  std::unordered_map<int, MonthWeekPacking> weekAllDayPackings_;
  std::vector<IndexPath> visibleIndexPaths_;  // sorted, as of the last visible pass
  std::optional<MonthBufferWindow> activeBufferWindow_;
  Platform::AnyTaskHandle storeSyncTask_;
  std::shared_ptr<std::atomic<bool>> storeSyncCancelled_;
  int storeSyncGeneration_ = 0;
  int storeSyncRuns_ = 0;
  int appliedStoreSyncs_ = 0;
  int visiblePasses_ = 0;

  bool isSnapping_ = false;
  std::optional<int> visibleWeekSection_;
  std::optional<Platform::Date> displayedMonthStart_;
  std::optional<Platform::Date> lastFetchRequestedMonthStart_;
  bool isLiveScrolling_ = false;
  bool isRecentering_ = false;
  bool pendingStoreSyncAfterScroll_ = false;
  QSizeF lastViewportSize_;
  double lastSectionStride_ = 0;
  std::optional<MonthWeekSections::Anchor> pendingResizeAnchor_;
  std::optional<MonthWeekSections::Anchor> liveResizeAnchor_;
  bool didPerformInitialPositioning_ = false;
  bool isWindowLiveResizing_ = false;
  bool hasFocusRing_ = false;

  Platform::AnyTaskHandle scrollDebounceWorkItem_;
  Platform::AnyTaskHandle pendingReloadWorkItem_;
  Platform::AnyTaskHandle pendingStoreSyncWorkItem_;
  Platform::AnyTaskHandle recenterFollowUp_;
  Platform::AnyTaskHandle clockRefresh_;
  Platform::AnyTaskHandle eventsDebounce_;
  Platform::AnyTaskHandle tasksDebounce_;
  Platform::AnyTaskHandle projectsDebounce_;
  Platform::AnyTaskHandle overlayDebounce_;
  Platform::AnyTaskHandle calendarsDebounce_;
  Platform::AnyTaskHandle selectedDateDebounce_;
  Platform::AnyTaskHandle selectedEventsDebounce_;
};

}  // namespace Vorna
