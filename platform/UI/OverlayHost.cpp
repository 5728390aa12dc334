#include "platform/UI/OverlayHost.hpp"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include "platform/UI/Animated.hpp"
#include "platform/UI/ShortcutRegistry.hpp"

namespace Platform::UI {

namespace {

// The dimmed layer behind a sheet; it takes every press so nothing behind the sheet is reached.
class Backdrop final : public QWidget {
 public:
  Backdrop(QWidget* parent, QColor colour) : QWidget(parent), colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }

 private:
  QColor colour_;
};

bool isEscape(QEvent* e) {
  return (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) &&
         static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
}
bool isReturn(QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
  const int key = static_cast<QKeyEvent*>(e)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A frame kept inside the window (a panel larger than the window keeps its top-left corner there).
QRect keptInside(QRect r, const QRect& window) {
  r.moveLeft(std::clamp(r.left(), window.left(), std::max(window.left(), window.right() + 1 - r.width())));
  r.moveTop(std::clamp(r.top(), window.top(), std::max(window.top(), window.bottom() + 1 - r.height())));
  return r;
}

// Fades a panel in from transparent; lives as the panel's child and takes its opacity effect off
// once the panel is fully shown, so a shown panel paints as it would without the fade.
class AppearFade final : public QObject {
 public:
  AppearFade(QWidget& panel, const Platform::Animation& animation)
      : QObject(&panel), panel_(&panel), effect_(new QGraphicsOpacityEffect(&panel)), opacity_(&panel, 0.0) {
    effect_->setOpacity(0);
    panel.setGraphicsEffect(effect_);  // owned by the panel
    opacity_.onFrame = [this](const double& o) {
      if (effect_) effect_->setOpacity(o);
    };
    opacity_.settled = [this] { finish(); };
    opacity_.set(1.0, Transaction{animation});
    if (!opacity_.isAnimating()) finish();
  }

 private:
  void finish() {
    if (panel_ && effect_ && panel_->graphicsEffect() == effect_) panel_->setGraphicsEffect(nullptr);
    effect_ = nullptr;
  }
  QPointer<QWidget> panel_;
  QPointer<QGraphicsOpacityEffect> effect_;
  Animated<double> opacity_;
};

}  // namespace

namespace detail {
struct Presentation {
  QPointer<OverlayHost> host;
  QPointer<QWidget> widget;    // the panel, or the sheet's card
  QPointer<QWidget> backdrop;  // sheets only
  QPointer<QWidget> previousFocus;
  bool sheet = false;
  bool open = true;
  PanelOptions panel;
  SheetOptions sheetOptions;
  QPoint topLeft;
  ShortcutRegistry::Suspension suspension;  // sheets: the window's other shortcuts are dead
};
}  // namespace detail

void PanelHandle::dismiss(DismissReason reason) const {
  if (auto p = p_.lock(); p && p->open && p->host) {
    p->host->close(p, reason);
  }
}
bool PanelHandle::isOpen() const {
  auto p = p_.lock();
  return p && p->open;
}
void PanelHandle::contentChanged() const {
  if (auto p = p_.lock(); p && p->open && p->host) {
    p->host->refit(*p);
  }
}
QWidget* PanelHandle::widget() const {
  auto p = p_.lock();
  return p ? p->widget.data() : nullptr;
}

OverlayHost& OverlayHost::of(QWidget& any) {
  QWidget* window = any.window();
  if (auto* host = window->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) {
    return *host;
  }
  return *new OverlayHost(*window);  // owned by the window
}

OverlayHost::OverlayHost(QWidget& window) : QObject(&window), window_(&window) {
  window.installEventFilter(this);
}

OverlayHost::~OverlayHost() {
  if (filtering_) qApp->removeEventFilter(this);
  // The window is going away with everything in it: presentations end without callbacks, which
  // could reach owners already destroyed. An owner that outlives its window dismisses its own.
  for (auto& p : stack_) {
    p->open = false;
    p->suspension = {};
  }
}

int OverlayHost::openCount() const { return static_cast<int>(stack_.size()); }

QRect OverlayHost::placement(const QRect& c, QSize size, const Anchor& a, const QRect& window) {
  const int gap = static_cast<int>(a.gap);
  QPoint p;
  switch (a.side) {
    case Placement::trailing: p = {c.right() + 1 + gap, c.center().y() - size.height() / 2 - 2}; break;
    case Placement::leading: p = {c.left() - gap - size.width(), c.center().y() - size.height() / 2 - 2}; break;
    case Placement::bottom: p = {c.left(), c.bottom() + 1 + gap}; break;
    case Placement::top: p = {c.left(), c.top() - gap - size.height()}; break;
  }
  QRect r(p, size);
  // Clamped to the window: in-window overlays cannot hang outside it.
  return keptInside(r, window);
}

PanelHandle OverlayHost::present(std::unique_ptr<QWidget> content, PanelOptions options) {
  auto p = std::make_shared<detail::Presentation>();
  p->host = this;
  p->panel = std::move(options);
  QWidget* w = content.release();
  w->setParent(window_);  // owned by the window from here on
  p->widget = w;
  p->previousFocus = QApplication::focusWidget();
  if (!p->panel.takesFocus && !p->panel.takesMouse) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
  } else if (!p->panel.takesFocus) {
    // Clicks leave the focus where it is; Tab may still move into the rows.
    w->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : w->findChildren<QWidget*>()) {
      child->setFocusPolicy((child->focusPolicy() & Qt::TabFocus) != 0 ? Qt::TabFocus : Qt::NoFocus);
    }
  }
  // A panel taller than the window is shortened to fit; its own list scrolls what no longer shows.
  const QSize size = w->sizeHint().expandedTo(w->minimumSizeHint()).boundedTo(window_->size());
  QRect frame;
  if (p->panel.place) {
    frame = keptInside(p->panel.place(size, window_->rect()), window_->rect());
  } else {
    QRect anchor = window_->rect();
    if (auto* c = p->panel.anchor.control.data()) {
      anchor = QRect(c->mapTo(window_, QPoint(0, 0)), c->size());
    }
    frame = placement(anchor, size, p->panel.anchor, window_->rect());
  }
  p->topLeft = frame.topLeft();
  w->setGeometry(frame);
  if (p->panel.appear) new AppearFade(*w, *p->panel.appear);  // owned by the panel
  w->show();
  w->raise();
  if (p->panel.takesFocus) w->setFocus(Qt::PopupFocusReason);
  stack_.push_back(p);
  updateFilter();
  return PanelHandle(p);
}

