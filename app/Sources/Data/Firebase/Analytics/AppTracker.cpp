/*
 * Turns analytics events and screens into readable names and writes them to the debug log, with
 * nothing sent anywhere. The two rawValue overloads supply the names; trackScreen in the base
 * class and trackEvent in LoggingTracker wrap them as public log text. The key's liveValue goes
 * through AppTracker::live, so code that asks for the dependency gets the logging tracker.
 */
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"

#include "platform/Log/Logger.hpp"

namespace Vorna {

// Without a default case, a compiler that checks enum switches can point out an event added
// without a name. The empty result is left for a value outside the enumerators, such as one cast
// from an integer.
std::string_view rawValue(AppTracker::Event event) {
  switch (event) {
    case AppTracker::Event::taskCompleted:
      return "Task Completed";
    case AppTracker::Event::taskDeleted:
      return "Task Deleted";
    case AppTracker::Event::projectCreated:
      return "Project Created";
    case AppTracker::Event::projectDeleted:
      return "Project Deleted";
    case AppTracker::Event::sectionCreated:
      return "Section Created";
    case AppTracker::Event::sectionDeleted:
      return "Section Deleted";
    case AppTracker::Event::onboardingCompleted:
      return "Onboarding Completed";
    case AppTracker::Event::taskCreatedFromWidget:
      return "Task Created From Widget";
    case AppTracker::Event::taskCreatedFromControl:
      return "Task Created From Control";
  }
  return "";
}

std::string_view rawValue(AppTracker::View view) {
  switch (view) {
    case AppTracker::View::taskEditor:
      return "Task Editor";
    case AppTracker::View::project:
      return "Project";
    case AppTracker::View::today:
      return "Today";
    case AppTracker::View::planner:
      return "Planner";
    case AppTracker::View::eventEditor:
      return "Event Editor";
    case AppTracker::View::settings:
      return "Settings";
    case AppTracker::View::about:
      return "About";
    case AppTracker::View::appearanceSettings:
      return "Appearance Settings";
    case AppTracker::View::notificationSettings:
      return "Notification Settings";
    case AppTracker::View::stats:
      return "Stats";
  }
  return "";
}

// Builds its logger on the spot because the base class holds no state; LoggingTracker inherits
// this method and keeps a logger of its own for events.
void AppTracker::trackScreen(View view) const {
  const Platform::Logger logger{"AppTracker"};
  logger.debug("Analytics off; screen view not sent: {}", Platform::pub(std::string(rawValue(view))));
}

namespace {
class LoggingTracker final : public AppTracker {
 public:
  // The properties are dropped and do not reach the log either, so taskCompleted with any map logs
  // just "Task Completed".
  void trackEvent(Event event, const Properties& /*properties*/) const override {
    logger_.debug("Analytics off; not sent: {}", Platform::pub(std::string(rawValue(event))));
  }

 private:
  Platform::Logger logger_{"AppTracker"};
};
}  // namespace

std::shared_ptr<AppTracker> AppTracker::live() { return std::make_shared<LoggingTracker>(); }

AppTrackerKey::Value AppTrackerKey::liveValue() { return AppTracker::live(); }

}  // namespace Vorna
