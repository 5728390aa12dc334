#include "app/Sources/MainWindow/MainWindow.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include "app/Sources/MainWindow/MainWindowKeys.hpp"
#include "app/Sources/Navigation/ContentView.hpp"
#include "app/Sources/Navigation/OpenSettingsKey.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Undo/UndoManager.hpp"

namespace Vorna {

namespace {
constexpr QSize initialSize(1200, 760);

ScenePhase phaseOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return ScenePhase::active;
    case Qt::ApplicationInactive:
      return ScenePhase::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
      return ScenePhase::background;
  }
  return ScenePhase::inactive;
}
}  // namespace

MainWindow::MainWindow(Platform::Store<AppFeature> store, QWidget* parent)
    : QMainWindow(parent),
      store_(std::move(store)),
      undoManager_(std::make_shared<Platform::UndoManager>()),
      quit_(*this, QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QApplication::quit(); }),
      settings_(*this, QKeySequence(Qt::CTRL | Qt::Key_Comma), [] { Platform::Dependency<OpenSettingsKey>{}()(); }),
      undo_(*this, QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo(false); }),
      redo_(*this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { undo(true); }) {
  setWindowTitle(QStringLiteral("Vorna"));
  setMinimumSize(minimumWidth, minimumHeight);
  resize(initialSize);
  // As the user left it: size, place and maximised state, put back onto a screen that is still
  // there (Qt moves a window whose screen has gone onto one that exists).
  if (const std::string kept = Platform::Shared(MainWindowKeys::geometry).value(); !kept.empty()) {
    restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(kept)));
  }
  auto content = std::make_unique<ContentView>(ContentView::Props{.store = store_, .undoManager = undoManager_});
  content_ = content.get();
  setCentralWidget(content.release());  // the window owns its central widget
  QCoreApplication::instance()->installEventFilter(this);
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState state) { content_->handleScenePhase(phaseOf(state)); });
}

MainWindow::~MainWindow() = default;

void MainWindow::reportVisibility() {
  const QWindow* handle = windowHandle();
  const bool visible = isVisible() && !isMinimized() && handle != nullptr && handle->isExposed();
  if (lastVisibility_ == visible) {
    return;
  }
  lastVisibility_ = visible;
  store_.send(AppFeature::MainWindowVisibilityChanged{visible});
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) {
    return;
  }
  // Only this window's own full-screen changes count; the settings window has none to report.
  const bool fullScreen = isFullScreen();
  if (fullScreen != wasFullScreen_) {
    wasFullScreen_ = fullScreen;
    store_.send(AppFeature::FullScreenToggled{fullScreen}, Platform::Animation::spring(0.15, 0.85, 0.25));
  }
  reportVisibility();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (QWindow* handle = windowHandle()) {
    handle->removeEventFilter(this);
    handle->installEventFilter(this);
  }
  reportVisibility();
}

void MainWindow::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  keepGeometry();
  reportVisibility();
}

void MainWindow::keepGeometry() {
  if (!isVisible() && !testAttribute(Qt::WA_WState_ExplicitShowHide)) return;  // never shown
  Platform::Shared(MainWindowKeys::geometry).set(saveGeometry().toBase64().toStdString());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
    // Ctrl+Q, the session's end and the termination signals all reach the application as this
    // event, before it closes the windows.
    quitting_ = true;
    if (isVisible()) keepGeometry();
  } else if (watched == windowHandle() && event->type() == QEvent::Expose) {
    // Seen after the window system has handled it, so isExposed() is already the new state.
    QMetaObject::invokeMethod(this, [this] { reportVisibility(); }, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!quitting_) {
    // The desktop's close (the title bar's button, the window manager) only hides the window: the
    // program, its store and its reminders keep running until a quit.
    event->ignore();
    hide();
    return;
  }
  // The quit closes every window on its way out.
  QMainWindow::closeEvent(event);
}

bool MainWindow::textFieldHasFocus() {
  const QWidget* focused = QApplication::focusWidget();
  return qobject_cast<const QLineEdit*>(focused) != nullptr || qobject_cast<const QTextEdit*>(focused) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(focused) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(focused) != nullptr;
}

void MainWindow::undo(bool redo) {
  if (textFieldHasFocus()) {
    return;  // the field undoes its own typing
  }
  Platform::spawn(Platform::MainActor::executor(), [manager = undoManager_, redo]() -> Platform::Async<void> {
    static_cast<void>(redo ? co_await manager->redo() : co_await manager->undo());
  });
}

}  // namespace Vorna
