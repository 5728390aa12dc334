/*
 * Drives widgets in tests without a real pointer, keyboard or wall clock. The harness owns the
 * application and main actor and brings views to rest by alternating renders, events and animation
 * ends. Free functions send synthetic input or read the accessibility tree. DragDriver stands in
 * for the window system's drag loop: start() records a drag, moveTo() sends enter, move and leave
 * events, and drop() or cancel() ends it and reports the action. SimulatedDragSession replays a
 * recorded path through a driver.
 */
#include "platform/UI/UITesting.hpp"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QDir>
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI::Testing {

namespace {
// QApplication keeps references to argc and argv for as long as it lives, so they cannot be
// locals.
int argc = 1;
char programName[] = "vorna-ui-test";
char* argv[] = {programName, nullptr};
}  // namespace

Harness::Harness() {
  // An application that already exists is used as it is; app_ then stays empty and the destructor
  // leaves that application alone.
  if (QApplication::instance() == nullptr) {
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  mainActor_ = std::make_unique<Platform::QtMainActor>();
  // From here on, animations are moved by advance() and settle().
  Animator::shared().useManualClock(true);
  // The text cursor blinks on the wall clock: steady, a focused field looks the same whenever it
  // is grabbed.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
}

Harness::~Harness() {
  // Work still posted (ends of cancelled tasks) runs before the main actor goes.
  for (int i = 0; i < 8; ++i) {
    settle();
    QCoreApplication::processEvents();
  }
  // The main actor was made after the application and goes before it.
  mainActor_.reset();
  app_.reset();
}

void Harness::show(QWidget& window, QSize size) {
  window.resize(size);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  settle();
}

// Rendering can post events and handling events can dirty views again, so the two alternate until
// nothing is dirty. Eight rounds are the limit, so a view that dirties itself on each render
// cannot hang a test.
void Harness::flush() {
  for (int i = 0; i < 8; ++i) {
    RenderScheduler::shared().flush();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (!RenderScheduler::shared().hasDirty()) break;
  }
}

// Finishing an animation may dirty views or start another one, so flushing and finishing repeat
// until both are quiet, again for at most eight rounds.
void Harness::settle() {
  for (int i = 0; i < 8; ++i) {
    flush();
    Animator::shared().finishAll();
    // Objects given to deleteLater() need this explicit send, as processEvents() called outside an
    // event loop leaves them waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (Animator::shared().idle() && !RenderScheduler::shared().hasDirty()) break;
  }
}

void Harness::advance(std::chrono::milliseconds d) {
  // Pending renders run first, so that animations they start get the whole of `d`; the second
  // flush shows what the step changed.
  flush();
  Animator::shared().advance(d);
  flush();
}

QWidget& Harness::find(QWidget& root, const QString& accessibleName) {
  QWidget* found = nullptr;
  int count = 0;
  QStringList seen;
  auto visit = [&](QWidget* w) {
    if (!w->accessibleName().isEmpty()) seen << w->accessibleName();
    if (w->accessibleName() == accessibleName) {
      found = w;
      ++count;
    }
  };
  // findChildren() leaves out the root, so it is visited separately. Hidden widgets count too, and
  // both no match and several matches throw, listing the names that were seen.
  visit(&root);
  for (QWidget* w : root.findChildren<QWidget*>()) visit(w);
  if (count != 1) {
    throw std::runtime_error(QStringLiteral("%1 widgets named \"%2\"; names: %3")
                                 .arg(count)
                                 .arg(accessibleName, seen.join(QStringLiteral(", ")))
                                 .toStdString());
  }
  return *found;
}

QStringList Harness::texts(const QWidget& root) {
  QStringList out;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    // Visibility is judged relative to the root, so this also works before the root is shown,
    // while anything under a hidden ancestor below it is skipped.
    if (!w->isVisibleTo(&root)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      out << label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      out << button->text();
    }
  }
  return out;
}

QString Harness::snapshot(QWidget& widget, std::string_view snapshotName) {
  const char* folder = std::getenv("VORNA_SNAPSHOTS");
  // Without a folder nothing is settled or grabbed, and the empty path tells the caller so.
  if (folder == nullptr || *folder == '\0') return {};
  settle();
  QDir dir(QString::fromLocal8Bit(folder));
  // Creates the folder itself, with its parents, if it does not exist.
  dir.mkpath(QStringLiteral("."));
  const QString path =
      dir.filePath(QString::fromUtf8(snapshotName.data(), static_cast<qsizetype>(snapshotName.size())) + QStringLiteral(".png"));
  widget.grab().save(path, "PNG");
  return path;
}

namespace {
// Visits depth first, a parent before its children. An invisible element hides its whole subtree,
// and the depth limit bounds the recursion.
template <class Visit>
void walk(QAccessibleInterface* iface, Visit& visit, int depth = 0) {
  if (iface == nullptr || !iface->isValid() || depth > 64) return;
  if (iface->state().invisible) return;
  visit(iface);
  for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), visit, depth + 1);
}
QStringList actionsOf(QAccessibleInterface* iface) {
  auto* a = iface->actionInterface();
  return a != nullptr ? a->actionNames() : QStringList();
}
QAccessibleInterface* findElement(QWidget& root, const QString& name) {
  QAccessibleInterface* found = nullptr;
  int count = 0;
  QStringList seen;
  auto visit = [&](QAccessibleInterface* i) {
    const QString n = i->text(QAccessible::Name);
    if (!n.isEmpty()) seen << n;
    if (n == name) {
      found = i;
      ++count;
    }
  };
  walk(QAccessible::queryAccessibleInterface(&root), visit);
  // The name must match exactly one visible element, so a test cannot act on the wrong one of two.
  if (count != 1) {
    throw std::runtime_error(QStringLiteral("%1 accessible elements named \"%2\"; names: %3")
                                 .arg(count)
                                 .arg(name, seen.join(QStringLiteral(", ")))
                                 .toStdString());
  }
  return found;
}
}  // namespace

