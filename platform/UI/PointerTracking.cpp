/*
 * Recognises a drag or a pan by filtering the mouse events of a widget and its whole subtree. Both
 * recognisers store the press position, let the press through and compare later moves with it;
 * past the threshold they send the content a fake release, report through callbacks and swallow
 * the real release. The fake one passes through the same filters, which know it by its far-off
 * position and leave their state alone. While panning, PanRecognizer filters the application as
 * well.
 */
#include "platform/UI/PointerTracking.hpp"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace Platform::UI {

namespace detail {

void filterTree(QWidget& root, QObject& filter) {
  root.installEventFilter(&filter);
  for (QWidget* child : root.findChildren<QWidget*>()) child->installEventFilter(&filter);
}

void followNewChild(QEvent* event, QObject& filter) {
  if (event->type() != QEvent::ChildAdded) return;
  auto* child = static_cast<QChildEvent*>(event)->child();
  if (auto* widget = qobject_cast<QWidget*>(child)) {
    widget->removeEventFilter(&filter);  // never twice
    filterTree(*widget, filter);
  }
}

// The position lies far outside the widget, so a button sees a release beside it and does not
// click. sendEvent() delivers at once, so the calling filter is entered again during this call; it
// recognises the event by x <= -1e4, which -1e5 satisfies.
void cancelPress(QObject* widget, Qt::MouseButton button) {
  auto* w = qobject_cast<QWidget*>(widget);
  if (w == nullptr) return;
  const QPointF away(-1e5, -1e5);
  QMouseEvent release(QEvent::MouseButtonRelease, away, w->mapToGlobal(away), button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

}  // namespace detail

namespace {
QPointF windowPos(const QMouseEvent* e) { return e->scenePosition(); }

// True for an editable field that holds the focus; a read-only one answers false, so a press on it
// can still start a pan.
bool editingText(QObject* watched) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (w == nullptr || !w->hasFocus()) return false;
  if (auto* line = qobject_cast<QLineEdit*>(w)) return !line->isReadOnly();
  if (auto* text = qobject_cast<QTextEdit*>(w)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly();
  // The viewport of a text edit takes its mouse events.
  if (w->parentWidget() != nullptr) {
    if (auto* text = qobject_cast<QTextEdit*>(w->parentWidget())) return !text->isReadOnly() && text->hasFocus();
  }
  return false;
}
}  // namespace

DragStartDetector::DragStartDetector(QWidget& widget, Options options) : QObject(&widget), root_(&widget), options_(options) {
  detail::filterTree(widget, *this);
}

bool DragStartDetector::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      detail::followNewChild(event, *this);
      return false;
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      // A press a child ignores is seen again at its parents: starting over is harmless.
      pressedAt_ = windowPos(e);
      reported_ = false;
      swallowRelease_ = false;
      return false;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!pressedAt_ || reported_ || !(e->buttons() & Qt::LeftButton)) return false;
      const double d = QLineF(*pressedAt_, windowPos(e)).length();
      // With the default threshold of 3, a move of exactly 3 points counts only when inclusive is
      // set; (2, 3), about 3.6 long, counts either way.
      if (options_.inclusive ? d < options_.threshold : d <= options_.threshold) return false;
      // Set before cancelPress() and the callback, since both can bring further events into this
      // filter; reported_ then keeps this press from reporting twice.
      reported_ = true;
      swallowRelease_ = true;
      const QPointF at = windowPos(e);
      detail::cancelPress(watched, Qt::LeftButton);
      if (options_.deferred) {
        QPointer<DragStartDetector> self(this);
        QTimer::singleShot(0, this, [self, at] {
          if (self && self->began) self->began(at);
        });
      } else if (began) {
        auto callback = began;
        callback(at);
      }
      return options_.swallowCrossingEvent;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      if (e->position().x() <= -1e4) return false;  // our own cancel
      pressedAt_.reset();
      reported_ = false;
      return std::exchange(swallowRelease_, false);
    }
    default:
      return false;
  }
}

PanRecognizer::PanRecognizer(QWidget& widget, Options options) : QObject(&widget), root_(&widget), options_(options) {
  detail::filterTree(widget, *this);
}

PanRecognizer::~PanRecognizer() {
  // At shutdown the application object may already be gone, and qApp would be null.
  if (QCoreApplication::instance() != nullptr) qApp->removeEventFilter(this);
}

// Ends a pan or a press still short of the threshold, but only a begun pan is reported. The state
// is reset before the callback, so panning() is already false there. swallowRelease_ stays set, so
// after Escape the release still to come does not reach the content.
void PanRecognizer::cancel() {
  const bool was = panning_;
  panning_ = false;
  pressedAt_.reset();
  qApp->removeEventFilter(this);
  if (was && cancelled) cancelled(last_);
}

void PanRecognizer::finish() {
  panning_ = false;
  pressedAt_.reset();
  qApp->removeEventFilter(this);
  if (ended) ended(last_);
}

bool PanRecognizer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp) {
    // While panning: Escape anywhere, or the window losing the pointer, cancels.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      cancel();
      return true;
    }
    if (event->type() == QEvent::ApplicationDeactivate) cancel();
    return false;
  }
  switch (event->type()) {
    case QEvent::ChildAdded:
      detail::followNewChild(event, *this);
      return false;
    case QEvent::Hide:
      // Descendants are filtered too, so without the root_ test hiding any child would end the
      // pan.
      if (watched == root_ && (panning_ || pressedAt_)) cancel();
      return false;
    case QEvent::WindowDeactivate:
      if (watched == root_ && panning_) cancel();
      return false;
    case QEvent::KeyPress:
      if (panning_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
      }
      return false;
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != options_.button) return false;
      if (panning_) return false;
      if (editingText(watched)) return false;
      pressedAt_ = windowPos(e);
      last_ = *pressedAt_;
      swallowRelease_ = false;
      return false;  // the content gets its press
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!pressedAt_) return false;
      if (!(e->buttons() & options_.button)) {
        cancel();  // the release went elsewhere
        return false;
      }
      last_ = windowPos(e);
      if (!panning_) {
        // Reaching the threshold exactly is enough here: with 4, a move of (4, 0) begins the pan.
        // That move is reported by began alone; changed starts with the next one.
        if (QLineF(*pressedAt_, last_).length() < options_.threshold) return false;
        panning_ = true;
        swallowRelease_ = true;
        detail::cancelPress(watched, options_.button);
        // From here until cancel() or finish() the filter also sees events meant for widgets
        // outside the tree, so Escape ends the pan wherever the focus is.
        qApp->installEventFilter(this);
        if (began) began(last_);
        return true;
      }
      if (changed) changed(last_);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != options_.button || e->position().x() <= -1e4) return false;
      last_ = windowPos(e);
      if (panning_) {
        finish();
      } else {
        pressedAt_.reset();
      }
      // After a press that never became a pan the flag is false, and the release goes on to the
      // content as a normal click.
      return std::exchange(swallowRelease_, false);
    }
    default:
      return false;
  }
}

}  // namespace Platform::UI
