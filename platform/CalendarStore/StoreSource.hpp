#pragma once

#include <string>

namespace Platform {

enum class CalendarSourceType { local = 0, exchange = 1, calDAV = 2, mobileMe = 3, subscribed = 4, birthdays = 5 };

// Where a calendar's data lives. The store on calendar folders has exactly one, local source.
struct StoreSource {
  std::string sourceIdentifier;
  std::string title;
  CalendarSourceType sourceType = CalendarSourceType::local;

  bool operator==(const StoreSource&) const = default;
};

}  // namespace Platform
