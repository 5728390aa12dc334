#pragma once

#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Vorna {

class FirebaseAnalyticsClient;

// Product analytics: the screens the user looks at and the notable things that happen, each under
// a fixed name (its raw value). Virtual so that tests can record the reports.
class AppTracker {
 public:
  enum class Event {
    appStoreReviewRequested,
    allowedAppNotifications,
    deniedAppNotifications,
    onboardingCompleted,
    onboardingTaskCreated,
    onboardingTaskScheduled,
    onboardingTimeBlockingCompleted,
    onboardingTimeBlockingSkipped,
    onboardingTimeBlockingStarted,
    projectCreated,
    projectDeleted,
    sectionCreated,
    sectionDeleted,
    taskCreated,
    taskCreatedFromControl,
    taskCreatedFromWidget,
    taskCompleted,
    taskDeleted,
  };
  using Properties = std::map<std::string, std::string>;
  // The screens whose views are reported.
  enum class View {
    about,
    allProjects,
    appearanceSettings,
    eventEditor,
    feedback,
    notificationSettings,
    onboarding,
    planner,
    project,
    projectEditor,
    settings,
    stats,
    tagsSettings,
    tasks,
    taskEditor,
    today,
  };

  virtual ~AppTracker() = default;
  // Sends the event under its name (rawValue); never fails.
  virtual void trackEvent(Event event, const Properties& properties) const = 0;
  // Reports a view of the screen under its name (rawValue); never fails. Each call is one report:
  // a screen that comes on screen twice is reported twice. A tracker that records only events
  // (tests) leaves screens out.
  virtual void trackScreen(View /*view*/) const {}

  // The tracker that hands each report to `client` (and logs its name at debug level).
  static std::shared_ptr<AppTracker> live(std::shared_ptr<FirebaseAnalyticsClient> client);
};

// The name an event is sent under ("Task Completed", "onboarding_task_created", …).
std::string_view rawValue(AppTracker::Event event);
// The name a screen view is sent under ("Task Editor", "Notification Settings", …).
std::string_view rawValue(AppTracker::View view);

// The case whose name is `text` exactly; none for any other text.
std::optional<AppTracker::Event> eventFromRawValue(std::string_view text);
std::optional<AppTracker::View> viewFromRawValue(std::string_view text);

}  // namespace Vorna
