#include "platform/UI/UITesting.hpp"

#include <QAbstractButton>
#include <QDir>
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <cstdlib>
#include <stdexcept>

#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI::Testing {

namespace {
int argc = 1;
char programName[] = "vorna-ui-test";
char* argv[] = {programName, nullptr};
}  // namespace

Harness::Harness() {
  if (QApplication::instance() == nullptr) {
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  mainActor_ = std::make_unique<Platform::QtMainActor>();
  Animator::shared().useManualClock(true);
}

Harness::~Harness() {
  // Work still posted (ends of cancelled tasks) runs before the main actor goes.
  for (int i = 0; i < 8; ++i) {
    settle();
    QCoreApplication::processEvents();
  }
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

void Harness::flush() {
  for (int i = 0; i < 8; ++i) {
    RenderScheduler::shared().flush();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (!RenderScheduler::shared().hasDirty()) break;
  }
}

void Harness::settle() {
  for (int i = 0; i < 8; ++i) {
    flush();
    Animator::shared().finishAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (Animator::shared().idle() && !RenderScheduler::shared().hasDirty()) break;
  }
}

void Harness::advance(std::chrono::milliseconds d) {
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
  if (folder == nullptr || *folder == '\0') return {};
  settle();
  QDir dir(QString::fromLocal8Bit(folder));
  dir.mkpath(QStringLiteral("."));
  const QString path =
      dir.filePath(QString::fromUtf8(snapshotName.data(), static_cast<qsizetype>(snapshotName.size())) + QStringLiteral(".png"));
  widget.grab().save(path, "PNG");
  return path;
}

namespace {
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
  i->actionInterface()->doAction(action);
}

void click(QWidget& widget, std::optional<QPoint> at, Qt::KeyboardModifiers modifiers) {
  const QPointF local = at ? QPointF(*at) : QPointF(widget.rect().center());
  const QPointF global = widget.mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, modifiers);
  QApplication::sendEvent(&widget, &press);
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
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&widget, &release);
  }
}

}  // namespace Platform::UI::Testing
