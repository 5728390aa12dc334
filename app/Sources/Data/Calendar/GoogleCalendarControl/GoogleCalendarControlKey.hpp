/*
 * Declares the dependency key under which one shared control is looked up, with separate live,
 * test and preview values.
 */
#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class GoogleCalendarControl;

struct GoogleCalendarControlKey {
  using Value = std::shared_ptr<GoogleCalendarControl>;
  static constexpr std::string_view name = "googleCalendarControl";
  static Value liveValue();
  static Value testValue();
  static Value previewValue();
};

}  // namespace Vorna
