#pragma once

// The one registry of the program's keyboard shortcuts (Shortcut registers itself). It decides
// which shortcut holds a key in each window: of the live ones (enabled, control visible and
// enabled, not suspended) the first registered holds it and the others are refused, so Qt never
// sees an ambiguous key. It re-decides whenever a shortcut's control is shown, hidden, enabled,
// disabled or moved, and when a suspension begins or ends.
//
// Suspension: while a sheet is up, every shortcut of its window outside the sheet is dead. The
// overlay host holds one Suspension per sheet; plain QShortcuts of the window that were enabled
// when the sheet came up (not made through Shortcut) are switched off with it and back on after.

#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <vector>

namespace Platform::UI {

class Shortcut;

class ShortcutRegistry final : public QObject {
  Q_OBJECT
 public:
  static ShortcutRegistry& shared();

  // Ends the suspension it names when destroyed.
  class Suspension {
   public:
    Suspension() = default;
    Suspension(Suspension&& other) noexcept;
    Suspension& operator=(Suspension&& other) noexcept;
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;
    ~Suspension();

   private:
    friend class ShortcutRegistry;
    explicit Suspension(int id) : id_(id) {}
    int id_ = 0;
  };
  // Suspends every shortcut of `scope`'s window outside `scope` until the result is destroyed.
  // Suspensions nest: the latest one of a window decides.
  [[nodiscard]] Suspension suspendOutside(QWidget& scope);

  // The live shortcuts of `window` bound to `key`, the one holding it first (tests, diagnostics).
  std::vector<Shortcut*> shortcuts(const QWidget& window, const QKeySequence& key) const;

  // Decides again now (the registry does this itself on every change it sees).
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class Shortcut;
  explicit ShortcutRegistry(QObject* parent);
  void add(Shortcut& s);
  void remove(Shortcut& s);
  void endSuspension(int id);
  bool suspended(const Shortcut& s) const;

  struct Scope {
    int id;
    QPointer<QWidget> scope;
    QPointer<QWidget> window;
    std::vector<QPointer<QShortcut>> switchedOff;  // plain QShortcuts to switch back on
  };
  std::vector<Shortcut*> entries_;  // in registration order
  std::vector<Scope> scopes_;
  int nextScope_ = 1;
  bool refreshing_ = false;
};

}  // namespace Platform::UI
