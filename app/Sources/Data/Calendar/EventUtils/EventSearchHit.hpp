#pragma once

#include <optional>
#include <string>

#include "platform/Base/Date.hpp"

namespace Vorna {

// One event found by a search: what the search bar shows of it and its calendar, its score and
// where the query was found.
struct EventSearchHit {
  std::string id;  // the event's key in "allEvents"
  std::string title;
  std::string notes;
  std::optional<std::string> location;
  Platform::Date startDate;
  std::string calendarID;
  std::string calendarTitle;
  std::string calendarColor;
  double score = 0;
  bool matchedInNotes = false;
  bool matchedInLocation = false;

  bool operator==(const EventSearchHit&) const = default;
};

}  // namespace Vorna
