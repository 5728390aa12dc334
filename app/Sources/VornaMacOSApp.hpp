#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "app/Sources/Navigation/AppFeature.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

class MainWindow;
class SettingsWindow;

// What runs when the program has started and when it ends.
class AppDelegate {
 public:
  // After the main window is shown, on the event loop's first turn.
  void applicationDidFinishLaunching() { launch(); }
  // At aboutToQuit: stores the completions still waiting (waiting for them, at most a few seconds),
  // then stops the meeting overlay in a main-actor task nobody waits for.
  void applicationWillTerminate();

  // Configures the cloud platform and the image cache, removes the attachment copies an earlier
  // run left, starts the meeting overlay, then starts the launch task: the sign-in state is
  // brought up to date, cloud sync is switched off when nobody is signed in, and the first full
  // sync runs. Returns once both tasks exist.
  void launch();

 private:
  const Platform::Logger logger_{"AppLaunch"};
};

// The program: the delegate, the one root store, the main window and the settings window.
class VornaApp {
 public:
  // Installs `openSettings` for everything made after it, then makes the root store.
  VornaApp();
  ~VornaApp();
  VornaApp(const VornaApp&) = delete;
  VornaApp& operator=(const VornaApp&) = delete;

  // Shows the main window, runs the launch on the next event-loop turn and the delegate's end at
  // aboutToQuit.
  void start();
  // Opens the settings window, or raises it when it is open.
  void openSettings();
  // Brings the main window to the front (a second start of the program asks for this).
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
};

}  // namespace Vorna
