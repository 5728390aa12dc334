#pragma once

// A place in a body that shows one child chosen by an id: the `if` and `.id(x)` of a declarative
// body. While the id stays, the child stays (with its hover, focus and store); when the id
// changes, the old child leaves and a new one made for the new id comes in, each with its
// transition, under the transaction. An empty slot takes no space and no spacing; it takes or
// frees its space at once while the leaving child's snapshot fades (siblings move under tx).
//
//   UI::Slot<bool> empty_{*this, UI::Transition::opacity()};
//   UI::Slot<std::string> page_{*this};
//   setBody(vstack({}, empty_.item(), page_.item()));
//   empty_.show(nothing, [] { return std::make_unique<EmptyStar>(); }, tx);        // false:
//   nothing page_.show(project.id, [&] { return std::make_unique<ProjectView>(store(project)); },
//   tx);
//
// Slot<bool> shows nothing for false. The child fills the slot; the slot is placed by the
// modifiers of its item.

#include <QPointer>
#include <QWidget>
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/UI/Build.hpp"
#include "platform/UI/Transaction.hpp"
#include "platform/UI/Transition.hpp"

namespace Platform::UI {

class SlotBase {
 public:
  // The slot's widget is made now, as a child of `owner` until item() hands it to a Box.
  explicit SlotBase(QWidget& owner, Transition transition = Transition::opacity());
  virtual ~SlotBase();
  SlotBase(const SlotBase&) = delete;
  SlotBase& operator=(const SlotBase&) = delete;

  // The node for the owner's body (call once). A plain layout can take widget() instead.
  Build::Node item();
  QWidget* widget() const;

  QWidget* currentWidget() const;
  template <class W>
  W* current() const {
    return dynamic_cast<W*>(currentWidget());
  }
  // Children made so far: a test can assert that nothing was rebuilt.
  int made() const { return made_; }
  // The transition of children shown without one of their own.
  void setTransition(Transition t) { transition_ = std::move(t); }

 protected:
  // Replaces the child (none: the slot empties) with `next`; the old one leaves with the
  // transition it came with, the new one comes with `transition`.
  void swap(std::unique_ptr<QWidget> next, const Transaction& tx, const Transition& transition);
  const Transition& defaultTransition() const { return transition_; }

 private:
  class Host;
  std::unique_ptr<QWidget> unplaced_;  // the host until item() gives it away
  QPointer<Host> host_;
  Transition transition_;
  int made_ = 0;
};

template <class Id>
class Slot final : public SlotBase {
 public:
  using SlotBase::SlotBase;

  // Keeps the child while `id` stays; otherwise swaps in make() (a unique_ptr to a widget, or
  // null for nothing).
  template <class Make>
  void show(const Id& id, Make&& make, const Transaction& tx = Transaction::current()) {
    show(id, std::forward<Make>(make), tx, defaultTransition());
  }
  template <class Make>
  void show(const Id& id, Make&& make, const Transaction& tx, const Transition& transition) {
    if constexpr (std::is_same_v<Id, bool>) {
      if (!id) {
        clear(tx);
        return;
      }
    }
    if (id_ && *id_ == id)
      return;
    id_ = id;
    swap(std::unique_ptr<QWidget>(make()), tx, transition);
  }
  // Empties the slot; the child leaves with its transition.
  void clear(const Transaction& tx = Transaction::current()) {
    if (!id_)
      return;
    id_.reset();
    swap(nullptr, tx, defaultTransition());
  }
  const std::optional<Id>& id() const { return id_; }

 private:
  std::optional<Id> id_;
};

}  // namespace Platform::UI
