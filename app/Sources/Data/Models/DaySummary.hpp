#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/DayEvent.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// A summary of one day for the Today page.
struct DaySummary {
  Platform::Date creationDate;
  std::string id;
  std::optional<std::string> greeting;
  std::string onThisDay;
  std::optional<std::vector<DayEvent>> importantEvents;
  bool isEncrypted = false;  // the texts hold sealed text; carried unchanged
  std::optional<std::vector<DayEvent>> upcoming;
  std::string userID;
  bool seen = true;

  bool operator==(const DaySummary&) const = default;

  // Keys "id", "creationDate", "greeting", "onThisDay", "importantEvents", "upcoming", "seen",
  // "userID", "isEncrypted". Only "onThisDay" is required; a missing id is fresh, a missing
  // creation date the moment of reading, a missing "seen" true.
  Platform::Json toJson() const;
  static DaySummary decode(const Platform::Json& json);
};

}  // namespace Vorna
