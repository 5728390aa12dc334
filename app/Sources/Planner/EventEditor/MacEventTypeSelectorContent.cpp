/*
 * Builds a vertical column of picker rows, one for each event type on offer, and passes a pressed
 * row's type to the callback in props_. offeredTypes decides both which types appear and their
 * order, and rows_ follows that order index for index. The mark on the current type is set once,
 * while the rows are built, so showing another selection takes a new widget.
 */
#include "app/Sources/Planner/EventEditor/MacEventTypeSelectorContent.hpp"

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"
#include "app/Sources/TaskEditor/MacTaskRecurrenceMenuView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::EventType;

// The default type comes first in both cases, so the first row is the same whatever the calendar
// supports.
std::vector<EventType> MacEventTypeSelectorContent::offeredTypes(bool supportsGoogleStatusEvents) {
  if (!supportsGoogleStatusEvents) return {EventType::defaultEvent};
  return {EventType::defaultEvent, EventType::outOfOffice, EventType::focusTime};
}

MacEventTypeSelectorContent::MacEventTypeSelectorContent(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  std::vector<Node> children;
  const auto types = offeredTypes(props_.supportsGoogleStatusEvents);
  // Given its final size before the loop, since control() takes each element by reference and the
  // vector must not reallocate under it.
  rows_.assign(types.size(), nullptr);
  for (std::size_t i = 0; i < types.size(); ++i) {
    // A copy for the action to capture, as types is local to the constructor and gone when a row
    // is pressed.
    const EventType type = types[i];
    children.push_back(control(rows_[i], PickerButton::Props{.buttonStyle = ZelButtonStyle::primary,
                                                             .icon = EventEditorViewValues::typeSymbol(type),
                                                             .iconColor = DC::gray(),
                                                             .title = EventEditorViewValues::typeLabelKey(type),
                                                             .titleColor = DC::neutral(),
                                                             .isSelected = type == props_.selectedType,
                                                             .isInsideOverlay = true,
                                                             .autoSizing = true,
                                                             .action =
                                                                 [this, type] {
                                                                   if (props_.onSelected) props_.onSelected(type);
                                                                 }})
                           .maxSize(UI::infinity));
  }
  // The width grows with the text: at a scale of 1.5 the 220 becomes 330.
  UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = 0, .alignment = UI::Alignment::center},
                            std::move(children))
                          .frame(width * MacTaskRecurrenceMenuView::textScale()));
}

}  // namespace Vorna
