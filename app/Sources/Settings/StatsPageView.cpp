/*
 * Rebuilds the statistics cards from the shared task list. The constructor lays out the two cards,
 * renders once from the current tasks, then watches the list's revision; a change leads back to
 * render(), which makes one pass over the tasks and hands the count to one card and the dates to
 * the other. Both cards must exist before render() runs, since it writes through their pointers.
 */
#include "app/Sources/Settings/StatsPageView.hpp"

#include <QPainter>
#include <utility>

#include "app/Sources/Components/TaskCompletionChartCardView.hpp"
#include "app/Sources/Components/TaskCompletionSeriesBuilder.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Settings/TotalCompletedTasksCardView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
}

StatsPageView::StatsPageView(Props, QWidget* parent) : ControlWidget(parent), allTasks_(SharedKeys::allTasks) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = ZelCore::SpacingManager::large, .alignment = UI::Alignment::fill},
                             control(total_, TotalCompletedTasksCardView::Props{}),
                             control(chart_, TaskCompletionChartCardView::Props{.lineColor = DC::customAccent(),
                                                                                 .referenceDate = Platform::Date::now()}),
                             spacer())
                          .padding(ZelCore::SpacingManager::defaultPadding));
  render(allTasks_.value(), UI::Transaction::none());
  // Only the revision number is compared, not the tasks, and the list is read again when the
  // change arrives.
  host_.onChange(allTasks_, [](const auto& tasks) { return tasks.revision(); },
                 [this](const auto&, const auto&, const UI::Transaction& tx) { render(allTasks_.value(), tx); });
  host_.onAppear([this] { appTracker_()->trackScreen(AppTracker::View::stats); });
}

StatsPageView::~StatsPageView() = default;

void StatsPageView::render(const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, const UI::Transaction& tx) {
  auto completions = TaskCompletionSeriesBuilder::completions(tasks);
  total_->setProps({completions.count}, tx);
  // The dates are moved rather than copied, since nothing reads them afterwards. Reference date,
  // calendar and locale are read anew at each render.
  chart_->setProps({.completionDates = std::move(completions.dates),
                    .lineColor = DC::customAccent(),
                    .referenceDate = Platform::Date::now(),
                    .calendar = Platform::Calendar::current(),
                    .locale = Platform::Locale::current()},
                   tx);
}

void StatsPageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
