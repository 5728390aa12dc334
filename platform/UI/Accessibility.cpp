#include "platform/UI/Accessibility.hpp"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <map>

#include "platform/UI/Box.hpp"

namespace Platform::UI::Accessibility {

namespace {

// The properties, carried by the widget as a child object so they live and die with it.
class Properties final : public QObject {
 public:
  Properties(QWidget& owner, Accessible a) : QObject(&owner), value(std::move(a)) { setObjectName(QStringLiteral("vorna.accessible")); }
  Accessible value;
};

Properties* propertiesOf(const QObject& object) {
  for (QObject* child : object.children()) {
    if (auto* p = dynamic_cast<Properties*>(child)) return p;
  }
  return nullptr;
}

QAccessible::Role defaultRole(QWidget* w) {
  if (qobject_cast<QAbstractButton*>(w) != nullptr) return QAccessible::Button;
  if (qobject_cast<QLineEdit*>(w) != nullptr) return QAccessible::EditableText;
  if (qobject_cast<QLabel*>(w) != nullptr) return QAccessible::StaticText;
  return QAccessible::Client;
}

void applyState(const Accessible& a, QAccessible::State& s) {
  if (a.checked) {
    s.checkable = true;
    s.checked = *a.checked;
  }
  if (a.selected) {
    s.selectable = true;
    s.selected = true;
  }
}

const QString& pressName() { static const QString n = QAccessibleActionInterface::pressAction(); return n; }

// A widget that carries properties: its role, texts, state and named actions come from them.
class WidgetInterface : public QAccessibleWidget {
 public:
  explicit WidgetInterface(QWidget* w) : QAccessibleWidget(w, defaultRole(w)) {}

