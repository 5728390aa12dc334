#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class AppleCalendarControl;

struct AppleCalendarControlKey {
  using Value = std::shared_ptr<AppleCalendarControl>;
  static constexpr std::string_view name = "appleCalendarControl";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
