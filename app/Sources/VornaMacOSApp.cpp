#include "app/Sources/VornaMacOSApp.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <string>

#include "app/Sources/Data/Files/AttachmentLocalCopies.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "app/Sources/Data/TaskUtils/DelayedCompletions.hpp"
#include "app/Sources/MainWindow/MainWindow.hpp"
#include "app/Sources/Navigation/DeepLink.hpp"
#include "app/Sources/Navigation/OpenSettingsKey.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/MorningOverviewSwitch.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/Planner/MacPlanner/MeetingOverlay/MeetingOverlayManager.hpp"
#include "app/Sources/Settings/DataAndSync/ClearUndoHistoryKey.hpp"
#include "app/Sources/Settings/SettingsWindow.hpp"
#include "app/Sources/Utils/ImageCacheKey.hpp"
#include "app/Sources/Utils/ShowMainWindowKey.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/Separated.hpp"
#include "platform/Shared/SharedWrites.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

constexpr int quitCommitTimeout = 5000;  // milliseconds
constexpr std::chrono::seconds storeDrainTimeout{5};

Platform::Async<void> launchTask(std::shared_ptr<const FirebaseAuthClient> auth,
                                 std::shared_ptr<SyncManager> sync) {
  // The listener's start restores the kept session first, so it is in memory before anything
  // asks who is signed in (a keyring that cannot keep it is shown: a sign-in then lasts this run).
  co_await auth->startAuthStateListener();
  const AuthState state = co_await auth->refreshAuthState();
  if (state.user.id.empty()) {
    Platform::Shared cloudSync{SharedKeys::cloudSync};
    cloudSync.withLock([](bool& value) { value = false; });
  }
  try {
    co_await sync->performSync();
  } catch (const std::exception& error) {
    // The program goes on with the local data; later syncs are the sync engine's.
    Platform::Logger{"AppLaunch"}.error("First sync failed: {}", Platform::priv(std::string(error.what())));
  }
}

Platform::DependencyValues installWindowActions(VornaApp& app) {
  auto previous = Platform::DependencyValues::processDefault();
  auto values = previous;
  values.set<OpenSettingsKey>([&app] { app.openSettings(); });
  values.set<ShowMainWindowKey>([&app] { app.raiseMainWindow(); });
  values.set<ClearUndoHistoryKey>([&app] {
    if (const auto& undo = app.mainWindow().undoManager()) undo->removeAllActions();
  });
  Platform::DependencyValues::setProcessDefault(values);
  return previous;
}

}  // namespace

void AppDelegate::applicationWillTerminate() {
  // A ticked box means done: completions still waiting out their delay are stored before the store
  // closes. The event loop turns meanwhile, since the store publishes on the main actor; a store
  // that does not answer within a few seconds does not hold up the quit.
  const auto committing = Platform::Dependency<DelayedCompletionsKey>{}()->commitAll();
  // Without an application (a test of the delegate alone) there is no event loop to turn.
  if (!committing.isFinished() && QCoreApplication::instance() != nullptr) {
    QEventLoop wait;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
      if (committing.isFinished()) wait.quit();
    });
    QTimer::singleShot(quitCommitTimeout, &wait, &QEventLoop::quit);
    poll.start();
    wait.exec();
  }
  Platform::spawn(Platform::MainActor::executor(), []() -> Platform::Async<void> {
    MeetingOverlayManager::shared().stop();
    co_return;
  });
}

void AppDelegate::applicationWillExit() {
  finishQueuedWork();
  Platform::SharedWrites::flush();  // files whose writes wait out a delay (the chat's thread)
  Platform::Executors::shutdown();
}

void AppDelegate::finishQueuedWork() {
  // The maintenance loop and the archive warm-up end first: a wait they leave behind would hold
  // the program's services past the end.
  Platform::Dependency<SyncManagerKey>{}()->stopMaintenance(std::chrono::seconds(2));
  // A write already queued on the store (a drop just before the quit) is finished, not dropped.
  if (!Platform::Dependency<SwiftDataKey>{}()->drain(storeDrainTimeout)) {
    Platform::Logger{"AppLaunch"}.error("The store did not finish its work within {} s; the rest is dropped",
                                        Platform::pub(storeDrainTimeout.count()));
  }
  // The pending-reminder list is written in the background: finish that write before the pools stop.
  Platform::Dependency<NotificationManagerProvider>{}()->center()->flush();
}

void AppDelegate::launch() {
  const auto cloud = GoogleServiceInfo::current();
  logger_.info("Cloud platform configured: {}",
               Platform::pub(cloud.isConfigured() ? std::string("yes") : "no: " + cloud.configurationProblem()));
  // Read once at launch, so a refused VORNA_GOOGLE_SERVICE is said at once, and a run against the
  // local fake says so.
  const auto google = GoogleServiceSettings::current();
  if (google.isFakeService()) {
    logger_.notice("Google services: the local fake at {}", Platform::pub(google.peopleAPIBaseURL));
  } else {
    logger_.info("Google services configured: {}",
                 Platform::pub(google.isConfigured() ? std::string("yes")
                                                     : "no: settings lack " + Platform::joinedPieces(google.missingSettings(), ' ')));
  }
  configureImageCache();
  morningOverviewSwitch_ = observeMorningOverviewSwitch();
  try {
    // Decrypted preview copies live only while their window does: a run that crashed or was
    // killed left its copies behind.
    AttachmentLocalCopies::removeAll(Platform::AppPaths::cacheDirectory());
  } catch (const std::exception& error) {
    logger_.error("Preview copies of an earlier run stay: {}", Platform::priv(std::string(error.what())));
  }
  Platform::spawn(Platform::MainActor::executor(), []() -> Platform::Async<void> {
    MeetingOverlayManager::shared().start();
    co_return;
  });
  auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
  auto sync = Platform::Dependency<SyncManagerKey>{}();
  Platform::spawn(Platform::MainActor::executor(), launchTask(std::move(auth), std::move(sync)));
}

VornaApp::VornaApp()
    : previousDependencies_(installWindowActions(*this)), store_(Platform::makeStore<AppFeature>(AppFeature::State{})) {
  window_ = std::make_unique<MainWindow>(store_);
}

VornaApp::~VornaApp() {
  QObject::disconnect(terminating_);
  settings_.reset();
  window_.reset();
  Platform::DependencyValues::setProcessDefault(previousDependencies_);
}

void VornaApp::start() {
  // Only Ctrl+Q, the session's end and the termination signals end the program; its windows
  // come and go.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  window_->show();
  QMetaObject::invokeMethod(qApp, [this] { delegate_.applicationDidFinishLaunching(); }, Qt::QueuedConnection);
  QObject::disconnect(terminating_);
  terminating_ =
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] { delegate_.applicationWillTerminate(); });
}

void VornaApp::openSettings() {
  if (!settings_) {
    settings_ = std::make_unique<SettingsWindow>();
  }
  settings_->present(window_.get());
}

void VornaApp::raiseMainWindow() {
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace Vorna

namespace Vorna {

bool VornaApp::openLink(std::string_view url) {
  const Platform::Shared webDomain{SharedKeys::webDomain};
  const auto route = DeepLink::route(url, webDomain.value());
  if (!route) {
    Platform::Logger{"DeepLink"}.debug("Link without a route dropped: {}", Platform::priv(std::string(url)));
    return false;
  }
  store_.send(AppFeature::OpenDeepLink{*route});
  return true;
}

}  // namespace Vorna
