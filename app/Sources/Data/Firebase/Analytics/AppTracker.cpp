#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"

#include <array>
#include <utility>

#include "app/Sources/Data/Firebase/Analytics/FirebaseAnalyticsClient.hpp"
#include "app/Sources/Data/Firebase/Analytics/FirebaseAnalyticsClientKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {
namespace {

using Event = AppTracker::Event;
using View = AppTracker::View;

// In declaration order; the names are sent exactly as written, both spellings included.
constexpr std::array<std::pair<Event, std::string_view>, 18> eventNames{{
    {Event::appStoreReviewRequested, "App Store Review Requested"},
    {Event::allowedAppNotifications, "Allowed App Notifications"},
    {Event::deniedAppNotifications, "Denied App Notifications"},
    {Event::onboardingCompleted, "Onboarding Completed"},
    {Event::onboardingTaskCreated, "onboarding_task_created"},
    {Event::onboardingTaskScheduled, "onboarding_task_scheduled"},
    {Event::onboardingTimeBlockingCompleted, "onboarding_time_blocking_completed"},
    {Event::onboardingTimeBlockingSkipped, "onboarding_time_blocking_skipped"},
    {Event::onboardingTimeBlockingStarted, "onboarding_time_blocking_started"},
    {Event::projectCreated, "Project Created"},
    {Event::projectDeleted, "Project Deleted"},
    {Event::sectionCreated, "Section Created"},
    {Event::sectionDeleted, "Section Deleted"},
    {Event::taskCreated, "Task Created"},
    {Event::taskCreatedFromControl, "Task Created From Control"},
    {Event::taskCreatedFromWidget, "Task Created From Widget"},
    {Event::taskCompleted, "Task Completed"},
    {Event::taskDeleted, "Task Deleted"},
}};

constexpr std::array<std::pair<View, std::string_view>, 16> viewNames{{
    {View::about, "About"},
    {View::allProjects, "All Projects"},
    {View::appearanceSettings, "Appearance Settings"},
    {View::eventEditor, "Event Editor"},
    {View::feedback, "Feedback"},
    {View::notificationSettings, "Notification Settings"},
    {View::onboarding, "Onboarding"},
    {View::planner, "Planner"},
    {View::project, "Project"},
    {View::projectEditor, "Project Editor"},
    {View::settings, "Settings"},
    {View::stats, "Stats"},
    {View::tagsSettings, "Tags Settings"},
    {View::tasks, "Tasks"},
    {View::taskEditor, "Task Editor"},
    {View::today, "Today"},
}};

template <class Case, std::size_t N>
std::string_view nameOf(const std::array<std::pair<Case, std::string_view>, N>& names, Case value) {
  for (const auto& [candidate, name] : names) {
    if (candidate == value) return name;
  }
  return {};
}

template <class Case, std::size_t N>
std::optional<Case> caseNamed(const std::array<std::pair<Case, std::string_view>, N>& names, std::string_view text) {
  for (const auto& [candidate, name] : names) {
    if (name == text) return candidate;
  }
  return std::nullopt;
}

class LiveTracker final : public AppTracker {
 public:
  explicit LiveTracker(std::shared_ptr<FirebaseAnalyticsClient> client) : client_(std::move(client)) {}

  void trackEvent(Event event, const Properties& properties) const override {
    const std::string name(rawValue(event));
    logger_.debug("Analytics event: {}", Platform::pub(name));
    if (client_) client_->captureEvent(name, properties);
  }

  void trackScreen(View view) const override {
    const std::string title(rawValue(view));
    logger_.debug("Analytics screen view: {}", Platform::pub(title));
    if (client_) client_->reportScreenView(title);
  }

 private:
  std::shared_ptr<FirebaseAnalyticsClient> client_;
  Platform::Logger logger_{"AppTracker"};
};

}  // namespace

std::string_view rawValue(AppTracker::Event event) { return nameOf(eventNames, event); }
std::string_view rawValue(AppTracker::View view) { return nameOf(viewNames, view); }

std::optional<AppTracker::Event> eventFromRawValue(std::string_view text) { return caseNamed(eventNames, text); }
std::optional<AppTracker::View> viewFromRawValue(std::string_view text) { return caseNamed(viewNames, text); }

std::shared_ptr<AppTracker> AppTracker::live(std::shared_ptr<FirebaseAnalyticsClient> client) {
  return std::make_shared<LiveTracker>(std::move(client));
}

AppTrackerKey::Value AppTrackerKey::liveValue() {
  return AppTracker::live(Platform::Dependency<FirebaseAnalyticsClientKey>{}());
}

}  // namespace Vorna
