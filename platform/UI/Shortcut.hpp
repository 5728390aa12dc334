#pragma once

// A control's keyboard shortcut. It lives in the control's window (Qt::WindowShortcut) and is
// dead while the control is hidden or disabled, as a QShortcut parented to the control is. All
// shortcuts go through one registry, which keeps Qt from ever seeing two live shortcuts for one
// key in a window (Qt would fire neither): the one registered first holds the key, a later one is
// refused (and logged) for as long as both are live, and takes the key over when the first dies,
// hides or is disabled. While a sheet is up, the shortcuts of its window outside the sheet are
// suspended (ShortcutRegistry::suspendOutside). Escape and Return under a panel or a sheet go to
// the overlay host first, which takes them before any shortcut.
//
//   UI::Shortcut close_{*this, QKeySequence(Qt::Key_Escape), [this] { performAction(); }};
//   UI::Shortcut::make(*button, QKeySequence("Ctrl+N"), [] { ... });   // owned by the button

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QShortcut;

namespace Platform::UI {

class Shortcut final : public QObject {
  Q_OBJECT
 public:
  enum class State {
    armed,      // fires when its window is active and the key is pressed
    inactive,   // disabled, or its control is hidden or disabled, or it has no key
    suspended,  // a sheet is up over its window and it is outside the sheet
    refused,    // another live shortcut of its window holds the key
  };

  // A child of `owner`; as a member of the owner it dies with the member.
  Shortcut(QWidget& owner, QKeySequence key, std::function<void()> action);
  ~Shortcut() override;
  static Shortcut* make(QWidget& owner, QKeySequence key, std::function<void()> action);

  QKeySequence key() const { return key_; }
  void setKey(QKeySequence key);
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // Switched off by its owner (a state of the control, not a conflict).
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }

  State state() const { return state_; }
  bool isArmed() const { return state_ == State::armed; }
  QWidget* owner() const { return owner_; }

  // Runs the action as the key would (tests, accessibility).
  void activate() const;

 private:
  friend class ShortcutRegistry;
  bool live() const;  // enabled, with a key, its control visible and enabled
  void apply(State state);

  QPointer<QWidget> owner_;
  QPointer<QShortcut> shortcut_;
  QKeySequence key_;
  std::function<void()> action_;
  bool enabled_ = true;
  State state_ = State::inactive;
};

}  // namespace Platform::UI
