#include "app/Sources/Today/TodayProjectSelectorView.hpp"

#include "app/Sources/AllProjects/AppKit/MacProjectsSelectorBoardController.hpp"

namespace Vorna {

namespace UI = Platform::UI;

TodayProjectSelectorView::TodayProjectSelectorView(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  board_ = MacProjectsSelectorBoardController::make({}, this);
  apply(UI::Transaction::none());
}

TodayProjectSelectorView::~TodayProjectSelectorView() = default;

void TodayProjectSelectorView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void TodayProjectSelectorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  apply(UI::Transaction::current());
}

void TodayProjectSelectorView::apply(const UI::Transaction& tx) {
  board_->setGeometry(rect());
  board_->setProps({.sections = props_.sections,
                    .selectedProjectID = props_.selectedProjectID,
                    .availableWidth = static_cast<double>(width()),
                    .onProjectSelected = props_.onProjectSelected,
                    .onRequestEditArea = props_.onRequestEditArea},
                   tx);
}

}  // namespace Vorna
