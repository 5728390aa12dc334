#pragma once

// Offscreen test support: one Harness per test process (the QApplication, the Qt main actor, the
// manual frame clock, a text cursor that does not blink), showing widgets, settling renders and animations, finding widgets by
// accessible name, clicking and typing into them, and snapshots to PNG files written when
// VORNA_SNAPSHOTS names a folder. Snapshots are for review, not pixel comparison.

#include <QAccessible>
#include <QApplication>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/UI/DragDrop.hpp"

namespace Platform {
class QtMainActor;
}

namespace Platform::UI::Testing {

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // A top-level window of `size`, shown, activated and settled.
  void show(QWidget& window, QSize size);
  // Flushes renders, posted events and main-actor work, and finishes animations.
  void settle();
  // Renders and posted events only; animations keep running (on the manual clock).
  void flush();
  // Moves the frame clock frame by frame.
  void advance(std::chrono::milliseconds d);

  // The one widget under root whose accessible name is `name`; throws listing the names seen.
  static QWidget& find(QWidget& root, const QString& name);
  // The accessible names and label/button texts under root, in tree order.
  static QStringList texts(const QWidget& root);

  // Writes $VORNA_SNAPSHOTS/<name>.png (after settling); returns the path, or empty when unset.
  QString snapshot(QWidget& widget, std::string_view name);

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<Platform::QtMainActor> mainActor_;
};

// The accessibility tree under root, as assistive technology reads it.
struct AccessibleNode {
  QString name;
  QAccessible::Role role;
  QStringList actions;
  QRect rect;  // global
  QAccessible::State state;
  QString value;
};
// Every element under root in tree order (invisible ones left out).
std::vector<AccessibleNode> accessibleTree(QWidget& root);
// The one element named `name`; throws listing the names seen.
AccessibleNode accessibleElement(QWidget& root, const QString& name);
// Runs the named action of the element named `name`; throws when there is no such element or action.
void performAccessibleAction(QWidget& root, const QString& name, const QString& action);

// A press and release at `at` (default: the centre), as the window system would send them.
void click(QWidget& widget, std::optional<QPoint> at = std::nullopt, Qt::KeyboardModifiers modifiers = {});
// Hover: Enter then a move at the centre.
void hover(QWidget& widget);
void unhover(QWidget& widget);
// Key presses of each character of text, then their releases.
void type(QWidget& widget, const QString& text);

// One wheel event: a trackpad's pixel delta (with its phase) or a mouse's angle delta (120 a notch,
// no phase).
struct Wheel {
  QPoint pixelDelta;
  QPoint angleDelta;
  Qt::ScrollPhase phase = Qt::NoScrollPhase;
  Qt::KeyboardModifiers modifiers = {};
};
// Sends it at `at` in `widget` (default: the centre) to the deepest widget there, as the window
// system would; true when some widget accepted it.
bool wheel(QWidget& widget, const Wheel& input, std::optional<QPointF> at = std::nullopt);

// A press at `from`, moves a point apart to `to`, and a release there, all with the left button,
// sent to the deepest widget under `from` as the window system's implicit grab would (positions in
// `widget`'s coordinates).
void drag(QWidget& widget, QPointF from, QPointF to, bool release = true);
// The same without the press, with the button held (a press already sent).
void dragMove(QWidget& widget, QPointF to);

// Runs the program's drags while it lives, in place of the platform's drag loop. beginDrag is
// recorded; the test then moves the pointer over widgets (enter, move and leave go to the deepest
// widget that accepts drops, and Qt hands an entry a widget refuses to its parents, as the window
// system's drag would) and ends the drag by dropping, cancelling (Escape) or letting another
// application take it. Like on Wayland, the driver knows no cursor position outside the windows.
class DragDriver final : public DragSession {
 public:
  DragDriver();
  ~DragDriver() override;  // a drag still running is cancelled
  DragDriver(const DragDriver&) = delete;
  DragDriver& operator=(const DragDriver&) = delete;

  void start(const DragRequest& request, std::unique_ptr<QMimeData> data,
             std::function<void(Qt::DropAction)> finished) override;

  bool active() const { return finished_ != nullptr; }
  // What the running drag carries (null when none runs).
  const QMimeData* mimeData() const { return data_.get(); }
  // The last drag's request (its image, frame, hot spot, offered actions).
  const DragRequest* request() const { return request_ ? &*request_ : nullptr; }
  QPixmap image() const { return request_ ? request_->image : QPixmap(); }
  int started() const { return started_; }
  // The action the destination under the pointer answered last (none when refused or outside).
  Qt::DropAction proposedAction() const { return accepted_ ? action_ : Qt::IgnoreAction; }

  // The pointer moves to `local` in `widget`.
  void moveTo(QWidget& widget, QPointF local);
  // The pointer leaves the program's windows; the drag goes on.
  void leave();
  // The button is released: the destination under the pointer takes the drop, or refuses it.
  void drop();
  // Escape, or a release where nothing takes the drop.
  void cancel();
  // Another application took the drop with `action`.
  void takenByOtherApplication(Qt::DropAction action);

 private:
  void end(Qt::DropAction action);
  void sendLeave();
  std::optional<DragRequest> request_;
  std::unique_ptr<QMimeData> data_;
  std::function<void(Qt::DropAction)> finished_;
  QPointer<QWidget> target_;  // the deepest drop-accepting widget under the pointer
  QPointF local_;             // the pointer in target_
  bool accepted_ = false;     // some widget took the entry
  Qt::DropAction action_ = Qt::IgnoreAction;
  int started_ = 0;
};

// A drag along a path of (widget, local position) steps, then a drop at the last one (or a cancel
// when `drop` is false). A step without a widget is outside the program's windows.
class SimulatedDragSession {
 public:
  struct Step {
    QPointer<QWidget> widget;
    QPointF local;
  };
  explicit SimulatedDragSession(std::vector<Step> path, bool drop = true) : path_(std::move(path)), drop_(drop) {}
  void run(DragDriver& driver) const;

 private:
  std::vector<Step> path_;
  bool drop_;
};

}  // namespace Platform::UI::Testing
