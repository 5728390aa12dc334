#pragma once

#include <QMetaObject>

#include <memory>
#include <optional>
#include <string_view>

#include "app/Sources/Navigation/AppFeature.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/SharedSubscription.hpp"

namespace Vorna {

class MainWindow;
class SettingsWindow;

// What runs when the program has started and when it ends.
class AppDelegate {
 public:
  // After the main window is shown, on the event loop's first turn.
  void applicationDidFinishLaunching() { launch(); }
  // At aboutToQuit: stores the completions still waiting (waiting for them, at most a few seconds),
  // then stops the meeting overlay in a main-actor task nobody waits for. Every way the program
  // ends comes here: Ctrl+Q, the session's end, SIGTERM, SIGINT and SIGHUP.
  void applicationWillTerminate();
  // Last of all, after the event loop has ended: the queued work is finished, then the pools stop.
  static void applicationWillExit();
  // The store finishes the work already queued on it (waiting at most a few seconds), so a write on
  // its way is not dropped with the pools, and the pending-reminder list is written.
  static void finishQueuedWork();

  // Configures the cloud platform and the image cache, removes the attachment copies an earlier
  // run left, starts the meeting overlay, then starts the launch task: the sign-in state is
  // brought up to date, cloud sync is switched off when nobody is signed in, and the first full
  // sync runs. Returns once both tasks exist.
  void launch();

 private:
  const Platform::Logger logger_{"AppLaunch"};
  // Withdraws the week's morning overviews when the user switches them off.
  std::optional<Platform::SharedSubscription> morningOverviewSwitch_;
};

// The program: the delegate, the one root store, the main window and the settings window. Closing
// the main window hides it: the program, its store and its reminders keep running, and a later
// start, a link or a click on a reminder shows it again.
class VornaApp {
 public:
  // Installs `openSettings` and `showMainWindow` for everything made after it, then makes the root
  // store.
  VornaApp();
  ~VornaApp();
  VornaApp(const VornaApp&) = delete;
  VornaApp& operator=(const VornaApp&) = delete;

  // Shows the main window, runs the launch on the next event-loop turn and the delegate's end at
  // aboutToQuit; from then on the program no longer ends when its last window closes.
  void start();
  // Opens the settings window, or raises it when it is open.
  void openSettings();
  // Shows the main window again when it was closed and brings it to the front (a later start of
  // the program, a link and a click on a reminder ask for this).
  void raiseMainWindow();
  // A link from the command line or a later start: routed and handed to the root feature, which
  // keeps it until the working layout is ready (or drops it during onboarding). A link without a
  // route is dropped. Returns whether it had a route.
  bool openLink(std::string_view url);

  const Platform::Store<AppFeature>& store() const { return store_; }
  MainWindow& mainWindow() const { return *window_; }
  SettingsWindow* settingsWindow() const { return settings_.get(); }
  AppDelegate& delegate() { return delegate_; }

 private:
  AppDelegate delegate_;
  Platform::DependencyValues previousDependencies_;
  Platform::Store<AppFeature> store_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<SettingsWindow> settings_;
  QMetaObject::Connection terminating_;
};

}  // namespace Vorna
