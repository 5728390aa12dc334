#pragma once

// A day's task list: the Deadlines card when there are deadline tasks, then one group per
// project, or a faint star when the day has nothing. The sections are computed anew whenever a
// shared value they come from changes, and when the clock passes a moment that changes them
// (local midnight, or the end of a timed task that waits to be listed); at the latest hourly, so
// a wake or a change of time zone shows within the hour. The view keeps its last build, so a
// render after a few changed tasks looks only at those.

#include <QTimer>

#include <optional>

#include "app/Sources/DayTasks/DayTasksContext.hpp"
#include "app/Sources/DayTasks/DayTasksFeature.hpp"
#include "app/Sources/DayTasks/DayTasksSections.hpp"
#include "app/Sources/DayTasks/DayTasksSectionsCache.hpp"
#include "app/Sources/Today/TodayListWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class DeadlineTasksSectionView;
class ProjectTasksListView;

class DayTasksView final : public TodayListWidget {
  Q_OBJECT
 public:
  struct Props {
    DayTasksContext context = DayTasksContext::todayView;
    bool showPreviousDays = true;
  };
  static constexpr double cardCornerRadius = ZelCore::Radius::card;

  explicit DayTasksView(Props props, QWidget* parent = nullptr);
  ~DayTasksView() override;

  const DayTasksSections& sections() const { return sections_; }
  DeadlineTasksSectionView* card() const { return card_; }
  Platform::UI::KeyedList<ProjectTasksList, ProjectTasksListView>& groups() const { return *groups_; }
  bool showsEmptyState() const;
  // The next moment at which the sections may change with no shared value changing.
  static Platform::Date nextRefresh(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, Platform::Date now,
                                    const Platform::Calendar& calendar);

 protected:
  // The lists stand on the page's background, also where the scroll view shows them.
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const Platform::UI::Transaction& tx);
  void scheduleRefresh(Platform::Date now, const Platform::Calendar& calendar);

  Props props_;
  DayTasksFeature::State state_;
  DayTasksSectionsCache sectionsCache_;
  DayTasksSections sections_;
  Platform::UI::Box* box_ = nullptr;
  DeadlineTasksSectionView* card_ = nullptr;
  Platform::UI::KeyedList<ProjectTasksList, ProjectTasksListView>* groups_ = nullptr;
  QTimer clock_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
