#pragma once

// Offscreen test support: one Harness per test process (the QApplication, the Qt main actor, the
// manual frame clock), showing widgets, settling renders and animations, finding widgets by
// accessible name, clicking and typing into them, and snapshots to PNG files written when
// VORNA_SNAPSHOTS names a folder. Snapshots are for review, not pixel comparison.

#include <QAccessible>
#include <QApplication>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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

}  // namespace Platform::UI::Testing
