/*
 * Gives each key of a window to at most one registered shortcut. Registration, removal, owner
 * events and suspensions all lead to refresh, which works out every state anew from entries_ and
 * scopes_ and hands it to Shortcut::apply. Plain QShortcuts take no part in that pass; a
 * suspension switches them off itself and remembers which.
 */
#include "platform/UI/ShortcutRegistry.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/UI/Shortcut.hpp"

namespace Platform::UI {

ShortcutRegistry& ShortcutRegistry::shared() {
  // Owned by the application object, like the other per-process parts of the view layer.
  static QPointer<ShortcutRegistry> instance;
  if (!instance) {
    instance = new ShortcutRegistry(QCoreApplication::instance());
  }
  return *instance;
}

ShortcutRegistry::ShortcutRegistry(QObject* parent) : QObject(parent) {}

ShortcutRegistry::Suspension::Suspension(Suspension&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

ShortcutRegistry::Suspension& ShortcutRegistry::Suspension::operator=(Suspension&& other) noexcept {
  if (this != &other) {
    // The suspension held so far ends before the other is taken over; 0 means none, as ids start
    // at 1.
    if (id_ != 0)
      ShortcutRegistry::shared().endSuspension(id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

ShortcutRegistry::Suspension::~Suspension() {
  // Without the application object, shared() would build a new registry with no parent.
  if (id_ != 0 && QCoreApplication::instance() != nullptr)
    ShortcutRegistry::shared().endSuspension(id_);
}

ShortcutRegistry::Suspension ShortcutRegistry::suspendOutside(QWidget& scope) {
  Scope s{nextScope_++, &scope, scope.window(), {}};
  for (QShortcut* plain : scope.window()->findChildren<QShortcut*>()) {
    // Shortcuts already off are not recorded, so ending this suspension does not enable them. With
    // nested suspensions, those the outer one switched off stay off when the inner one ends.
    if (plain->property("vornaRegistered").toBool() || !plain->isEnabled())
      continue;
    auto* parent = qobject_cast<QWidget*>(plain->parent());
    if (parent != nullptr && (parent == &scope || scope.isAncestorOf(parent)))
      continue;
    plain->setEnabled(false);
    s.switchedOff.emplace_back(plain);
  }
  scopes_.push_back(std::move(s));
  refresh();
  return Suspension(scopes_.back().id);
}

void ShortcutRegistry::endSuspension(int id) {
  auto it =
      std::find_if(scopes_.begin(), scopes_.end(), [id](const Scope& s) { return s.id == id; });
  if (it == scopes_.end())
    return;
  for (auto& plain : it->switchedOff) {
    if (plain)
      plain->setEnabled(true);
  }
  scopes_.erase(it);
  refresh();
}

void ShortcutRegistry::add(Shortcut& s) {
  entries_.push_back(&s);
  if (s.owner_)
    s.owner_->installEventFilter(this);
  refresh();
}

void ShortcutRegistry::remove(Shortcut& s) {
  std::erase(entries_, &s);
  QWidget* owner = s.owner_;
  // One filter serves all shortcuts of an owner, so it stays until the last of them is removed.
  if (owner != nullptr && std::none_of(entries_.begin(), entries_.end(),
                                       [owner](const Shortcut* e) { return e->owner_ == owner; })) {
    owner->removeEventFilter(this);
  }
  refresh();
}

// Dereferences the owner unchecked, so callers test live() first.
bool ShortcutRegistry::suspended(const Shortcut& s) const {
  QWidget* window = s.owner_->window();
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    // A scope whose widget has died is passed over, and an earlier suspension of the window
    // decides.
    if (!it->scope || it->window != window)
      continue;
    // The latest suspension of the window decides: only its own subtree keeps its shortcuts.
    return s.owner_ != it->scope && !it->scope->isAncestorOf(s.owner_);
  }
  return false;
}

void ShortcutRegistry::refresh() {
  if (refreshing_)
    return;
  refreshing_ = true;
  // Filled in registration order. With A and then B on Ctrl+N in one window, A is armed, and B
  // finds the key taken and is refused; once A is hidden it is not entered here, so B is armed.
  std::map<std::pair<const QWidget*, QString>, Shortcut*> holders;
  for (Shortcut* s : entries_) {
    if (!s->live()) {
      s->apply(Shortcut::State::inactive);
    } else if (suspended(*s)) {
      s->apply(Shortcut::State::suspended);
    } else {
      const auto key =
          std::pair{static_cast<const QWidget*>(s->owner_->window()), s->key_.toString()};
      const bool taken = holders.contains(key);
      if (!taken)
        holders.emplace(key, s);
      s->apply(taken ? Shortcut::State::refused : Shortcut::State::armed);
    }
  }
  refreshing_ = false;
}

std::vector<Shortcut*> ShortcutRegistry::shortcuts(const QWidget& window,
                                                   const QKeySequence& key) const {
  std::vector<Shortcut*> out;
  for (Shortcut* s : entries_) {
    if (s->live() && s->owner_->window() == &window && s->key_ == key && !suspended(*s))
      out.push_back(s);
  }
  return out;
}

bool ShortcutRegistry::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    // A new parent can mean another window, and so other shortcuts to compete with.
    case QEvent::ParentChange:
      refresh();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace Platform::UI
