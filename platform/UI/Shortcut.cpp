/*
 * Wraps a QShortcut that is enabled only by the registry's decision. Construction, destruction and
 * changes of the key or the enabled flag notify the registry, whose refresh reads live() and
 * answers through apply(). A key press then reaches activate() by the QShortcut's signal.
 */
#include "platform/UI/Shortcut.hpp"

#include <QShortcut>

#include "platform/Log/Logger.hpp"
#include "platform/UI/ShortcutRegistry.hpp"

namespace Platform::UI {

namespace {
const Platform::Logger& logger() {
  static const Platform::Logger l("Shortcuts");
  return l;
}
}  // namespace

Shortcut::Shortcut(QWidget& owner, QKeySequence key, std::function<void()> action)
    : QObject(&owner), owner_(&owner), key_(std::move(key)), action_(std::move(action)) {
  auto* shortcut = new QShortcut(key_, &owner);  // owned by the control; deleted with this
  shortcut->setContext(Qt::WindowShortcut);
  // Off until the registry arms it, so a key that is already held is not doubled even briefly.
  shortcut->setEnabled(false);
  // suspendOutside skips objects with this property; otherwise the end of a suspension could
  // switch this one on against the registry's decision.
  shortcut->setProperty("vornaRegistered", true);
  connect(shortcut, &QShortcut::activated, this, [this] { activate(); });
  connect(shortcut, &QShortcut::activatedAmbiguously, this, [this] {
    // Only a plain QShortcut made outside the registry can collide with this one.
    logger().error("Key {} is bound twice in one window; neither binding fires",
                   Platform::pub(key_.toString(QKeySequence::PortableText).toStdString()));
  });
  shortcut_ = shortcut;
  // Comes last, because add refreshes at once and live() needs shortcut_ set.
  ShortcutRegistry::shared().add(*this);
}

Shortcut::~Shortcut() {
  ShortcutRegistry::shared().remove(*this);
  // The QShortcut is a child of the owner, not of this object, so it could outlive it; the pointer
  // is null if the owner deleted it first.
  delete shortcut_.data();
}

Shortcut* Shortcut::make(QWidget& owner, QKeySequence key, std::function<void()> action) {
  return new Shortcut(owner, std::move(key), std::move(action));  // owned by `owner`
}

void Shortcut::setKey(QKeySequence key) {
  if (key == key_)
    return;
  key_ = std::move(key);
  if (shortcut_)
    shortcut_->setKey(key_);
  ShortcutRegistry::shared().refresh();
}

void Shortcut::setEnabled(bool enabled) {
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  ShortcutRegistry::shared().refresh();
}

void Shortcut::activate() const {
  if (action_) {
    auto action = action_;  // the action may replace or destroy this shortcut
    action();
  }
}

bool Shortcut::live() const {
  return enabled_ && !key_.isEmpty() && owner_ && shortcut_ && owner_->isVisible() &&
         owner_->isEnabled();
}

void Shortcut::apply(State state) {
  // Every refresh applies a state again, so only the change into refused is logged.
  if (state == State::refused && state_ != State::refused) {
    logger().error("Key {} already has a live shortcut in this window; the later one is refused",
                   Platform::pub(key_.toString(QKeySequence::PortableText).toStdString()));
  }
  state_ = state;
  if (shortcut_)
    shortcut_->setEnabled(state == State::armed);
}

}  // namespace Platform::UI
