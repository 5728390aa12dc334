/*
 * Answers assistive technology's queries about widgets, and about items a widget merely paints,
 * through Qt's accessibility interfaces. Properties and element providers hang on a widget as
 * child objects; the factory looks for them when Qt asks for an interface and picks the matching
 * class, or returns null to leave the widget to Qt. The interfaces look their data up again on
 * each query, so later changes need no new interface. Only the first properties or provider can
 * find an interface of the wrong class already cached, which is then deleted so that the factory
 * runs again. Painted items are known by their position in the current list.
 */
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

// The widget's element provider, carried as a child object like the properties.
class ElementProvider final : public QObject {
 public:
  ElementProvider(QWidget& owner, std::function<std::vector<PaintedElement>()> f) : QObject(&owner), provide(std::move(f)) {
    setObjectName(QStringLiteral("vorna.accessible.elements"));
  }
  std::function<std::vector<PaintedElement>()> provide;
};

// Walks the direct children with dynamic_cast, because the class has no Q_OBJECT macro and
// qobject_cast would not work on it. The same goes for propertiesOf().
ElementProvider* providerOf(const QObject& object) {
  for (QObject* child : object.children()) {
    if (auto* p = dynamic_cast<ElementProvider*>(child)) return p;
  }
  return nullptr;
}

Properties* propertiesOf(const QObject& object) {
  for (QObject* child : object.children()) {
    if (auto* p = dynamic_cast<Properties*>(child)) return p;
  }
  return nullptr;
}

// Only a starting value handed to the base class: WidgetInterface::role() lets a given role or the
// header trait override it.
QAccessible::Role defaultRole(QWidget* w) {
  if (qobject_cast<QAbstractButton*>(w) != nullptr) return QAccessible::Button;
  if (qobject_cast<QLineEdit*>(w) != nullptr) return QAccessible::EditableText;
  if (qobject_cast<QLabel*>(w) != nullptr) return QAccessible::StaticText;
  return QAccessible::Client;
}

