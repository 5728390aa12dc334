#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Data/Models/AIChatMessage.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearchHit.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// What the assistant's proactive messages are written from: the user's tasks and events of four
// days, the chat's summary and latest messages, and the user's memory. Built per run, never stored.
struct FollowUpContext {
  // One calendar day: its local midnight and what the task and event searches list for it.
  struct DaySlice {
    Platform::Date date;
    std::vector<TaskUtils::TaskSearchHit> tasks;
    std::vector<EventSearchHit> events;

    bool operator==(const DaySlice&) const = default;

    // Always the three keys; dates as seconds since 2001.
    Platform::Json toJson() const;
    // Requires all three keys; errors name the key.
    static DaySlice decode(const Platform::Json& json);
  };

  std::optional<DaySlice> yesterday;
  std::optional<DaySlice> today;
  std::optional<DaySlice> tomorrow;
  std::optional<DaySlice> dayAfterTomorrow;
  std::optional<std::string> recentChatSummary;
  std::optional<std::string> staticUserMemory;  // the first 1200 characters of the trimmed memory
  std::optional<std::vector<AIChatMessage>> recentMessages;
  std::optional<std::string> allMemories;  // the whole trimmed memory

  bool operator==(const FollowUpContext&) const = default;

  // The object with the field names as keys; an absent field is left out with its key.
  Platform::Json toJson() const;
  // Every key may be missing; a present day slice needs its three keys.
  static FollowUpContext decode(const Platform::Json& json);
};

}  // namespace Vorna
