#pragma once

// The last row of the event editor: a trash button at the trailing edge that opens the delete
// confirmation, worded by who takes part and who owns the event, with the choice of scope for an
// occurrence of a repeating event (this event, this and following, all), starting at this event
// each time it opens.

#include <functional>
#include <string>

#include "app/Sources/Components/RecurringDeletionOption.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/EventDeletionConfirmationContext.hpp"
#include "core/Sources/Models/CalendarSource.hpp"
#include "platform/UI/OverlayHost.hpp"

namespace Vorna {

class AlertView;
class ZelIconButton;

class EventDeleteRowView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    EventDeletionConfirmationContext deletionContext;
    std::string eventTitle;
    bool isRepeating = false;  // an occurrence of a series (it has a series id)
    ZelCore::CalendarSource eventSource;
    std::function<void()> onDelete;                                // a single event
    std::function<void(RecurringDeletionOption)> onDeleteRecurring;  // an occurrence, with its scope
  };

  explicit EventDeleteRowView(Props props, QWidget* parent = nullptr);
  ~EventDeleteRowView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  ZelIconButton& trashButton() const { return *trash_; }
  // The open confirmation, or null.
  AlertView* confirmation() const;
  RecurringDeletionOption selectedDeletionOption() const { return selected_; }

  void openConfirmation();

 private:
  void confirm();

  Props props_;
  RecurringDeletionOption selected_ = RecurringDeletionOption::thisEvent;
  ZelIconButton* trash_ = nullptr;
  Platform::UI::SheetHandle sheet_;
};

}  // namespace Vorna
