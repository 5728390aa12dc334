#include <malloc.h>

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreUnavailableError.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intents/IntentCommandLine.hpp"
#include "app/Sources/MainWindow/MainWindow.hpp"
#include "app/Sources/Navigation/DesktopEntry.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/Utils/QuitProbe.hpp"
#include "app/Sources/Utils/StartupProbe.hpp"
#include "app/Sources/VornaMacOSApp.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/ConcurrencyQt/QtMainActor.hpp"
#include "platform/ConcurrencyQt/TerminationSignals.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/SingleInstance/SingleInstance.hpp"
#include "platform/UI/FontConfigurationLoad.hpp"
#include "platform/UI/ScreenColormap.hpp"
#include "platform/WebView/WebView.hpp"

namespace {

constexpr std::string_view usage =
    "Usage: vorna [--version] [--help] [LINK]\n"
    "       vorna intent add-task|projects|sections|task-lists|tasks [OPTIONS]\n"
    "Starts the Vorna planner. Its data lives in $VORNA_HOME if set, else $XDG_DATA_HOME/vorna.\n"
    "LINK (kobrant://today, kobrant://task-editor?id=...) opens a page or a task, or adds a task;\n"
    "when Vorna is running already, the running one opens it.\n"
    "`vorna intent` adds a task or lists projects, sections, tasks and task lists as JSON lines,\n"
    "through the running Vorna when there is one, without a window (`vorna intent --help`).\n";

constexpr int mallocArenas = 2;

bool hasDisplay() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// While the toolkit starts, its chatter about plugins is held back: if it cannot reach a display it
// aborts, and the user gets one line saying so instead of a crash report.
bool toolkitStarting = true;

void quitOnFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0') display = std::getenv("DISPLAY");
    if (toolkitStarting) {
      std::fprintf(stderr, "vorna: cannot open a window: display '%s' cannot be reached\n",
                   display != nullptr ? display : "");
    } else {
      std::fprintf(stderr, "vorna: %s\n", message.toLocal8Bit().constData());
    }
    std::_Exit(EXIT_FAILURE);
  }
  if (type != QtDebugMsg && !toolkitStarting) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  // Each thread that allocates gets a malloc arena of its own by default (up to eight a core), and
  // pages freed into one are never reused by another thread: the pool's threads parsed the start's
  // calendars and rows into five arenas of 48-65 MB that then stayed. A few arenas shared by all
  // threads reuse what the start freed.
  ::mallopt(M_ARENA_MAX, mallocArenas);
  Vorna::loadEnglishStrings();
  // The command-line verbs need no display; only `add-task --ask` opens a window of its own.
  if (argc >= 2 && std::string_view(argv[1]) == "intent") {
    return Vorna::IntentCommandLine::run(argc, argv, std::vector<std::string>(argv + 2, argv + argc));
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version") {
      std::printf("Vorna %s\n", VORNA_VERSION);
      return EXIT_SUCCESS;
    }
    if (argument == "--help" || argument == "-h") {
      std::fputs(usage.data(), stdout);
      return EXIT_SUCCESS;
    }
  }

  if (!hasDisplay()) {
    std::fputs("vorna: no display: set DISPLAY or WAYLAND_DISPLAY to start the window\n", stderr);
    return EXIT_FAILURE;
  }

  std::error_code error;
  const auto data = Platform::AppPaths::dataDirectory();
  std::filesystem::create_directories(data, error);
  if (error) {
    std::fprintf(stderr, "vorna: cannot create the data folder %s: %s\n", data.c_str(),
                 error.message().c_str());
    return EXIT_FAILURE;
  }

  qInstallMessageHandler(quitOnFatal);
  Platform::UI::WebView::prepareApplication();
  QApplication application(argc, argv);
  toolkitStarting = false;
  QApplication::setApplicationName(QStringLiteral("Vorna"));
  QApplication::setApplicationVersion(QStringLiteral(VORNA_VERSION));
  const Platform::UI::ScreenColormap screenColormap(application);
  // The link is read only after the toolkit took its own options out of the arguments, so the value
  // of an option such as "-platform offscreen" is never taken for a link.
  std::string link;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) {
    if (!argument.startsWith(QLatin1Char('-'))) {
      link = argument.toStdString();
      break;
    }
  }

  // One running program per data folder: a later start hands its link to the running one.
  auto claim = Platform::SingleInstance::claim(data, link);
  switch (claim.outcome) {
    case Platform::SingleInstance::Outcome::first:
      break;
    case Platform::SingleInstance::Outcome::handedOver:
      return EXIT_SUCCESS;
    case Platform::SingleInstance::Outcome::refused:
      std::fputs("vorna: the running Vorna refused the link\n", stderr);
      return EXIT_FAILURE;
    case Platform::SingleInstance::Outcome::notAnswering:
      std::fputs("vorna: Vorna is running but not answering\n", stderr);
      return EXIT_FAILURE;
  }
  // The font configuration is read while the store opens, before the window's first text needs it.
  Platform::UI::FontConfigurationLoad fontConfiguration;

  const Platform::QtMainActor mainActor;
  // This week's part of the local calendars is read from the last run's index of their files while
  // the store opens and the window is built.
  Platform::Dependency<Vorna::AppleCalendarControlKey>{}()->readThisWeekAhead();
  // The store opens before anything uses it. One that is there but cannot be used now (locked,
  // not permitted, a full disk, a newer version's) is left untouched, and the user is told why the
  // program ends.
  try {
    static_cast<void>(Platform::Dependency<Vorna::SwiftDataKey>{}());
  } catch (const Vorna::StoreUnavailableError& failure) {
    std::fprintf(stderr, "vorna: %s\n", failure.what());
    QMessageBox::critical(nullptr, QStringLiteral("Vorna cannot open its data"), QString::fromUtf8(failure.what()));
    Platform::Executors::shutdown();
    return EXIT_FAILURE;
  }
  // Reminders start with the program: what came due while it was closed is delivered now, and
  // what is pending is scheduled again.
  const auto notifications = Platform::Dependency<Vorna::NotificationManagerProvider>{}();
  // The task list, the longest read of the first sync, is read while the window is built.
  Platform::Dependency<Vorna::SyncManagerKey>{}()->readTasksAhead();

  // Logout, shutdown and `kill` end the program through the same quit as Ctrl+Q: what waits is
  // stored first. The handlers stay until the end, so a second signal does not cut the quit short.
  const Platform::TerminationSignals termination([](int signal) {
    Platform::Logger{"AppLaunch"}.info("Quitting on signal {}", Platform::pub(signal));
    QApplication::quit();
  });
  int status = EXIT_SUCCESS;
  fontConfiguration.wait();
  {
    Vorna::VornaApp app;
    claim.instance->onLine([&app](const std::string& line) {
      app.raiseMainWindow();
      if (!line.empty()) app.openLink(line);
    });
    // A command's request runs here, on the one store, without raising the window.
    claim.instance->onIntent([](const std::string& request, Platform::SingleInstance::Answer answer) {
      Vorna::IntentCommandLine::answer(request, Platform::Dependency<Vorna::SwiftDataKey>{}(), std::move(answer));
    });
    static_cast<void>(Vorna::DesktopEntry::install(Vorna::DesktopEntry::currentExecutable(),
                                                   Vorna::DesktopEntry::Folders::fromEnvironment()));
    if (!link.empty()) app.openLink(link);
    std::unique_ptr<Vorna::StartupProbe> probe;
    if (Vorna::StartupProbe::requested()) {
      probe = std::make_unique<Vorna::StartupProbe>(app.mainWindow(), started);
    }
    std::unique_ptr<Vorna::QuitProbe> quitProbe;
    if (const auto task = Vorna::QuitProbe::requestedTask()) quitProbe = std::make_unique<Vorna::QuitProbe>(*task);
    app.start();
    status = QApplication::exec();
    probe.reset();
  }
  Vorna::AppDelegate::applicationWillExit();
  return status;
}