SheetHandle OverlayHost::presentSheet(std::unique_ptr<QWidget> content, SheetOptions options) {
  auto p = std::make_shared<detail::Presentation>();
  p->host = this;
  p->sheet = true;
  p->sheetOptions = std::move(options);
  p->previousFocus = QApplication::focusWidget();
  auto* backdrop = new Backdrop(window_, p->sheetOptions.backdrop);
  backdrop->setGeometry(window_->rect());
  backdrop->show();
  backdrop->raise();
  p->backdrop = backdrop;
  QWidget* w = content.release();
  w->setParent(window_);
  w->setMinimumSize(p->sheetOptions.minimumSize);
  p->widget = w;
  refit(*p);
  w->show();
  w->raise();
  w->setFocus(Qt::PopupFocusReason);
  p->suspension = ShortcutRegistry::shared().suspendOutside(*w);
  if (QWidget* first = w->nextInFocusChain(); first != nullptr && w->isAncestorOf(first)) {
    first->setFocus(Qt::TabFocusReason);
  }
  stack_.push_back(p);
  updateFilter();
  return SheetHandle(p);
}

void OverlayHost::refit(detail::Presentation& p) {
  if (!p.widget || !window_) return;
  const QSize size = p.widget->sizeHint().expandedTo(p.widget->minimumSize());
  if (p.sheet) {
    if (p.backdrop) p.backdrop->setGeometry(window_->rect());
    QRect r(QPoint(0, 0), size.boundedTo(window_->size()).expandedTo(p.widget->minimumSize()));
    r.moveCenter(window_->rect().center());
    p.widget->setGeometry(r);
    return;
  }
  // A panel taller than the window is shortened to fit; its own list scrolls what no longer shows.
  const QSize fitted = size.boundedTo(window_->size());
  QRect r(p.topLeft, fitted);  // the top-left corner stays as content grows
  r.moveTop(std::clamp(r.top(), 0, std::max(0, window_->height() - r.height())));
  if (p.panel.place) {
    r = keptInside(p.panel.place(fitted, window_->rect()), window_->rect());
    p.topLeft = r.topLeft();
  } else if (p.panel.anchor.follow && p.panel.anchor.control) {
    auto* c = p.panel.anchor.control.data();
    r = placement(QRect(c->mapTo(window_, QPoint(0, 0)), c->size()), fitted, p.panel.anchor, window_->rect());
    p.topLeft = r.topLeft();
  }
  p.widget->setGeometry(r);
}