  const Accessible* props() const {
    const Properties* p = propertiesOf(*object());
    return p != nullptr ? &p->value : nullptr;
  }
  QAccessible::Role role() const override {
    const Accessible* a = props();
    return a != nullptr ? roleOf(*a, QAccessibleWidget::role()) : QAccessibleWidget::role();
  }
  QString text(QAccessible::Text t) const override {
    if (const Accessible* a = props()) {
      if (t == QAccessible::Name && a->label) return *a->label;
      if (t == QAccessible::Description && !a->description.isEmpty()) return a->description;
      if (t == QAccessible::Value && !a->value.isEmpty()) return a->value;
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (const Accessible* a = props()) {
      if (a->hidden) s.invisible = true;
      applyState(*a, s);
    }
    return s;
  }
  int childCount() const override {
    const Accessible* a = props();
    if (a != nullptr && (a->combinesChildren || a->hidden)) return 0;
    return QAccessibleWidget::childCount();
  }
  QAccessibleInterface* child(int index) const override {
    const Accessible* a = props();
    if (a != nullptr && (a->combinesChildren || a->hidden)) return nullptr;
    return QAccessibleWidget::child(index);
  }
  QStringList actionNames() const override {
    QStringList names;
    if (const Accessible* a = props()) {
      for (const auto& action : a->actions) names << action.name;
    }
    if (qobject_cast<QAbstractButton*>(widget()) != nullptr && !names.contains(pressName())) names << pressName();
    return names;
  }
  void doAction(const QString& name) override {
    if (const Accessible* a = props(); a != nullptr && perform(*a, name)) return;
    if (name == pressName()) {
      if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->click();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A painted item of a Box, listed as an element of the Box.
class ElementInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ElementInterface(Box& box, int index) : box_(&box), index_(index) {}

  bool isValid() const override { return box_ != nullptr && index_ < static_cast<int>(box_->elements().size()); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return box_ != nullptr ? box_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return box_ != nullptr ? QAccessible::queryAccessibleInterface(box_.data()) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    const auto e = element();
    if (!e) return {};
    if (t == QAccessible::Name) return e->name;
    if (e->accessible != nullptr && t == QAccessible::Description) return e->accessible->description;
    if (e->accessible != nullptr && t == QAccessible::Value) return e->accessible->value;
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const auto e = element();
    if (!e) return {};
    return QRect(box_->mapToGlobal(e->frame.topLeft().toPoint()), e->frame.size().toSize());
  }
  QAccessible::Role role() const override {
    const auto e = element();
    return e ? e->role : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid() || !box_->isVisible()) s.invisible = true;
    if (const auto e = element(); e && e->accessible != nullptr) applyState(*e->accessible, s);
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    QStringList names;
    if (const auto e = element(); e && e->accessible != nullptr) {
      for (const auto& a : e->accessible->actions) names << a.name;
    }
    return names;
  }
  void doAction(const QString& name) override {
    if (const auto e = element(); e && e->accessible != nullptr) perform(*e->accessible, name);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  std::optional<Box::Element> element() const {
    if (box_ == nullptr) return std::nullopt;
    auto all = box_->elements();
    if (index_ >= static_cast<int>(all.size())) return std::nullopt;
    return all[static_cast<std::size_t>(index_)];
  }
  QPointer<Box> box_;
  int index_;
};

// A Box: its painted elements first, in tree order, then its controls.
class BoxInterface final : public WidgetInterface {
 public:
  explicit BoxInterface(Box* box) : WidgetInterface(box) {}
  ~BoxInterface() override {
    for (const auto& [index, id] : elements_) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override {
    const Accessible* a = props();
    if (a != nullptr && (a->combinesChildren || a->hidden)) return 0;
    return painted() + WidgetInterface::childCount();
  }
  QAccessibleInterface* child(int index) const override {
    const Accessible* a = props();
    if (a != nullptr && (a->combinesChildren || a->hidden)) return nullptr;
    const int n = painted();
    if (index < n) {
      auto it = elements_.find(index);
      if (it == elements_.end()) {
        auto* e = new ElementInterface(*static_cast<Box*>(widget()), index);  // owned by the accessibility cache
        it = elements_.emplace(index, QAccessible::registerAccessibleInterface(e)).first;
      }
      return QAccessible::accessibleInterface(it->second);
    }
    return WidgetInterface::child(index - n);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [index, id] : elements_) {
      if (QAccessible::accessibleInterface(id) == child) return index;
    }
    const int i = WidgetInterface::indexOfChild(child);
    return i < 0 ? i : i + painted();
  }

 private:
  int painted() const { return static_cast<int>(static_cast<Box*>(widget())->elements().size()); }
  mutable std::map<int, QAccessible::Id> elements_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (auto* box = qobject_cast<Box*>(object)) return new BoxInterface(box);  // owned by the cache
  if (auto* w = qobject_cast<QWidget*>(object); w != nullptr && propertiesOf(*w) != nullptr) {
    return new WidgetInterface(w);  // owned by the cache
  }
  return nullptr;
}

}  // namespace

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(&factory);
    return true;
  }();
  (void)installed;
}

void set(QWidget& widget, Accessible accessible) {
  install();
  if (accessible.label) widget.setAccessibleName(*accessible.label);
  if (!accessible.description.isEmpty()) widget.setAccessibleDescription(accessible.description);
  if (Properties* p = propertiesOf(widget)) {
    p->value = std::move(accessible);
    return;
  }
  new Properties(widget, std::move(accessible));  // owned by the widget
  // An interface made before the properties came would not read them: let the factory remake it.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
      iface != nullptr && dynamic_cast<WidgetInterface*>(iface) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
}

const Accessible* of(const QObject& object) {
  const Properties* p = propertiesOf(object);
  return p != nullptr ? &p->value : nullptr;
}

QAccessible::Role roleOf(const Accessible& a, QAccessible::Role fallback) {
  if (a.role) return *a.role;
  if (a.header) return QAccessible::Heading;
  return fallback;
}

QString increaseActionName() { return QAccessibleActionInterface::increaseAction(); }
QString decreaseActionName() { return QAccessibleActionInterface::decreaseAction(); }

bool perform(const Accessible& a, const QString& name) {
  for (const auto& action : a.actions) {
    if (action.name == name) {
      if (action.perform) {
        auto run = action.perform;  // the action may replace the properties
        run();
      }
      return true;
    }
  }
  return false;
}

}  // namespace Platform::UI::Accessibility
