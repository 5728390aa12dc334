/*
 * Answers a widget's context menu events with a popup whose items come from a callback asked at
 * that moment. Both attach functions and the first constructor lead to the second constructor,
 * which installs the event filter that does the work. Each menu entry keeps its own copy of the
 * action, so the item list can go away while the menu is open.
 */
#include "platform/UI/ContextMenu.hpp"

#include <QContextMenuEvent>

namespace Platform::UI {

// An empty callback is passed on empty: wrapped in the lambda it would get past the `!items_` test
// in eventFilter and throw when called.
ContextMenu::ContextMenu(QWidget& target, std::function<std::vector<MenuItem>()> items)
    : ContextMenu(target, items ? std::function<std::vector<MenuItem>(QPoint)>([items = std::move(items)](QPoint) { return items(); })
                                : std::function<std::vector<MenuItem>(QPoint)>()) {}

ContextMenu::ContextMenu(QWidget& target, std::function<std::vector<MenuItem>(QPoint local)> items)
    : QObject(&target), target_(&target), items_(std::move(items)) {
  target.setContextMenuPolicy(Qt::DefaultContextMenu);
  target.installEventFilter(this);
}

ContextMenu* ContextMenu::attach(QWidget& target, std::function<std::vector<MenuItem>()> items) {
  return new ContextMenu(target, std::move(items));  // owned by `target`
}

ContextMenu* ContextMenu::attach(QWidget& target, std::function<std::vector<MenuItem>(QPoint local)> items) {
  return new ContextMenu(target, std::move(items));  // owned by `target`
}

bool ContextMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched != target_ || event->type() != QEvent::ContextMenu || !items_)
    return false;
  auto* e = static_cast<QContextMenuEvent*>(event);
  const std::vector<MenuItem> items = items_(e->pos());
  e->accept();
  if (items.empty())
    return true;
  if (open_)
    open_->close();
  auto* menu = new QMenu(target_);  // deleted when it closes
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuItem& item : items) {
    QAction* action = menu->addAction(item.title);
    action->setEnabled(item.enabled);
    connect(action, &QAction::triggered, this, [fn = item.action] {
      if (fn)
        fn();
    });
  }
  open_ = menu;
  // Returns at once, unlike exec, so the menu has to live on the heap.
  menu->popup(e->globalPos());
  return true;
}

}  // namespace Platform::UI