std::vector<AccessibleNode> accessibleTree(QWidget& root) {
  std::vector<AccessibleNode> out;
  auto visit = [&](QAccessibleInterface* i) {
    out.push_back({i->text(QAccessible::Name), i->role(), actionsOf(i), i->rect(), i->state(), i->text(QAccessible::Value)});
  };
  walk(QAccessible::queryAccessibleInterface(&root), visit);
  return out;
}

AccessibleNode accessibleElement(QWidget& root, const QString& name) {
  QAccessibleInterface* i = findElement(root, name);
  return {i->text(QAccessible::Name), i->role(), actionsOf(i), i->rect(), i->state(), i->text(QAccessible::Value)};
}

void performAccessibleAction(QWidget& root, const QString& name, const QString& action) {
  QAccessibleInterface* i = findElement(root, name);
  if (!actionsOf(i).contains(action)) {
    throw std::runtime_error(QStringLiteral("\"%1\" has no action \"%2\"").arg(name, action).toStdString());
  }
  // The action was found in the list from actionsOf(), so the action interface is not null here.
  i->actionInterface()->doAction(action);
}

bool wheel(QWidget& widget, const Wheel& input, std::optional<QPointF> at) {
  const QPointF local = at ? *at : QPointF(widget.rect().center());
  // The wheel goes to the deepest child under the point, as a real one would, with the position
  // mapped into that child.
  QWidget* target = widget.childAt(local.toPoint());
  if (target == nullptr) target = &widget;
  const QPointF there = target->mapFrom(&widget, local);
  const QPointF global = widget.mapToGlobal(local);
  QWheelEvent event(there, global, input.pixelDelta, input.angleDelta, Qt::NoButton, input.modifiers, input.phase,
                    false, Qt::MouseEventSynthesizedByApplication);
  // Events start out accepted; clearing the flag keeps a wheel that nobody handled from being
  // reported as taken.
  event.setAccepted(false);
  QApplication::sendEvent(target, &event);
  return event.isAccepted();
}

// Both events go straight to the given widget, with no search for a child under the point as
// drag() does.
void click(QWidget& widget, std::optional<QPoint> at, Qt::KeyboardModifiers modifiers) {
  const QPointF local = at ? QPointF(*at) : QPointF(widget.rect().center());
  const QPointF global = widget.mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, modifiers);
  QApplication::sendEvent(&widget, &press);
  // The left button caused the release but is no longer held, hence no button in the held set.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, modifiers);
  QApplication::sendEvent(&widget, &release);
}

