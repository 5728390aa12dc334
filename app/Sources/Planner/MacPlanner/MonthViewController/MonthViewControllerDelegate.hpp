#pragma once

#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/DateInterval.hpp"

namespace Vorna {

class MonthViewController;

// What the month grid tells its coordinator, on the main actor.
class MonthViewControllerDelegate {
 public:
  virtual ~MonthViewControllerDelegate() = default;
  // The events of the month holding `date` are wanted (immediate: without waiting for more).
  virtual void fetchMonth(Platform::Date date, bool immediate) = 0;
  // The grid shows another month now.
  virtual void visibleMonthDidChange(MonthViewController& controller, const Platform::DateInterval& month) = 0;
  virtual void logDebug(const std::string& message) = 0;
};

}  // namespace Vorna
