#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// Lets the assistant leave the user up to a few one-way follow-up notifications for today and
// tomorrow. It refreshes the event nudges, counts the assistant's notifications pending on each
// day, and while a day is still empty hands the model the user's context and the day budget in a
// conversation of its own, offering only `createAiNotificationTool`; what the tool schedules is the
// result. Holds nothing between runs. Reaches the model client through `openAIToolExecutor`, the
// centre through `notificationManager`, time through `date`, ids through `uuid`.
class AINotificationScheduler final : public Platform::Actor {
 public:
  // The process's one scheduler, made on first use.
  static std::shared_ptr<AINotificationScheduler> shared();

  // Never fails and logs nothing of its own. The context leaves the computer only with
  // "personalizedNotifications" on and notifications allowed.
  [[nodiscard]] Platform::Async<void> planFollowUps();

  // The assistant's notifications ("ai-followup-…" or "ai-chat-…", calendar trigger) pending with
  // their next firing on the day of `date`.
  static int countAiNotifications(Platform::Date date);

  // The fixed text before the context's JSON in the planning message; it ends with a line feed.
  static constexpr std::string_view followUpPlanningInstructions =
      "You are planning up to two short follow-up notifications for the user.\n"
      "Constraints:\n"
      "- Only schedule for today or tomorrow.\n"
      "- Always schedule at least 30 minutes in the future.\n"
      "- Do not schedule beyond 2 days ahead.\n"
      "- Suggested delivery window is between 06:00 and 23:00 local time.\n"
      "- Times may be chosen relative to existing tasks or events (e.g., 10 minutes after an "
      "important event).\n"
      "- If there is no remaining capacity for both days, do nothing.\n"
      "- This is one-way notification copy, not chat.\n"
      "- Never ask questions or ask the user to reply.\n"
      "- Do not use question marks in title or body.\n"
      "- Avoid response-seeking phrases like \"let me know\", \"tell me\", or \"reply\".\n"
      "\n"
      "Use the tool createAiNotificationTool for each notification you decide to schedule.\n"
      "You may call it 0, 1, or 2 times.\n"
      "\n"
      "Context JSON (guidance, limits, user context):\n";

  static constexpr int perDay = 3;
  static constexpr std::int64_t contextLimit = 50;
  static constexpr std::size_t transcriptCount = 50;

 private:
  Platform::Async<void> planOnActor();
};

}  // namespace Vorna
