#pragma once

// A task row that can be dragged and, when its list asks, can take other dragged tasks. The drag
// carries the task's id (to our own lists) and its title as plain text (to other programs, "New
// Task" when untitled). While tasks pass over a row that takes drops, the row feature records
// where they would land; when the drag ends on one of our destinations the task moves there, and
// Escape, a drop outside any destination or into another program moves nothing.

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Tasks/TaskFeature.hpp"
#include "platform/Feature/Store.hpp"

namespace Platform::UI {
class Box;
class DragSource;
class DropTarget;
struct DragItem;
struct DragOutcome;
}  // namespace Platform::UI

namespace Vorna {

class TaskView;

class DraggableTaskView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool detectsDrop = false;
    bool allowsTaskInteraction = true;
    bool showBackground = false;
    bool showsDragHandle = false;
    bool showProjectTitle = false;
    Platform::Store<TaskFeature> store;
    bool isMock = false;
  };
  static constexpr double previewMinWidth = 220;
  static constexpr double previewMaxWidth = 320;

  explicit DraggableTaskView(Props props, QWidget* parent = nullptr);
  ~DraggableTaskView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  const Props& props() const { return props_; }
  TaskView* row() const { return row_; }
  bool isDropTarget() const { return drop_ != nullptr; }
  bool showsDragHandle() const;

  // The drag's item for a drag starting now, or none when this task is already being dragged.
  std::optional<Platform::UI::DragItem> dragItem();
  // What the drag's end does: a drop on one of our destinations moves the task, anything else
  // clears the drag.
  void dragEnded(const Platform::UI::DragOutcome& outcome);
  // The image the drag carries: the row as a card.
  QPixmap preview() const;

 private:
  void applyInteraction();

  Props props_;
  Platform::UI::Box* box_ = nullptr;
  TaskView* row_ = nullptr;
  Platform::UI::DragSource* source_ = nullptr;
  Platform::UI::DropTarget* drop_ = nullptr;
};

}  // namespace Vorna
