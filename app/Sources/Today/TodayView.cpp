#include "app/Sources/Today/TodayView.hpp"

#include <QPainter>
#include <QResizeEvent>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Today/MacTodayTaskPaneView.hpp"
#include "app/Sources/Today/ResizeBar.hpp"
#include "app/Sources/Today/TodayPlannerPane.hpp"
#include "platform/UI/Box.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using F = TodayFeature;

namespace {
const auto quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
const auto paneSpring = Platform::Animation::spring(0.5, 1.0, 0);

// The planner comes in from the trailing edge while fading in, and leaves the same way.
UI::Transition plannerTransition() {
  return UI::Transition::move(UI::Edge::trailing).combined(UI::Transition::opacity());
}
}  // namespace

TodayView::TodayView(Store store, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      makePlanner_(Platform::Dependency<TodayPlannerPaneKey>{}()),
      plannerFrame_(std::make_unique<QWidget>(this)),
      planner_(*plannerFrame_, plannerTransition()) {
  UI::Box::make(plannerFrame_.get(), UI::Build::vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                                                       planner_.item().maxSize(UI::infinity, UI::infinity)));
  setAccessibleName(QStringLiteral("Today"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  bar_ = std::make_unique<ResizeBar>(
      ResizeBar::Props{
          .onResize = [this](double t) { store_.send(F::TasksListsResized{t, layout_.width}, paneSpring); },
          .onResizeEnded = [this] { store_.send(F::TasksListsResizeEnded{}, quickSpring); },
          .onRestoreFromHidden = [this] { store_.send(F::RestoreHiddenPane{layout_.width}, quickSpring); }},
      this);
  leftWidth_.onFrame = [this](const double&) { place(); };
  host_.bind(store_, [](const F::State& s) { return s.taskListsWidthRatio.value(); },
             [this](double, const UI::Transaction& tx) { relayout(tx); });
}

TodayView::~TodayView() = default;

void TodayView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  store_.send(F::NormalizeTaskListsWidth{std::max<double>(width(), 1)});
  shown_ = true;
  relayout(UI::Transaction::none());
}

void TodayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (shown_ && event->oldSize().width() != event->size().width()) {
    store_.send(F::NormalizeTaskListsWidth{std::max<double>(width(), 1)}, quickSpring);
  }
  relayout(UI::Transaction::none());
}

void TodayView::relayout(const UI::Transaction& tx) {
  const bool plannerAvailable = static_cast<bool>(makePlanner_);
  layout_ = TodayLayout::compute(store_.state().taskListsWidthRatio.value(), width(), plannerAvailable);
  if (layout_.leftHidden) {
    pane_.reset();  // shown again later, it starts from the sidebar's page
  } else if (!pane_) {
    pane_ = std::make_unique<MacTodayTaskPaneView>(
        MacTodayTaskPaneView::Props{.store = store_,
                                    .onBackgroundTap = [this] { store_.send(F::FinishTaskEdit{}, paneSpring); }},
        this);
    if (isVisible()) pane_->show();
  }
  // Made when its pane comes in, destroyed when it leaves; only a change of the share does either.
  planner_.show(plannerAvailable && !layout_.plannerHidden, [this] { return makePlanner_(); }, tx);
  bar_->setProps({.isCollapsed = layout_.collapsed(),
                  .onResize = [this](double t) { store_.send(F::TasksListsResized{t, layout_.width}, paneSpring); },
                  .onResizeEnded = [this] { store_.send(F::TasksListsResizeEnded{}, quickSpring); },
                  .onRestoreFromHidden = [this] { store_.send(F::RestoreHiddenPane{layout_.width}, quickSpring); }});
  // With no planner there is nothing to resize against: the bar stays out of the way.
  bar_->setVisible(plannerAvailable);
  leftWidth_.set(layout_.leftWidth, tx);
  place();
}

// Places the panes and the bar for the task pane's width as it stands in its glide.
void TodayView::place() {
  const int h = height();
  const double left = leftWidth_.value();
  if (pane_) pane_->setGeometry(0, 0, static_cast<int>(std::max(left, 1.0)), h);
  // The planner takes what the task pane leaves, also while it leaves, so its snapshot slides out.
  const int plannerLeft = static_cast<int>(left);
  plannerFrame_->setGeometry(plannerLeft, 0, std::max(static_cast<int>(layout_.width) - plannerLeft, 0), h);
  const double barOffset = std::min(std::max(layout_.width - ResizeBar::width, 0.0), std::max(left - 4, 0.0));
  bar_->setGeometry(static_cast<int>(layout_.collapsed() ? layout_.barOffset : barOffset), 0,
                    static_cast<int>(ResizeBar::width), h);
  bar_->raise();
}

void TodayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), this));
}

}  // namespace Vorna
