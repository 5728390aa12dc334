#pragma once

// A context menu on a widget: a right click, or the keyboard's menu key, shows the items built at
// that moment at the pointer; a menu without items is not shown (the event ends there, so no
// enclosing menu shows instead). The menu is Qt's own popup: it closes on a click elsewhere and
// on Escape by itself, and an open panel does not take the clicks meant for it.
//
//   UI::ContextMenu::attach(*title_, [this]() -> std::vector<UI::MenuItem> {
//     if (id_ == "noArea") return {};
//     return {{tr("Rename"), [this] { send(Rename{}); }}, {tr("Delete"), [this] { send(Delete{});
//     }}};
//   });

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace Platform::UI {

struct MenuItem {
  QString title;
  std::function<void()> action;
  bool enabled = true;
};

class ContextMenu final : public QObject {
  Q_OBJECT
 public:
  // A child of `target`.
  ContextMenu(QWidget& target, std::function<std::vector<MenuItem>()> items);
  // Items that depend on where the menu was asked for (`local` in the target's coordinates), as a
  // hand-drawn view's hit test gives them.
  ContextMenu(QWidget& target, std::function<std::vector<MenuItem>(QPoint local)> items);
  static ContextMenu* attach(QWidget& target, std::function<std::vector<MenuItem>()> items);
  static ContextMenu* attach(QWidget& target, std::function<std::vector<MenuItem>(QPoint local)> items);

  // The menu on screen, if any (tests).
  QMenu* openMenu() const { return open_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> target_;
  std::function<std::vector<MenuItem>(QPoint)> items_;
  QPointer<QMenu> open_;
};

}  // namespace Platform::UI
