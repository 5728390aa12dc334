/*
 * Turns a list of suggestions into a row of chips inside a horizontal scroll view. A changed list
 * builds a whole new row rather than updating chips in place, and the view's height is then fixed
 * to that row. Taps go through the current props, so the callback can change without a rebuild.
 */
#include "app/Sources/Intelligence/ActionsChips.hpp"

#include "app/Sources/Intelligence/ActionChip.hpp"

#include <QHBoxLayout>

#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna {

namespace UI = Platform::UI;

ActionsChips::ActionsChips(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             control(scroll_, UI::ScrollOptions{.axis = UI::Axis::horizontal})));
  rebuild();
}

void ActionsChips::setProps(Props props, const UI::Transaction&) {
  // Only the actions are compared, since functions cannot be. A new onTap still takes effect,
  // because the chips read it from props_ when tapped.
  const bool same = props.actions == props_.actions;
  props_ = std::move(props);
  if (!same) rebuild();
}

void ActionsChips::rebuild() {
  using namespace UI::Build;
  // These pointers do not own the chips and belong to the row about to be replaced, so they are
  // dropped first.
  chips_.clear();
  auto row = std::make_unique<ControlWidget>();
  std::vector<Node> children;
  for (std::size_t index = 0; index < props_.actions.size(); ++index) {
    const auto& action = props_.actions[index];
    ActionChip* chip = nullptr;
    // The chip keeps its index rather than the prompt, and the bounds check covers a tap that
    // arrives when the list has become shorter.
    children.push_back(control(chip, ActionChip::Props{.label = action.label,
                                                       .action = [this, index] {
                                                         if (props_.onTap && index < props_.actions.size()) {
                                                           props_.onTap(props_.actions[index].prompt);
                                                         }
                                                       }})
                           .fixedSize());
    UI::Accessibility::set(*chip, {.label = QString::fromStdString(action.label), .role = QAccessible::Button});
    chips_.push_back(chip);
  }
  // Takes up the spare width, so a few chips stay together at the leading edge.
  children.push_back(spacer(0));
  UI::Box::make(row.get(), stack(UI::StackLayout::Kind::horizontal, {.spacing = spacing, .alignment = UI::Alignment::center},
                                 std::move(children)));
  // The scroll view takes over the row; fitHeight() must follow, as it measures the new content.
  scroll_->setContent(std::move(row));
  fitHeight();
}

void ActionsChips::fitHeight() {
  // As tall as the chips: a scroll area's own minimum (room for its bars) would leave a gap under them.
  if (const auto* content = scroll_->content()) scroll_->setFixedHeight(content->sizeHint().height());
  updateGeometry();
}

void ActionsChips::textScaleChanged() { fitHeight(); }

QSize ActionsChips::sizeHint() const {
  const auto* content = scroll_->content();
  // Without content the height is 0.
  return {ControlWidget::sizeHint().width(), content ? content->sizeHint().height() : 0};
}

}  // namespace Vorna
