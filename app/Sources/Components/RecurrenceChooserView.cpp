/*
 * Each change of the draft takes one path: the subscription calls render, which builds fresh list
 * props through props_.list and passes them on with the change's own transaction. The constructor
 * fills the list once from the current state before it subscribes.
 */
#include "app/Sources/Components/RecurrenceChooserView.hpp"

#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

RecurrenceChooserView::RecurrenceChooserView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, control(list_, props_.list(props_.draft->state())));
  host_.onChange(*props_.draft, [](const TaskRecurrenceDraftState& d) { return d; },
                 [this](const TaskRecurrenceDraftState&, const TaskRecurrenceDraftState& now, const UI::Transaction& tx) {
                   render(now, tx);
                 });
}

RecurrenceChooserView::~RecurrenceChooserView() = default;

QSize RecurrenceChooserView::sizeHint() const { return list_->sizeHint(); }

void RecurrenceChooserView::render(const TaskRecurrenceDraftState& draft, const UI::Transaction& tx) {
  const QSize before = list_->sizeHint();
  list_->setProps(props_.list(draft), tx);
  updateGeometry();
  // Compared with the hint taken before setProps, so a tap that only moves a mark reports no
  // content change.
  if (list_->sizeHint() != before) selectorContentChanged(*this);
}

}  // namespace Vorna
