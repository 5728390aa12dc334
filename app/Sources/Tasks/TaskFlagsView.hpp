#pragma once

// The status marks at the end of a task row, left to right: tags exist, the scheduled time range
// is over, the reminder, the deadline. A due or overdue item is red. Decided from the task, the
// moment it is drawn and the user's calendar; it sends nothing.

#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class TaskFlagsView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::TaskDo task;
  };

  struct Reminder {
    bool bellOnly = false;           // a repeating task: the bell alone
    std::optional<std::string> day;  // a reminder passed before today
    std::string time;
    bool red = false;
    bool operator==(const Reminder&) const = default;
  };
  struct Deadline {
    std::string text;
    bool red = false;
    bool operator==(const Deadline&) const = default;
  };
  struct Content {
    bool tags = false;
    bool timePassed = false;
    std::optional<Reminder> reminder;
    std::optional<Deadline> deadline;
    bool operator==(const Content&) const = default;
  };
  static Content content(const ZelCore::TaskDo& task, Platform::Date now,
                         const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
  // Open, in an ordinary list, with a timed range whose end is now or earlier.
  static bool isScheduledTimePassed(const ZelCore::TaskDo& task, Platform::Date now);

  explicit TaskFlagsView(Props props, QWidget* parent = nullptr);
  ~TaskFlagsView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Content& shown() const { return shown_; }

 protected:
  void textScaleChanged() override;

 private:
  void render(const Platform::UI::Transaction& tx);

  Props props_;
  Content shown_;
  bool rendered_ = false;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::SymbolLeaf* tag_ = nullptr;
  Platform::UI::SymbolLeaf* clock_ = nullptr;
  Platform::UI::TextLeaf* reminderDay_ = nullptr;
  Platform::UI::TextLeaf* reminderTime_ = nullptr;
  Platform::UI::SymbolLeaf* bell_ = nullptr;
  Platform::UI::SymbolLeaf* flag_ = nullptr;
  Platform::UI::TextLeaf* deadline_ = nullptr;
};

}  // namespace Vorna
