/*
 * Runs the question from start to exit code. One event loop serves the window, the request is
 * performed after that loop ends, and notify() may run a second loop until the confirmation is
 * taken. The optional `title` links the phases: it stays empty when the user cancels or closes the
 * window, and the command then ends with success and no notification.
 */
#include "app/Sources/Intents/AddTaskPrompt.hpp"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intents/AddTaskPromptView.hpp"
#include "app/Sources/Intents/IntentCommandLine.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/NotificationsDBus/FreedesktopNotificationPresenter.hpp"
#include "platform/UI/WindowPlacement.hpp"

namespace Vorna {
namespace {

constexpr int windowWidth = 380;
// How long the notification service may take to take the confirmation before the command ends.
constexpr int notificationWaitMilliseconds = 3000;

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Shows the outcome at once on the desktop, whether or not the planner's window is open.
void notify(const std::string& body) {
  Platform::FreedesktopNotificationPresenter presenter;
  Platform::PresentedNotification notification;
  notification.token = 1;
  notification.identifier = "vorna.add-task";
  notification.content.title = LocalizedStringKey("addTaskIntentTitle").localizedText().value_or("");
  notification.content.body = body;
  notification.playSound = false;
  // The callback may run inside show(), before any event loop has started, where quit() has no
  // effect. The flag then skips exec(), which would otherwise wait out the whole timeout.
  bool shown = false;
  presenter.show(notification, [&](std::optional<Platform::NotificationError>) {
    shown = true;
    QCoreApplication::quit();
  });
  if (shown) return;
  // Bounds the wait if the callback does not come; an error passed to the callback ends it just as
  // success does.
  QTimer::singleShot(notificationWaitMilliseconds, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

}  // namespace

int AddTaskPrompt::run(int argc, char** argv) {
  // Tested before QApplication is created, since Qt aborts the process when it cannot connect to a
  // display.
  if (!hasDisplay()) {
    std::fputs("vorna: no display: --ask opens a window; set DISPLAY or WAYLAND_DISPLAY\n", stderr);
    return IntentCommandLine::failed;
  }
  int status = IntentCommandLine::success;
  {
    // The enclosing block destroys the application and the main actor before the executors are
    // shut down below.
    QApplication application(argc, argv);
    const Platform::QtMainActor mainActor;
    std::optional<std::string> title;
    auto view = std::make_unique<AddTaskPromptView>(AddTaskPromptView::Props{
        Platform::makeStore<AddTaskPromptFeature>(AddTaskPromptFeature::State{}),
        [&title](const AddTaskPromptFeature::State& state) {
          // Cancelling calls this as well, with `submitted` empty, so `title` stays empty.
          title = state.submitted;
          QCoreApplication::quit();
        }});
    view->setWindowTitle(QString::fromStdString(LocalizedStringKey("addTaskIntentTitle").localizedText().value_or("")));
    view->resize(windowWidth, view->sizeHint().height());
    // A window of its own, opened from a shortcut or a terminal: in the middle of the screen.
    Platform::UI::WindowPlacement::centre(*view);
    view->show();
    QApplication::exec();
    // The window is gone before the request runs, so it does not linger while the task is added
    // and the notification is awaited.
    view.reset();
    if (title) {
      Platform::IntentRequest request;
      request.verb = Platform::IntentRequest::Verb::addTask;
      request.title = *title;
      const auto answer = IntentCommandLine::perform(request);
      status = IntentCommandLine::print(answer, false, stdout, stderr);
      // A failure is shown in the same way as a confirmation, with its description as the body.
      notify(answer.failure ? answer.failure->description : answer.dialog.value_or(""));
    }
  }
  Platform::Executors::shutdown();
  return status;
}

}  // namespace Vorna
