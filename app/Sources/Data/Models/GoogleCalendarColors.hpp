#pragma once

#include <map>
#include <string>

#include "app/Sources/Data/Models/GoogleCalendarColorDefinition.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// The calendar API's colour palette as fetched for a connected account, in the shape of the
// API's colors response.
struct GoogleCalendarColors {
  std::string kind;
  std::string updated;
  std::map<std::string, GoogleCalendarColorDefinition> calendar;  // by colour id
  std::map<std::string, GoogleCalendarColorDefinition> event;     // by colour id

  bool operator==(const GoogleCalendarColors&) const = default;

  // Keys "kind", "updated", "calendar", "event", all required.
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static GoogleCalendarColors decode(const Platform::Json& json);
};

}  // namespace Vorna
