#include "app/Sources/Planner/EventEditor/EventDeleteRowView.hpp"

#include <memory>
#include <utility>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/RecurringEventDeletionView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {

// The trash button's own padding, around its icon.

}  // namespace

EventDeleteRowView::EventDeleteRowView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, hstack({.spacing = 12, .alignment = UI::Alignment::center}, spacer(0),
                             control(trash_, ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                                                  .buttonLayout = IconButtonLayout::iconOnly,
                                                                  .buttonStyle = IconButtonStyle::destructive,
                                                                  .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                                                  .description = LocalizedStringKey("Delete event from calendar"),
                                                                  .icon = "xmark.bin",
                                                                  .title = "Delete event",
                                                                  .action = [this] { openConfirmation(); }})));
}

EventDeleteRowView::~EventDeleteRowView() { sheet_.dismiss(); }

void EventDeleteRowView::setProps(Props props, const UI::Transaction&) { props_ = std::move(props); }

AlertView* EventDeleteRowView::confirmation() const {
  return sheet_.isOpen() ? qobject_cast<AlertView*>(sheet_.widget()) : nullptr;
}

void EventDeleteRowView::openConfirmation() {
  if (sheet_.isOpen()) return;
  selected_ = RecurringDeletionOption::thisEvent;
  std::optional<ChildView> scope;
  if (props_.isRepeating) {
    scope = ChildView{.key = "scope", .make = [this] {
                        return std::make_unique<RecurringEventDeletionView>(RecurringEventDeletionView::Props{
                            .eventSource = props_.eventSource,
                            .mode = RecurringScopeMode::delete_,
                            .selectedOption = RecurringDeletionOption::thisEvent,
                            .onSelectionChanged = [this](RecurringDeletionOption option) { selected_ = option; }});
                      }};
  }
  auto alert = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [this] { sheet_.dismiss(); },
      .title = EventDeletionConfirmationContext::title(props_.isRepeating, props_.eventTitle),
      .description = LocalizedStringKey(props_.deletionContext.descriptionKey()),
      .action = {.title = "Delete event", .style = AlertActionStyle::destructive, .handler = [this] { confirm(); }},
      .onCancel = {},
      .content = std::move(scope)});
  alert->resize(alert->sizeHint());
  sheet_ = UI::OverlayHost::of(*this).presentSheet(
      std::move(alert), {.closesOnEscape = true, .defaultAction = [this] { confirm(); }});
}

void EventDeleteRowView::confirm() {
  // The sheet closes with the send: it belongs to the window and would outlive this editor.
  const auto option = selected_;
  const bool repeating = props_.isRepeating;
  auto onDelete = props_.onDelete;
  auto onDeleteRecurring = props_.onDeleteRecurring;
  sheet_.dismiss();
  if (repeating) {
    if (onDeleteRecurring) onDeleteRecurring(option);
  } else if (onDelete) {
    onDelete();
  }
}

}  // namespace Vorna
