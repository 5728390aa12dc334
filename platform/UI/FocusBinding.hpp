#pragma once

// A focus binding from an optional field enum to the focused widget, both ways: set() moves Qt's
// focus; focus moved by the user updates the value. Observers see (old, now) for every change,
// programmatic ones included. Focus moved by window activation leaves the value alone, or an
// editor's submit-on-blur would fire on every application switch.
//
//   enum class Field { title, notes };
//   UI::FocusBinding<Field> focus_{*this};
//   focus_.attach(*titleEdit_, Field::title);
//   focus_.sync(store_, [](const State& s) { return s.focusedField; },
//               [](std::optional<Field> f) { return Action{SetFocus{f}}; });

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Feature/Store.hpp"

namespace Platform::UI {

class FocusBindingBase : public QObject {
  Q_OBJECT
 public:
  explicit FocusBindingBase(QWidget& scope);
  ~FocusBindingBase() override;

 protected:
  void attachWidget(QWidget& widget, int field);
  std::optional<int> current() const { return value_; }
  void setField(std::optional<int> field);
  Platform::Subscription observeField(std::function<void(std::optional<int>, std::optional<int>)> observer);

 private:
  void focusChanged(QWidget* old, QWidget* now);
  void update(std::optional<int> next);
  QPointer<QWidget> scope_;
  std::vector<std::pair<QPointer<QWidget>, int>> fields_;
  std::optional<int> value_;
  std::vector<std::shared_ptr<std::function<void(std::optional<int>, std::optional<int>)>>> observers_;
  bool applying_ = false;
};

template <class Field>
class FocusBinding final : public FocusBindingBase {
 public:
  explicit FocusBinding(QWidget& scope) : FocusBindingBase(scope) {}

  // Qt::StrongFocus unless the widget already takes focus.
  void attach(QWidget& widget, Field field) { attachWidget(widget, static_cast<int>(field)); }
  std::optional<Field> value() const {
    const auto v = current();
    return v ? std::optional<Field>(static_cast<Field>(*v)) : std::nullopt;
  }
  // Moves Qt's focus to the field's widget, or clears it.
  void set(std::optional<Field> field) { setField(field ? std::optional<int>(static_cast<int>(*field)) : std::nullopt); }
  [[nodiscard]] Platform::Subscription observe(std::function<void(std::optional<Field>, std::optional<Field>)> observer) {
    return observeField([observer = std::move(observer)](std::optional<int> old, std::optional<int> now) {
      auto cast = [](std::optional<int> v) { return v ? std::optional<Field>(static_cast<Field>(*v)) : std::nullopt; };
      observer(cast(old), cast(now));
    });
  }

  // Keeps the binding and a store's field equal: the store's value moves focus; a focus change
  // sends makeAction(now) only when the store differs, so it cannot echo.
  template <class S, class A, class Proj, class MakeAction>
  void sync(const Platform::StoreOf<S, A>& store, Proj current, MakeAction makeAction) {
    set(current(store.state()));
    storeWatch_ = store.observe(current, [this](const std::optional<Field>& now) { set(now); });
    focusWatch_ = observe([store, current, makeAction](std::optional<Field>, std::optional<Field> now) {
      if (store.isPresent() && current(store.state()) != now) store.send(makeAction(now));
    });
  }

 private:
  Platform::Subscription storeWatch_;
  Platform::Subscription focusWatch_;
};

}  // namespace Platform::UI
