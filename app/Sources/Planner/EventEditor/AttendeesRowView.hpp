#pragma once

// The editor's attendees row: the user's reply control (given by the form, shown only when the
// user is invited together with others) and a button summarising the guests that opens the
// attendee list.

#include <functional>
#include <optional>

#include "app/Sources/Components/ChildView.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Slot.hpp"

namespace Vorna {

class ZelIconButton;

class AttendeesRowView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    int otherAttendeeCount = 0;
    bool showsReplyControl = false;     // AttendeesRowContent::showsReplyControl
    std::optional<ChildView> replyControl;  // the "Your status" button
    std::function<void()> onOpenAttendees;
  };

  explicit AttendeesRowView(Props props, QWidget* parent = nullptr);
  ~AttendeesRowView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  ZelIconButton& attendeesButton() const { return *button_; }
  QWidget* replyControl() const { return reply_.currentWidget(); }

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  ZelIconButton* button_ = nullptr;
  Platform::UI::Slot<std::string> reply_{*this};
};

}  // namespace Vorna
