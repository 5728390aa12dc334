/*
 * Hosts the projects board in a plain widget and keeps the board's geometry and layout width in
 * step with its own. New props and resizes both end in apply, which places the board and then
 * hands it props built afresh from props_ and the present width.
 */
#include "app/Sources/Today/TodayProjectSelectorView.hpp"

#include "app/Sources/AllProjects/AppKit/MacProjectsSelectorBoardController.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
// The board laid out for `width`, the width of the space it is given.
MacProjectsSelectorBoardController::Props boardProps(const TodayProjectSelectorView::Props& props, int width) {
  return {.sections = props.sections,
          .selectedProjectID = props.selectedProjectID,
          .availableWidth = static_cast<double>(width),
          .onProjectSelected = props.onProjectSelected,
          .onRequestEditArea = props.onRequestEditArea};
}
}  // namespace

TodayProjectSelectorView::TodayProjectSelectorView(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  board_ = MacProjectsSelectorBoardController::make(boardProps(props_, width()), this);
  board_->setGeometry(rect());
}

TodayProjectSelectorView::~TodayProjectSelectorView() = default;

void TodayProjectSelectorView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void TodayProjectSelectorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The width is part of the board's props, so a resize has to send them again although props_
  // itself is unchanged.
  apply(UI::Transaction::current());
}

void TodayProjectSelectorView::apply(const UI::Transaction& tx) {
  board_->setGeometry(rect());
  board_->setProps(boardProps(props_, width()), tx);
}

}  // namespace Vorna
