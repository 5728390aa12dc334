/*
 * Turns a widget's enter, leave and hide events, and recheck's test of the pointer position, into
 * one hovered flag; set reports only changes of that flag, inside withAnimation.
 */
#include "platform/UI/HoverTracker.hpp"

#include <QCursor>
#include <QEvent>

#include "platform/UI/Transaction.hpp"

namespace Platform::UI {

HoverTracker::HoverTracker(QWidget& widget, std::function<void(bool)> changed, std::optional<Platform::Animation> animation)
    : QObject(&widget), widget_(&widget), changed_(std::move(changed)), animation_(animation) {
  widget.setAttribute(Qt::WA_Hover);
  widget.installEventFilter(this);
}

void HoverTracker::recheck() {
  QWidget* w = widget_.data();
  if (w != nullptr) {
    set(w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos())));
  }
}

void HoverTracker::set(bool on) {
  // Enter and HoverEnter can both arrive for one entry; the second finds the flag already set and
  // calls nothing back.
  if (on == hovered_) return;
  // Stored before the callback, so hovered() already gives the new state inside it.
  hovered_ = on;
  if (changed_) {
    withAnimation(animation_, [&] { changed_(on); });
  }
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_) {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::HoverEnter:
        set(true);
        break;
      case QEvent::Leave:
      case QEvent::HoverLeave:
      case QEvent::Hide:
        set(false);
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Platform::UI