void OverlayHost::close(const std::shared_ptr<detail::Presentation>& p, DismissReason reason) {
  if (!p->open) return;
  p->open = false;
  std::erase(stack_, p);
  const bool hadFocus = p->widget && p->widget->isAncestorOf(QApplication::focusWidget());
  if (p->widget) p->widget->deleteLater();
  if (p->widget) p->widget->hide();
  p->suspension = {};  // after the sheet's own shortcuts went with it
  if (p->backdrop) {
    p->backdrop->hide();
    p->backdrop->deleteLater();
  }
  if (hadFocus && p->previousFocus) p->previousFocus->setFocus(Qt::OtherFocusReason);
  updateFilter();
  auto callback = p->sheet ? p->sheetOptions.onDismiss : p->panel.onDismiss;
  if (callback) callback(reason);
}

void OverlayHost::updateFilter() {
  const bool want = !stack_.empty();
  if (want && !filtering_) qApp->installEventFilter(this);
  if (!want && filtering_) qApp->removeEventFilter(this);
  filtering_ = want;
}

std::shared_ptr<detail::Presentation> OverlayHost::topmost(bool (*wants)(const detail::Presentation&)) const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if ((*it)->open && wants(**it)) return *it;
  }
  return nullptr;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* e) {
  if (watched == window_) {
    if (e->type() == QEvent::Resize) {
      for (auto& p : stack_) refit(*p);
    } else if (e->type() == QEvent::WindowDeactivate) {
      for (auto& p : stack_) {
        if (!p->sheet && p->panel.closesOnDeactivate) {
          std::weak_ptr<detail::Presentation> weak = p;
          QTimer::singleShot(0, this, [this, weak] {
            if (auto alive = weak.lock()) close(alive, DismissReason::windowDeactivated);
          });
        }
      }
    }
    return false;
  }
  if (stack_.empty()) return false;
  // A sheet whose content grows or shrinks (rows shown or hidden) is fitted to it again, within
  // the window, so that nothing of it (its buttons at the bottom) falls outside it. The fit waits
  // for the sheet's own layout to take in the change.
  if (e->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
    for (auto& p : stack_) {
      if (p->sheet && p->widget == watched) {
        std::weak_ptr<detail::Presentation> weak = p;
        QTimer::singleShot(0, this, [this, weak] {
          if (auto alive = weak.lock(); alive && alive->open) refit(*alive);
        });
      }
    }
    return false;
  }
  // A panel that follows its anchor moves with it, and with whatever carries it: a toolbar laid
  // out anew moves its items' containers, and the items themselves get no event.
  if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && watched->isWidgetType()) {
    const auto* moved = static_cast<QWidget*>(watched);
    for (auto& p : stack_) {
      const QWidget* anchor = p->panel.anchor.control.data();
      if (!p->sheet && p->panel.anchor.follow && anchor != nullptr && (moved == anchor || moved->isAncestorOf(anchor))) {
        refit(*p);
      }
    }
    return false;
  }
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
    if (!watched->isWidgetType()) return false;
    // A press in a popup (a context menu, a combo box's list) belongs to it: Qt closes the popup
    // on presses outside it by itself, and a panel must not take the choice of a menu item.
    if (static_cast<QWidget*>(watched)->window()->windowType() == Qt::Popup) return false;
    // The topmost presentation decides: a panel closing on outside clicks closes; a sheet's
    // backdrop takes the press itself.
    auto top = stack_.back();
    if (!top->sheet && top->panel.closesOnOutsideClick && top->widget) {
      const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
      const QRect rect(top->widget->mapToGlobal(QPoint(0, 0)), top->widget->size());
      QWidget* anchor = top->panel.anchor.control.data();
      const bool onAnchor = top->panel.anchorPressIsInside && anchor &&
                            (watched == anchor || anchor->isAncestorOf(static_cast<QWidget*>(watched)));
      if (!rect.contains(global) && !onAnchor) {
        const bool passes = top->panel.outsidePressPassesThrough;
        close(top, DismissReason::outsideClick);
        return !passes;  // consumed unless the panel lets it through
      }
    }
    return false;
  }
  if (isEscape(e)) {
    auto responder = topmost([](const detail::Presentation& p) {
      return p.sheet ? p.sheetOptions.closesOnEscape : p.panel.closesOnEscape;
    });
    if (!responder) return false;
    if (e->type() == QEvent::ShortcutOverride) {
      e->accept();
      return true;
    }
    std::weak_ptr<detail::Presentation> weak = responder;
    QTimer::singleShot(0, this, [this, weak] {
      if (auto alive = weak.lock()) close(alive, DismissReason::escape);
    });
    return true;
  }
  if (isReturn(e)) {
    auto top = stack_.back();
    if (!top->sheet || !top->sheetOptions.defaultAction) return false;
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QTextEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr) return false;
    if (e->type() == QEvent::ShortcutOverride) {
      e->accept();
      return true;
    }
    auto action = top->sheetOptions.defaultAction;
    action();
    return true;
  }
  return false;
}

}  // namespace Platform::UI
