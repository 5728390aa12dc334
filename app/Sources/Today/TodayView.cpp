#include "app/Sources/Today/TodayView.hpp"

#include <QPainter>
#include <QResizeEvent>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Today/MacTodayTaskPaneView.hpp"
#include "app/Sources/Today/ResizeBar.hpp"
#include "app/Sources/Today/TodayPlannerPane.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using F = TodayFeature;

namespace {
const auto quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
const auto paneSpring = Platform::Animation::spring(0.5, 1.0, 0);
}  // namespace

TodayView::TodayView(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
  setAccessibleName(QStringLiteral("Today"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  bar_ = std::make_unique<ResizeBar>(
      ResizeBar::Props{
          .onResize = [this](double t) { store_.send(F::TasksListsResized{t, layout_.width}, paneSpring); },
          .onResizeEnded = [this] { store_.send(F::TasksListsResizeEnded{}, quickSpring); },
          .onRestoreFromHidden = [this] { store_.send(F::RestoreHiddenPane{layout_.width}, quickSpring); }},
      this);
  // The planner is made once and kept while its pane stays; a resize never remakes it.
  if (const auto makePlanner = Platform::Dependency<TodayPlannerPaneKey>{}()) planner_ = makePlanner();
  if (planner_) planner_->setParent(this);
  host_.bind(store_, [](const F::State& s) { return s.taskListsWidthRatio.value(); },
             [this](double, const UI::Transaction&) { relayout(); });
}

TodayView::~TodayView() = default;

void TodayView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  store_.send(F::NormalizeTaskListsWidth{std::max<double>(width(), 1)});
  shown_ = true;
  relayout();
}

void TodayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (shown_ && event->oldSize().width() != event->size().width()) {
    store_.send(F::NormalizeTaskListsWidth{std::max<double>(width(), 1)}, quickSpring);
  }
  relayout();
}

void TodayView::relayout() {
  layout_ = TodayLayout::compute(store_.state().taskListsWidthRatio.value(), width(), planner_ != nullptr);
  const int h = height();
  if (layout_.leftHidden) {
    pane_.reset();  // shown again later, it starts from the sidebar's page
  } else {
    if (!pane_) {
      pane_ = std::make_unique<MacTodayTaskPaneView>(
          MacTodayTaskPaneView::Props{.store = store_,
                                      .onBackgroundTap = [this] { store_.send(F::FinishTaskEdit{}, paneSpring); }},
          this);
      if (isVisible()) pane_->show();
    }
    pane_->setGeometry(0, 0, static_cast<int>(layout_.leftWidth), h);
  }
  if (planner_) {
    planner_->setVisible(!layout_.plannerHidden);
    planner_->setGeometry(static_cast<int>(layout_.leftWidth), 0, static_cast<int>(layout_.width - layout_.leftWidth), h);
  }
  bar_->setProps({.isCollapsed = layout_.collapsed(),
                  .onResize = [this](double t) { store_.send(F::TasksListsResized{t, layout_.width}, paneSpring); },
                  .onResizeEnded = [this] { store_.send(F::TasksListsResizeEnded{}, quickSpring); },
                  .onRestoreFromHidden = [this] { store_.send(F::RestoreHiddenPane{layout_.width}, quickSpring); }});
  // With no planner there is nothing to resize against: the bar stays out of the way.
  bar_->setVisible(planner_ != nullptr);
  bar_->setGeometry(static_cast<int>(layout_.barOffset), 0, static_cast<int>(ResizeBar::width), h);
  bar_->raise();
}

void TodayView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::resolve(ZelCore::DesignColor::background(), this));
}

}  // namespace Vorna
