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
char name[] = "vorna-ui-test";
char* argv[] = {name, nullptr};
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
