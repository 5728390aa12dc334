#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Notifications/RecordingNotificationPresenter.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"

namespace Vorna::Testing {

// The landed notification centre over a recording presenter, living at `now` on the test clock.
inline std::shared_ptr<Platform::UserNotificationCenter> recordingCenter(
    Platform::Date now, std::shared_ptr<Platform::TestClock> clock,
    std::shared_ptr<Platform::RecordingNotificationPresenter> presenter =
        std::make_shared<Platform::RecordingNotificationPresenter>()) {
  Platform::UserNotificationCenterConfiguration configuration;
  configuration.presenter = std::move(presenter);
  configuration.now = [now] { return now; };
  configuration.clock = std::move(clock);
  return Platform::UserNotificationCenter::make(std::move(configuration));
}

// Pins what a scheduler run reads: the date, the notification manager and (when given) the model.
inline void pinSchedulerDependencies(Platform::Date now, std::shared_ptr<NotificationManager> manager,
                                     std::shared_ptr<Platform::LanguageModel> model = nullptr) {
  auto values = Platform::DependencyValues::processDefault();
  values.set<Platform::DateKey>(Platform::DateGenerator::constant(now));
  values.set<NotificationManagerProvider>(std::move(manager));
  if (model)
    values.set<OnDeviceModelKey>(std::move(model));
  Platform::DependencyValues::setProcessDefault(values);
}

// Runs a scheduler run on the loop, moving the test clock past its text time-out once the run waits.
inline void runPastTimeOut(Platform::TestMainLoop& loop, Platform::TestClock& clock, Platform::Async<void> run,
                           std::chrono::seconds past) {
  auto task = Platform::spawn(loop.executor(), std::move(run));
  loop.runUntilIdle();
  loop.advance(clock, past);
  task.resultNow();
}

// Withdraws every pending request, one call for all.
inline void clearPending(Platform::UserNotificationCenter& center) {
  std::vector<std::string> ids;
  for (const auto& request : center.pendingNotificationRequests())
    ids.push_back(request.identifier);
  center.removePendingNotificationRequests(ids);
}

}  // namespace Vorna::Testing