// Only adds flags and clears none that Qt has set. A `checked` that holds false still sets
// checkable, so a toggle that is off is reported as a toggle; `selected` being false adds nothing,
// not even selectable.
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

  // Looked up on each call instead of being stored, because the properties may arrive or be
  // replaced after the interface is made.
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
      // The label is optional, so one that is present but empty still wins and blanks the name,
      // while an empty description or value falls through to the widget's own text.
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
    // child() applies the same condition; the two must agree, or a client would count children it
    // then cannot fetch.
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
    // A button can be pressed even when its properties name no such action; the check avoids
    // listing press twice when they do.
    if (qobject_cast<QAbstractButton*>(widget()) != nullptr && !names.contains(pressName())) names << pressName();
    return names;
  }
  void doAction(const QString& name) override {
    // A given action takes precedence over the click below, so a button with its own press action
    // does not also click. perform() returns true for a matching name even when the action has no
    // function, and then nothing runs at all.
    if (const Accessible* a = props(); a != nullptr && perform(*a, name)) return;
    if (name == pressName()) {
      if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->click();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A painted item of a widget (a Box's leaf, a provider's element), listed as an element of it.
class ElementInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ElementInterface(QWidget& owner, int index) : owner_(&owner), index_(index) {}

  // Asks for the current list, so an item that has dropped off the end makes its interface invalid
  // without anyone telling it.
  bool isValid() const override { return owner_ != nullptr && index_ < static_cast<int>(paintedElements(*owner_).size()); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_ != nullptr ? owner_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  // An item has no QObject of its own, so the owner widget's interface is its way up the tree.
  QAccessibleInterface* parent() const override { return owner_ != nullptr ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  // Each query builds the owner's whole list again through element(), so the answer is current but
  // costs one provider call, or one pass over the Box.
  QString text(QAccessible::Text t) const override {
    const auto e = element();
    if (!e) return {};
    if (t == QAccessible::Name) return e->label;
    if (t == QAccessible::Value) return e->value;
    if (t == QAccessible::Description) {
      const Accessible* a = accessible();
      return a != nullptr ? a->description : QString();
    }
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const auto e = element();
    if (!e) return {};
    // The rectangle is in the owner's coordinates and Qt expects screen ones: an item at (10, 5)
    // in a widget whose corner is at (100, 200) is reported at (110, 205), with its size
    // unchanged.
    return QRect(owner_->mapToGlobal(e->rect.topLeft().toPoint()), e->rect.size().toSize());
  }
  QAccessible::Role role() const override {
    const auto e = element();
    return e ? e->role : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid() || !owner_->isVisible()) s.invisible = true;
    if (const Accessible* a = accessible()) applyState(*a, s);
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast matters because of the two base classes: the action base lies at another address
    // than `this`, and the void pointer loses the type needed to adjust it.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    QStringList names;
    if (const auto e = element()) {
      for (const auto& a : e->actions) names << a.name;
    }
    return names;
  }
  void doAction(const QString& name) override {
    const auto e = element();
    if (!e) return;
    for (const auto& a : e->actions) {
      // Unlike perform(), this passes over an entry without a function, so a later one of the same
      // name can still run. The entry is a copy, so the action may change the owner's list while
      // it runs.
      if (a.name == name && a.perform) {
        auto run = a.perform;
        run();
        return;
      }
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Empty once the widget is gone or its list has become too short for this index, so callers must
  // test the result before they use it.
  std::optional<PaintedElement> element() const {
    if (owner_ == nullptr) return std::nullopt;
    auto all = paintedElements(*owner_);
    if (index_ >= static_cast<int>(all.size())) return std::nullopt;
    return std::move(all[static_cast<std::size_t>(index_)]);
  }
  // A Box's item keeps its full properties (description, toggle and selection state).
  const Accessible* accessible() const {
    auto* box = qobject_cast<Box*>(owner_.data());
    // index_ counts along paintedElements(), which matches box->elements() only when no provider
    // has put its own items in front. With a provider the same index could name another item, so
    // nothing is returned.
    if (box == nullptr || providerOf(*box) != nullptr) return nullptr;
    const auto all = box->elements();
    return index_ < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(index_)].accessible : nullptr;
  }
  // Turns null when the widget is destroyed, which the methods above check for, since the
  // accessibility cache may hold this object longer.
  QPointer<QWidget> owner_;
  int index_;
};

// A widget with painted elements (a Box, or one with a provider): those first, in order, then its
// child widgets.
class PaintedInterface final : public WidgetInterface {
 public:
  explicit PaintedInterface(QWidget* widget) : WidgetInterface(widget) {}
  ~PaintedInterface() override {
    // The item interfaces belong to the cache, not to this object, so they are removed from it by
    // id when their parent goes.
    for (const auto& [index, id] : elements_) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override {
    const Accessible* a = props();
    if (a != nullptr && (a->combinesChildren || a->hidden)) return 0;
    // With 3 painted items and 2 child widgets this gives 5: indices 0 to 2 are the items, and
    // index 3 is child widget 0.
    return painted() + WidgetInterface::childCount();
  }
  QAccessibleInterface* child(int index) const override {
    const Accessible* a = props();
    if (a != nullptr && (a->combinesChildren || a->hidden)) return nullptr;
    const int n = painted();
    if (index < n) {
      // One interface is made per index and then reused, so a client sees the same object each
      // time. It stands for a position, not for an item: after the list is reordered, index 1
      // describes whatever is second now.
      auto it = elements_.find(index);
      if (it == elements_.end()) {
        auto* e = new ElementInterface(*widget(), index);  // owned by the accessibility cache
        it = elements_.emplace(index, QAccessible::registerAccessibleInterface(e)).first;
      }
      // Fetched by id and not kept as a pointer, because the cache owns the object and can delete
      // it.
      return QAccessible::accessibleInterface(it->second);
    }
    return WidgetInterface::child(index - n);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [index, id] : elements_) {
      if (QAccessible::accessibleInterface(id) == child) return index;
    }
    const int i = WidgetInterface::indexOfChild(child);
    // Reverses the shift made in child(), leaving a negative "not found" as it is.
    return i < 0 ? i : i + painted();
  }

 private:
  int painted() const { return static_cast<int>(paintedElements(*widget()).size()); }
  // Mutable because child() is const but fills it on demand.
  mutable std::map<int, QAccessible::Id> elements_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  // The order of the tests decides the class. A Box or a widget with a provider gets
  // PaintedInterface even if it has properties too, as that class inherits their handling;
  // WidgetInterface is for properties alone.
  if (auto* box = qobject_cast<Box*>(object)) return new PaintedInterface(box);  // owned by the cache
  if (auto* w = qobject_cast<QWidget*>(object); w != nullptr && providerOf(*w) != nullptr) {
    return new PaintedInterface(w);  // owned by the cache
  }
  if (auto* w = qobject_cast<QWidget*>(object); w != nullptr && propertiesOf(*w) != nullptr) {
    return new WidgetInterface(w);  // owned by the cache
  }
  return nullptr;
}

}  // namespace

void install() {
  // The static's initialiser runs once, so repeated calls from set() and setElementProvider() do
  // not register the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(&factory);
    return true;
  }();
  (void)installed;
}

void set(QWidget& widget, Accessible accessible) {
  install();
  // Must come before `accessible` is moved from below. A missing label or an empty description
  // leaves the widget's earlier Qt text in place instead of clearing it.
  if (accessible.label) widget.setAccessibleName(*accessible.label);
  if (!accessible.description.isEmpty()) widget.setAccessibleDescription(accessible.description);
  if (Properties* p = propertiesOf(widget)) {
    // Replaced in place: the interface finds the new values at its next query, and pointers handed
    // out by of() stay valid but see new contents.
    p->value = std::move(accessible);
    return;
  }
  new Properties(widget, std::move(accessible));  // owned by the widget
  // An interface made before the properties came would not read them: let the factory remake it.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
      iface != nullptr && dynamic_cast<WidgetInterface*>(iface) == nullptr) {
    // Not reached when nothing was cached, because the query above has then just run the factory
    // with the properties already attached. A PaintedInterface passes the cast as well, being
    // derived from WidgetInterface.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
}

void setElementProvider(QWidget& widget, std::function<std::vector<PaintedElement>()> provider) {
  install();
  if (ElementProvider* p = providerOf(widget)) {
    p->provide = std::move(provider);
    return;
  }
  new ElementProvider(widget, std::move(provider));  // owned by the widget
  // A WidgetInterface left by an earlier set() is not enough here, since it lists no painted
  // items, so the test asks for PaintedInterface itself.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
      iface != nullptr && dynamic_cast<PaintedInterface*>(iface) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
}

std::vector<PaintedElement> paintedElements(const QWidget& widget) {
  std::vector<PaintedElement> out;
  // A provider holding an empty function counts as none; calling it would throw.
  if (const ElementProvider* p = providerOf(widget); p != nullptr && p->provide) {
    out = p->provide();
    // A plain widget is finished here, while a Box goes on and adds its own items after the
    // provider's.
    if (qobject_cast<const Box*>(&widget) == nullptr) return out;
  }
  if (const auto* box = qobject_cast<const Box*>(&widget)) {
    for (const auto& e : box->elements()) {
      PaintedElement element{.label = e.name, .role = e.role, .value = {}, .rect = e.frame, .actions = {}};
      // An item without properties, such as a bare text, keeps an empty value and no actions.
      // Description, toggle and selection state have no place in PaintedElement, so
      // ElementInterface::accessible() fetches them from the Box.
      if (e.accessible != nullptr) {
        element.value = e.accessible->value;
        element.actions = e.accessible->actions;
      }
      out.push_back(std::move(element));
    }
  }
  return out;
}

// The pointer leads into the widget's child object, so it must not be kept beyond the widget's
// life.
const Accessible* of(const QObject& object) {
  const Properties* p = propertiesOf(object);
  return p != nullptr ? &p->value : nullptr;
}

// An explicit role beats the header trait, so a header given the Button role is reported as a
// button.
QAccessible::Role roleOf(const Accessible& a, QAccessible::Role fallback) {
  if (a.role) return *a.role;
  if (a.header) return QAccessible::Heading;
  return fallback;
}

QString increaseActionName() { return QAccessibleActionInterface::increaseAction(); }
QString decreaseActionName() { return QAccessibleActionInterface::decreaseAction(); }

// Stops at the first action with that name. True means the name was found, not that something ran:
// an action without a function also returns true, which keeps WidgetInterface::doAction() from
// falling back to a click.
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
