#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Intelligence/FollowUpContext.hpp"
#include "app/Sources/Intelligence/MorningOverviewNotificationTextParser.hpp"
#include "app/Sources/Notifications/RetentionNotificationManager.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// Keeps the morning overview of each weekday pending at 09:00 and has the next two (tomorrow's and
// the day after's) written by the language model on this computer from that day's tasks and events.
// Without the model, or when it fails, times out or answers in another form, the fixed texts stay.
// Holds nothing between runs: the pending requests are its state. Reaches the centre through
// `notificationManager`, the model through `onDeviceModel`, time through `date` and
// `continuousClock`.
class MorningOverviewPersonalizationScheduler final : public Platform::Actor {
 public:
  using PlanItem = RetentionNotificationManager::MorningOverviewPlanItem;

  // The process's one scheduler, made on first use.
  static std::shared_ptr<MorningOverviewPersonalizationScheduler> shared();

  // With "morningOverview" on: schedules the fixed text of every weekday that has none pending,
  // then writes the texts of the next two overviews unless a written one for that date is already
  // pending. Never fails; model failures are logged under "AINotifications".
  [[nodiscard]] Platform::Async<void> personalizeUpcoming();
  // Adds the fixed text of each item whose identifier is not pending; a pending one stays as it is.
  [[nodiscard]] Platform::Async<void> ensureMorningOverviewScheduledIfMissing(std::vector<PlanItem> plan);

  static constexpr double textTimeoutSeconds = 25.0;
  static constexpr std::int64_t contextLimit = 25;
  static constexpr std::size_t personalizedCount = 2;

 private:
  Platform::Async<void> personalizeOnActor();
  static void addFallbacks(const std::vector<PlanItem>& plan);
  static bool isPersonalizedMorningOverviewAlreadyScheduled(const std::string& identifier,
                                                            Platform::Date expectedTriggerDate);
  static Platform::Async<std::optional<MorningOverviewNotificationText>> requestText(FollowUpContext::DaySlice slice,
                                                                           std::string timeZoneIdentifier);
};

}  // namespace Vorna
