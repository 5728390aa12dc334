#pragma once

#include "app/Sources/Data/Firebase/Analytics/AppTrackerKey.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Vorna {

// Product analytics: named events with a few string properties.
class AppTracker {
 public:
  enum class Event {
    taskCompleted,
    taskDeleted,
    projectCreated,
    projectDeleted,
    sectionCreated,
    sectionDeleted,
    onboardingCompleted,
    taskCreatedFromWidget,
    taskCreatedFromControl,
  };
  using Properties = std::map<std::string, std::string>;
  // The screens whose views are recorded.
  enum class View {
    taskEditor,
    project,
    today,
    planner,
    eventEditor,
    settings,
    about,
    appearanceSettings,
    notificationSettings,
    stats,
  };

  virtual ~AppTracker() = default;
  // Sends the event under its name (rawValue); never fails.
  virtual void trackEvent(Event event, const Properties& properties) const = 0;
  // Records a view of the screen under its name (rawValue); never fails. Analytics are off in this
  // build, so by default the view is only written to the debug log.
  virtual void trackScreen(View view) const;

  // Analytics are off in this build (no service endpoint is configured): the live tracker sends
  // nothing and logs the event name at debug level.
  static std::shared_ptr<AppTracker> live();
};

// The name an event is sent under ("Task Completed", …).
std::string_view rawValue(AppTracker::Event event);
// The name a screen view is recorded under ("Task Editor").
std::string_view rawValue(AppTracker::View view);

}  // namespace Vorna
