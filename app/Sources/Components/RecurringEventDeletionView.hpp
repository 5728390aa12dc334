#pragma once

// The body of the dialog that asks which occurrences of a repeating event a deletion or an edit
// applies to: a header and three option cards (this event, this and the following ones, all) as
// one radio group. A click or ↑/↓ moves the choice; the owner is told the choice each time the
// view is shown and after every choice, the same one included.

#include <functional>
#include <vector>

#include "app/Sources/Components/RecurringDeletionOption.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/CalendarSource.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class RecurringOptionRow;

class RecurringEventDeletionView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::CalendarSource eventSource;  // both providers offer the same three scopes
    RecurringScopeMode mode = RecurringScopeMode::delete_;
    RecurringDeletionOption selectedOption = RecurringDeletionOption::thisEvent;
    std::function<void(RecurringDeletionOption)> onSelectionChanged;
  };
  explicit RecurringEventDeletionView(Props props, QWidget* parent = nullptr);
  ~RecurringEventDeletionView() override;

  RecurringDeletionOption selectedOption() const { return selected_; }
  const std::vector<RecurringOptionRow*>& rows() const { return rows_; }
  RecurringOptionRow& row(RecurringDeletionOption option) const;
  QString headerText() const;
  // A row's tap: the choice moves there and the owner is told.
  void choose(RecurringDeletionOption option);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  RecurringDeletionOption selected_;
  QLabel* header_ = nullptr;
  std::vector<RecurringOptionRow*> rows_;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
