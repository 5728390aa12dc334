#pragma once

// The small date chip of a task row: the day an open task starts (with its start time when it has
// one), or the day a completed task was completed. Nothing for deleted tasks, for tasks without a
// start, and, for open tasks, in a Today list or when the task repeats. It only displays.

#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class StartDateTagView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::TaskDo task;
    bool isTaskInToday = false;
  };

  // What the chip shows, decided from the task and the moment it is drawn.
  struct Content {
    enum class Kind { none, start, completion };
    Kind kind = Kind::none;
    std::string day;                  // the day label, or the completion day
    std::optional<std::string> time;  // "HH:mm" of a timed start
    bool operator==(const Content&) const = default;
  };
  static Content content(const ZelCore::TaskDo& task, bool isTaskInToday, Platform::Date now,
                         const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

  explicit StartDateTagView(Props props, QWidget* parent = nullptr);
  ~StartDateTagView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Content& shown() const { return shown_; }

 protected:
  void textScaleChanged() override;

 private:
  void render(const Platform::UI::Transaction& tx);

  Props props_;
  Content shown_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::TextLeaf* day_ = nullptr;
  Platform::UI::TextLeaf* time_ = nullptr;
  Platform::UI::TextLeaf* completion_ = nullptr;
};

}  // namespace Vorna
