#pragma once

// Accessibility names, roles, traits and named actions for widgets and for the painted items of a
// Box. One factory, installed on first use, gives every widget that carries an `Accessible` an
// interface that reports it; a Box lists its labelled painted items (and its texts) as elements
// of its own, in tree order, between its child controls.
//
//   UI::Accessibility::set(row, {.label = taskLabel, .combinesChildren = true,
//                                .actions = {{"Show Task Details", [this] { tap(); }}}});

#include <QAccessible>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace Platform::UI {

struct AccessibleAction {
  QString name;
  std::function<void()> perform;
};

struct Accessible {
  std::optional<QString> label;
  std::optional<QAccessible::Role> role;
  QString description;
  QString value;
  bool hidden = false;            // not offered to assistive technology at all
  bool combinesChildren = false;  // one element: its children are not listed
  bool header = false;            // a heading trait (reported as the Heading role when no role is given)
  std::optional<bool> checked;    // a toggle: checkable, and whether it is on
  bool selected = false;
  // Named actions; an adjustable control (a stepper) offers increaseActionName() and
  // decreaseActionName().
  std::vector<AccessibleAction> actions;
};

// An element a widget paints itself (a bar of a hand-drawn strip, a column of a header), listed
// as a child of the widget for assistive technology.
struct PaintedElement {
  QString label;
  QAccessible::Role role = QAccessible::Button;
  QString value;
  QRectF rect;  // in the widget's coordinates
  std::vector<AccessibleAction> actions;
};

namespace Accessibility {

// Gives `widget` these accessibility properties (replacing earlier ones); the label also becomes
// its accessibleName.
void set(QWidget& widget, Accessible accessible);
// The properties given to a widget, if any.
const Accessible* of(const QObject& object);
// Lists the provider's elements, asked afresh whenever they are read, as the first children of
// `widget` (before its child widgets). A Box lists its painted items this way by itself.
void setElementProvider(QWidget& widget, std::function<std::vector<PaintedElement>()> provider);
// The elements `widget` lists: its provider's, or a Box's painted items.
std::vector<PaintedElement> paintedElements(const QWidget& widget);

// Installs the interface factory (idempotent; set() and Box do it).
void install();

QString increaseActionName();
QString decreaseActionName();

// The role reported for properties that give none: a heading, else `fallback`.
QAccessible::Role roleOf(const Accessible& a, QAccessible::Role fallback);
// Runs the named action; false when there is none of that name.
bool perform(const Accessible& a, const QString& name);

}  // namespace Accessibility

}  // namespace Platform::UI
