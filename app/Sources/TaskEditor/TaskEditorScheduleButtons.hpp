#pragma once

// The reminder, deadline and repeat buttons of the task editor's bottom row. Each opens its picker
// in a selector panel: the reminder's time list, the deadline's month calendar, the repeat menu.
// A button whose value is set shows its icon and text in the active style, otherwise its icon
// alone. Choosing "Custom..." in the repeat menu asks the host for the full repeat sheet once the
// menu's panel has closed.

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class ZelSelectorButton;

class TaskEditorScheduleButtons final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<TaskEditorFeature> store;
    std::function<void()> clearFocus;            // the form's own keyboard focus
    std::function<void()> onCustomRecurrence;    // after the repeat menu closed on "Custom..."
  };
  explicit TaskEditorScheduleButtons(Props props, QWidget* parent = nullptr);
  ~TaskEditorScheduleButtons() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  ZelSelectorButton* reminderButton() const { return reminder_; }
  ZelSelectorButton* deadlineButton() const { return deadline_; }
  ZelSelectorButton* repeatButton() const { return repeat_; }
  bool showsReminder() const;
  bool showsDeadline() const;

 private:
  struct Shown {
    std::optional<Platform::Date> reminder;
    std::optional<Platform::Date> deadline;
    bool repeating = false;
    std::optional<ZelCore::Recurrence> recurrence;
    std::optional<Platform::Date> effectiveStart;
    bool operator==(const Shown&) const = default;
  };
  Shown project(const TaskEditorFeature::State& state) const;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void tapped(FieldType field, TaskEditorFeature::Action action);
  void repeatMenuClosed();
  void send(TaskEditorFeature::Action action, bool animated) const;

  Props props_;
  bool customRequested_ = false;
  Platform::UI::StoreRef<TaskEditorFeature> store_;
  Platform::UI::Box* box_ = nullptr;
  ZelSelectorButton* reminder_ = nullptr;
  ZelSelectorButton* deadline_ = nullptr;
  ZelSelectorButton* repeat_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
