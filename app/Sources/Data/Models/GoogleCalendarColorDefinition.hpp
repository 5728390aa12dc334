#pragma once

#include <string>

#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// One entry of the calendar API's colour palette: a background and its matching text colour.
struct GoogleCalendarColorDefinition {
  std::string background;
  std::string foreground;

  bool operator==(const GoogleCalendarColorDefinition&) const = default;

  // Keys "background" and "foreground", both required.
  Platform::Json toJson() const;
  static GoogleCalendarColorDefinition decode(const Platform::Json& json);
};

}  // namespace Vorna
