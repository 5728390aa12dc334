#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/EventStatus.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonDateForm.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// One event found by a search: the event's fields the search bar, the assistant and the
// notification schedulers read, its calendar's title and colour, its score and where the query was
// found. Its JSON keys are its field names, so the field names are part of what the assistant sees.
struct EventSearchHit {
  std::string id;  // the event's key in "allEvents"
  std::string eventID;
  std::string title;
  std::string notes;
  std::optional<std::string> location;
  bool isRecurring = false;
  bool isAllDay = false;
  Platform::Date startDate;
  Platform::Date endDate;
  std::optional<std::string> url;
  std::string calendarID;
  std::string calendarTitle;
  std::string calendarColor;
  std::vector<std::string> tags;
  ZelCore::EventStatus status = ZelCore::EventStatus::confirmed;
  double score = 0;
  bool matchedInTitle = false;
  bool matchedInNotes = false;
  bool matchedInLocation = false;

  bool operator==(const EventSearchHit&) const = default;

  // An object with the field names as keys, in field order; `location` and `url` only when
  // present. Dates in the given form: seconds since 2001 by default, ISO 8601 for the assistant.
  Platform::Json toJson(Platform::JsonDateForm dates = Platform::JsonDateForm::referenceSeconds) const;
  // Requires every key but `location` and `url`; errors name the key.
  static EventSearchHit decode(const Platform::Json& json,
                               Platform::JsonDateForm dates = Platform::JsonDateForm::referenceSeconds);
};

}  // namespace Vorna
