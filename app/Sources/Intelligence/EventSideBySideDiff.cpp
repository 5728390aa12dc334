/*
 * Turns the two versions of an event into comparison rows and shows them in one DiffRowStack,
 * which the constructor creates and setProps fills.
 */
#include "app/Sources/Intelligence/EventSideBySideDiff.hpp"

#include "app/Sources/Intelligence/DiffRowStack.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"

namespace Vorna {

namespace UI = Platform::UI;

EventSideBySideDiff::EventSideBySideDiff(Props props, QWidget* parent) : ControlWidget(parent) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::leading},
                             control(rows_, DiffRowStack::Props{.width = props.width})));
  // Must follow the building of the box, because setProps writes through rows_, which is null
  // until then.
  setProps(std::move(props), UI::Transaction::none());
}

void EventSideBySideDiff::setProps(Props props, const UI::Transaction& tx) {
  rows_->setProps({.rows = ProposalReviewRows::eventComparison(props.before, props.after), .width = props.width}, tx);
  updateGeometry();
}

}  // namespace Vorna