void hover(QWidget& widget) {
  const QPointF local(widget.rect().center());
  QEnterEvent enter(local, local, widget.mapToGlobal(local));
  QApplication::sendEvent(&widget, &enter);
}

void unhover(QWidget& widget) {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&widget, &leave);
}

void type(QWidget& widget, const QString& text) {
  for (const QChar c : text) {
    // The key code is 0 and only the text is carried, which is enough for text entry but not for
    // handlers that compare keys.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&widget, &release);
  }
}

namespace {
// Where the window system would deliver a drag at `p` of `window`: the deepest widget there that
// accepts drops (Qt's own choice of the drag target).
QWidget* dropTargetAt(QWidget& window, QPoint p) {
  QWidget* w = window.childAt(p);
  if (w == nullptr) w = &window;
  while (w != nullptr && !w->isWindow() && !w->acceptDrops()) w = w->parentWidget();
  // The climb also stops at the window, so the window's own acceptDrops() still has to be checked.
  return w != nullptr && w->acceptDrops() ? w : nullptr;
}

QWidget* pressTargetAt(QWidget& widget, QPointF p) {
  QWidget* child = widget.childAt(p.toPoint());
  return child != nullptr ? child : &widget;
}

// It outlives a drag() without release, so later dragMove() calls reach the same widget, and it
// turns null if that widget is destroyed.
thread_local QPointer<QWidget> grabbed;  // the widget a test press went to
}  // namespace

namespace {
// Where a point of `widget` lies in its window, as the window system reports a pointer.
QPointF inWindow(const QWidget& widget, QPointF local) {
  const QWidget* top = widget.window();
  // Only the origin is mapped in whole points; adding `local` afterwards keeps its fraction.
  return top == &widget ? local : QPointF(widget.mapTo(top, QPoint(0, 0))) + local;
}
}  // namespace

