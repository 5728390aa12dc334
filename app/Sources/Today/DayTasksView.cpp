/*
 * Lays out a day's tasks as a deadlines card, a keyed list of project groups and a star for an
 * empty day, and keeps them current. Changes of the shared tasks, projects, areas and two display
 * settings call render, and so does a single-shot clock. render reads the present once, builds the
 * sections for that moment, hands them to the card and the groups, and sets the clock for the next
 * moment that could change them.
 */
#include "app/Sources/Today/DayTasksView.hpp"

#include <algorithm>

#include <QPainter>

#include "app/Sources/Today/DeadlineTasksSectionView.hpp"
#include "app/Sources/Today/ProjectTasksListView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SymbolLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double listSpacing = 4;
constexpr double emptyTop = 60;
constexpr double starWidth = 80;
constexpr double starOpacity = 0.25;
constexpr double longestWait = 3600;  // seconds
const auto listSpring = Platform::Animation::spring(0.5, 1.0, 0);

Platform::Date currentMoment() { return Platform::Dependency<Platform::DateKey>{}()(); }
}  // namespace

DayTasksView::DayTasksView(Props props, QWidget* parent)
    : TodayListWidget(parent), props_(props), state_(currentMoment()) {
  using namespace UI::Build;
  auto groups = std::make_unique<UI::KeyedList<ProjectTasksList, ProjectTasksListView>>(
      UI::ListBase::Options{.spacing = listSpacing});
  // The raw pointer is kept before the box takes ownership of the list below; render works through
  // it.
  groups_ = groups.get();
  groups_->makeRow = [](const ProjectTasksList& list) {
    return new ProjectTasksListView({.tasksList = list});  // owned by the list
  };
  UI::SymbolLeaf* star = nullptr;
  box_ = UI::Box::make(
      this, vstack({.spacing = listSpacing, .alignment = UI::Alignment::fill},
                   control(card_, DeadlineTasksSectionView::Props{.cornerRadius = cardCornerRadius})
                       .padding(UI::Edges::top, ZelCore::SpacingManager::defaultSpacing)
                       .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultPadding)
                       .key("card")
                       .hidden(),
                   control(std::unique_ptr<QWidget>(std::move(groups))),
                   hstack({.spacing = 0, .alignment = UI::Alignment::center}, spacer(0),
                          symbol("star.fill", {.size = starWidth}).into(star).accessibility({.hidden = true}), spacer(0))
                       .padding(UI::Edges::top, emptyTop)
                       .key("empty")
                       .hidden(),
                   spacer(0)));
  tint(*star, DC::lightGray().opacity(starOpacity));
  clock_.setSingleShot(true);
  // No shared value changed here, so no transaction arrives with the tick and the render brings
  // its own spring.
  connect(&clock_, &QTimer::timeout, this, [this] { render(UI::Transaction{listSpring}); });

  const auto changed = [this](const auto&, const auto&, const UI::Transaction& tx) { render(tx); };
  host_.onChange(state_.allTasks, [](const auto& v) { return v; }, changed);
  host_.onChange(state_.allProjects, [](const auto& v) { return v; }, changed);
  host_.onChange(state_.allAreas, [](const auto& v) { return v; }, changed);
  host_.onChange(state_.selectedTodayDisplayOption, [](const auto& v) { return v; }, changed);
  host_.onChange(state_.highlightDeadlinesInToday, [](const auto& v) { return v; }, changed);
  render(UI::Transaction::none());
}

DayTasksView::~DayTasksView() = default;

void DayTasksView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

bool DayTasksView::showsEmptyState() const { return sections_.empty(); }

Platform::Date DayTasksView::nextRefresh(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, Platform::Date now,
                                         const Platform::Calendar& calendar) {
  Platform::Date next = now.addingTimeInterval(longestWait);
  // At 23:30 the hourly limit gives 00:30 and the next midnight 00:00, so the wait is 30 minutes.
  // Without a date for tomorrow the hourly limit stands.
  if (auto tomorrow = calendar.dateByAdding(Platform::Calendar::Component::day, 1, now)) {
    next = std::min(next, calendar.startOfDay(*tomorrow));
  }
  for (const ZelCore::TaskDo& task : tasks) {
    // A timed task waits in the Today lists until its end has passed.
    if ((task.startDateIncludesTime || task.endDateIncludesTime) && task.endDate && *task.endDate > now) {
      // Only an end strictly after now counts: one equal to now would give a wait of zero. At
      // 14:00 a task ending at 14:20 moves the refresh from 15:00 to 14:20.
      next = std::min(next, *task.endDate);
    }
  }
  return next;
}

void DayTasksView::scheduleRefresh(Platform::Date now, const Platform::Calendar& calendar) {
  const double seconds = nextRefresh(state_.allTasks.value(), now, calendar).timeIntervalSince(now);
  // The lower bound keeps a very near moment from firing the timer in quick succession: 0.2 s
  // becomes 1000 ms. An hour is 3,600,000 ms, which fits an int. Starting a running QTimer
  // restarts it, so one wait is pending at a time.
  clock_.start(static_cast<int>(std::clamp(seconds, 1.0, longestWait) * 1000));
}

void DayTasksView::render(const UI::Transaction& tx) {
  const Platform::Date now = currentMoment();
  const Platform::Calendar calendar = Platform::Calendar::current();
  // The list stands for the moment it is laid out at.
  state_.date = now;
  sections_ = state_.sections(props_.context, props_.showPreviousDays, now, calendar, &sectionsCache_);
  // The card gets its tasks before it is shown, so its show event finds them and can start the
  // pulse.
  card_->setProps({.tasks = sections_.deadlineTasks, .cornerRadius = cardCornerRadius}, tx);
  box_->item("card")->setShown(!sections_.deadlineTasks.empty(), tx);
  const std::vector<ProjectTasksList> lists = sections_.projectTaskLists.elements();
  groups_->apply(lists, tx, [&tx](ProjectTasksListView& group, const ProjectTasksList& list) {
    group.setProps({.tasksList = list}, tx);
  });
  box_->item("empty")->setShown(sections_.empty(), tx);
  // The wait is reckoned from the same now as the sections, so a task that ends during the render
  // still lies ahead and gets its refresh.
  scheduleRefresh(now, calendar);
  forgetHints();
  updateGeometry();
}

}  // namespace Vorna
