#pragma once

// One task as a row of a list: the check box (a repeat mark for a repeating task), the start-date
// chip, the title with its project or repeat line, a notes mark and the flags. It shows whether
// the task is selected, highlighted or dragged, follows the pointer, and turns clicks and keys
// into the row feature's actions. Made once per task id by its list (a keyed list keeps it, so
// hover and the row's store survive renewals).
//
// Accessibility: the row is one element labelled with the task's description, offering "Show
// Task Details"; the check box stays an element of its own so the toggle stays reachable.

#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Tasks/TaskFeature.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
class HoverTracker;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class StartDateTagView;
class TaskCheckboxButtonView;
class TaskFlagsView;
class TaskProjectReferenceView;

class TaskView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool showBackground = false;
    bool showProjectTitle = false;
    Platform::Store<TaskFeature> store;
    bool isMock = false;  // a drag preview: never the dragged-slot cover
  };
  enum class Fill { none, marked, hover, background };

  explicit TaskView(Props props, QWidget* parent = nullptr);
  ~TaskView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  // What the row shows now.
  Fill fill() const;
  bool showsSlotCover() const { return shown_.cover; }
  bool isHovering() const { return hovering_; }
  bool showsCheckbox() const;
  bool showsRepeatMark() const;
  bool showsNotesMark() const;
  QString shownTitle() const;
  bool showsPlaceholder() const;
  // The secondary line: the project line, the repeat summary (and its days), or nothing.
  bool showsProjectLine() const;
  std::optional<QString> repeatLine() const;
  TaskCheckboxButtonView* checkbox() const { return checkbox_; }
  StartDateTagView* startTag() const { return startTag_; }
  TaskFlagsView* flags() const { return flags_; }
  TaskProjectReferenceView* projectLine() const { return project_; }

  // Whether the row counts as marked: selected, dragged or highlighted.
  static bool isMarked(const TaskFeature::State& state);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void textScaleChanged() override;

 private:
  struct Shown {
    ZelCore::TaskDo task;
    bool done = false;
    bool isTaskInToday = false;
    bool marked = false;
    bool cover = false;
    bool operator==(const Shown&) const = default;
  };
  Shown project(const TaskFeature::State& state) const;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void paintBackground(QPainter& painter, const QRectF& frame) const;
  void paintCover(QPainter& painter, const QRectF& frame) const;
  void tap();
  void toggle();

  Props props_;
  Shown shown_;
  bool hovering_ = false;
  Platform::UI::StoreRef<TaskFeature> store_;
  Platform::UI::Box* box_ = nullptr;
  TaskCheckboxButtonView* checkbox_ = nullptr;
  Platform::UI::SymbolLeaf* repeat_ = nullptr;
  StartDateTagView* startTag_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::TextLeaf* placeholder_ = nullptr;
  TaskProjectReferenceView* project_ = nullptr;
  Platform::UI::TextLeaf* summary_ = nullptr;
  Platform::UI::TextLeaf* days_ = nullptr;
  Platform::UI::SymbolLeaf* notes_ = nullptr;
  TaskFlagsView* flags_ = nullptr;
  Platform::UI::HoverTracker* hover_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
