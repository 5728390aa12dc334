#include "app/Sources/Planner/EventEditor/AttendeesRowView.hpp"

#include <utility>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesRowContent.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {


ZelIconButton::Props buttonProps(int count, std::function<void()> action) {
  return {.alignment = ControlAlignment::bottom,
          .buttonLayout = IconButtonLayout::iconText,
          .buttonStyle = count >= 1 ? IconButtonStyle::active : IconButtonStyle::normal,
          .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
          .icon = "person.2",
          .title = "Attendees",
          .text = LocalizedStringKey(AttendeesRowContent::guestsText(count)),
          .action = std::move(action)};
}

}  // namespace

AttendeesRowView::AttendeesRowView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, hstack({.spacing = 8}, reply_.item(),
                             control(button_, buttonProps(props_.otherAttendeeCount, [this] {
                               if (auto open = props_.onOpenAttendees) open();
                             }))));
  apply(UI::Transaction::none());
}

AttendeesRowView::~AttendeesRowView() = default;

void AttendeesRowView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void AttendeesRowView::apply(const UI::Transaction& tx) {
  if (props_.showsReplyControl && props_.replyControl) {
    reply_.show(props_.replyControl->key, props_.replyControl->make, tx);
  } else {
    reply_.clear(tx);
  }
  button_->setProps(buttonProps(props_.otherAttendeeCount,
                                [this] {
                                  if (auto open = props_.onOpenAttendees) open();
                                }),
                    tx);
}

}  // namespace Vorna
