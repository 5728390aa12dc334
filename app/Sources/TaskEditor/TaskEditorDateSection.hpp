#pragma once

// The task editor's start-date section, for tasks that do not repeat: the all-day switch (while
// the task has a start date), the date selector with its month calendar, and the start and end
// time selectors (while it has both ends). Times are picked from the time lists, never typed:
// moving the start keeps the duration, and an end at or before the start is refused with a
// warning.

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class AnimatedSwitch;
class ZelSelectorButton;

class TaskEditorDateSection final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<TaskEditorFeature> store;
    // Clears the form's own keyboard focus before a selector acts.
    std::function<void()> clearFocus;
  };
  explicit TaskEditorDateSection(Props props, QWidget* parent = nullptr);
  ~TaskEditorDateSection() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  bool showsAllDayRow() const;
  bool showsTimeRow() const;
  AnimatedSwitch* allDaySwitch() const { return allDay_; }
  ZelSelectorButton* dateButton() const { return date_; }
  ZelSelectorButton* startTimeButton() const { return start_; }
  ZelSelectorButton* endTimeButton() const { return end_; }

  // The pickers' answers, as the time lists give them.
  void allDaySwitched(bool on);
  void startTimeSelected(Platform::Date newStart);
  void endTimeSelected(Platform::Date newEnd);

 private:
  struct Shown {
    std::optional<Platform::Date> start;
    std::optional<Platform::Date> end;
    bool includesTime = false;
    std::optional<Platform::Date> effectiveStart;
    bool operator==(const Shown&) const = default;
  };
  Shown project(const TaskEditorFeature::State& state) const;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void dateButtonTapped();
  void send(TaskEditorFeature::Action action, bool animated) const;

  Props props_;
  Shown shown_;
  Platform::UI::StoreRef<TaskEditorFeature> store_;
  Platform::UI::Box* box_ = nullptr;
  AnimatedSwitch* allDay_ = nullptr;
  ZelSelectorButton* date_ = nullptr;
  ZelSelectorButton* start_ = nullptr;
  ZelSelectorButton* end_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
