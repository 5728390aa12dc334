#pragma once

#include <string>

#include "platform/CalendarStore/StoreColor.hpp"
#include "platform/CalendarStore/StoreSource.hpp"

namespace Platform {

enum class CalendarType { local = 0, calDAV = 1, exchange = 2, subscription = 3, birthday = 4 };

// One calendar of the store: a folder of iCalendar files.
struct StoreCalendar {
  std::string calendarIdentifier;  // folder name
  std::string title;               // "displayname", else the folder name
  StoreColor color;
  bool colorIsFallback = false;
  bool allowsContentModifications = true;
  CalendarType type = CalendarType::local;  // local; birthday for a future contacts calendar
  StoreSource source;                       // the one local source
  int order = 0;                            // "order" file, then title, then identifier

  bool operator==(const StoreCalendar&) const = default;
};

}  // namespace Platform