// Mimics the implicit mouse grab: the widget that got the press also gets the moves and the
// release, even when the pointer has left it.
void drag(QWidget& widget, QPointF from, QPointF to, bool release) {
  QWidget* target = pressTargetAt(widget, from);
  grabbed = target;
  const QPointF local = target->mapFrom(&widget, from);
  QMouseEvent press(QEvent::MouseButtonPress, local, inWindow(*target, local), target->mapToGlobal(local), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  const double distance = QLineF(from, to).length();
  // One move for about each point of distance: 2.5 gives 3 steps, at thirds of the way. No
  // distance still gives one move, and the last step lands exactly on `to`.
  const int steps = std::max(1, static_cast<int>(std::ceil(distance)));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    dragMove(widget, from + (to - from) * t);
  }
  // Handlers may have destroyed the pressed widget during the moves; then there is nothing to
  // release.
  if (!release || !grabbed) return;
  const QPointF end = grabbed->mapFrom(&widget, to);
  QMouseEvent up(QEvent::MouseButtonRelease, end, inWindow(*grabbed, end), grabbed->mapToGlobal(end), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(grabbed, &up);
  grabbed = nullptr;
}

void dragMove(QWidget& widget, QPointF to) {
  QWidget* target = grabbed ? grabbed.data() : pressTargetAt(widget, to);
  const QPointF local = target->mapFrom(&widget, to);
  QMouseEvent move(QEvent::MouseMove, local, inWindow(*target, local), target->mapToGlobal(local), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
}

DragDriver::DragDriver() { DragSession::install(this); }

DragDriver::~DragDriver() {
  // A running drag is ended while the driver is still installed, so its target gets a leave and
  // its finish callback runs.
  if (active()) cancel();
  DragSession::install(nullptr);
}

// Only records the drag and takes ownership of its data; no widget hears of it until the first
// moveTo().
void DragDriver::start(const DragRequest& request, std::unique_ptr<QMimeData> data,
                       std::function<void(Qt::DropAction)> finished) {
  request_ = request;
  data_ = std::move(data);
  finished_ = std::move(finished);
  ++started_;
  target_ = nullptr;
  accepted_ = false;
  action_ = Qt::IgnoreAction;
}

void DragDriver::moveTo(QWidget& widget, QPointF local) {
  if (!active()) return;
  QWidget* window = widget.window();
  const QPointF inWindow = widget.mapTo(window, local);
  QPointer<QWidget> target = dropTargetAt(*window, inWindow.toPoint());
  const Qt::DropActions offered = request_->item.actions;
  // Still over the same widget: it gets a further move, unless it refused the entry, in which case
  // it hears nothing until the drag has left it and come back.
  if (target == target_ && target) {
    local_ = target->mapFrom(window, inWindow);
    if (!accepted_) return;
    QDragMoveEvent move(local_.toPoint(), offered, data_.get(), Qt::LeftButton, Qt::NoModifier);
    // The last agreed action is proposed again, so a handler that merely accepts the move keeps
    // it.
    move.setDropAction(action_);
    QApplication::sendEvent(target, &move);
    action_ = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    return;
  }
  // The old target gets its leave before the new one gets its enter.
  sendLeave();
  if (!target) {
    // Runs queued calls posted by the leave handler, as leave() does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return;
  }
  target_ = target;
  local_ = target->mapFrom(window, inWindow);
  QDragEnterEvent enter(local_.toPoint(), offered, data_.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);  // Qt offers a refused entry to the parents
  accepted_ = enter.isAccepted();
  // The enter handler may have destroyed the widget, so the guarded pointer is checked again.
  if (!accepted_ || !target) return;
  // An entry is always followed by a move, as the window system's drag does.
  QDragMoveEvent move(local_.toPoint(), offered, data_.get(), Qt::LeftButton, Qt::NoModifier);
  move.setDropAction(enter.dropAction());
  QApplication::sendEvent(target, &move);
  action_ = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

void DragDriver::sendLeave() {
  // A target that refused the entry gets no leave either; the state is reset in both cases.
  if (target_ && accepted_) {
    QDragLeaveEvent leaveEvent;
    QApplication::sendEvent(target_, &leaveEvent);
  }
  target_ = nullptr;
  accepted_ = false;
  action_ = Qt::IgnoreAction;
}

void DragDriver::leave() {
  sendLeave();
  // What a destination does once it knows no entry follows runs now, as it would within the
  // window system's drag loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void DragDriver::drop() {
  if (!active()) return;
  // A drop with no willing target becomes a cancel, so a target that accepted the entry but
  // refused the last move gets a leave instead of a drop.
  if (!target_ || !accepted_ || action_ == Qt::IgnoreAction) {
    cancel();
    return;
  }
  QDropEvent dropEvent(local_, request_->item.actions, data_.get(), Qt::LeftButton, Qt::NoModifier);
  dropEvent.setDropAction(action_);
  QApplication::sendEvent(target_, &dropEvent);
  const Qt::DropAction result = dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
  // Cleared directly, not through sendLeave(), because a drop ends the visit and no leave follows
  // it.
  target_ = nullptr;
  accepted_ = false;
  end(result);
}

void DragDriver::cancel() {
  if (!active()) return;
  leave();
  end(Qt::IgnoreAction);
}

void DragDriver::takenByOtherApplication(Qt::DropAction action) {
  if (!active()) return;
  // To this application's widgets the drag simply leaves; the source hears the other side's action
  // if it was among those offered, otherwise that it was ignored.
  leave();
  end(request_->item.actions.testFlag(action) ? action : Qt::IgnoreAction);
}

void DragDriver::end(Qt::DropAction action) {
  // The callback is moved out and the data freed before it is called, so it may start another drag
  // without its new state being overwritten, but it cannot read the old data.
  auto finished = std::exchange(finished_, nullptr);
  data_.reset();
  if (finished) finished(action);
}

void SimulatedDragSession::run(DragDriver& driver) const {
  for (const auto& step : path_) {
    // A step without a widget stands for the pointer being over none of them, so the current
    // target is left.
    if (step.widget) {
      driver.moveTo(*step.widget, step.local);
    } else {
      driver.leave();
    }
  }
  if (drop_) {
    driver.drop();
  } else {
    driver.cancel();
  }
}

}  // namespace Platform::UI::Testing
