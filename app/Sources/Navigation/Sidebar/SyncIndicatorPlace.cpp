/*
 * Builds the calendar sync indicator at a fixed square size and hands its ownership to the caller.
 */
#include "app/Sources/Navigation/Sidebar/SyncIndicatorPlace.hpp"

#include "app/Sources/Components/CalendarSyncIndicatorMacOS.hpp"

namespace Vorna {

std::unique_ptr<QWidget> SyncIndicatorPlace::make() {
  auto indicator = std::make_unique<CalendarSyncIndicatorMacOS>();
  indicator->setFixedSize(side, side);
  return indicator;
}

}  // namespace Vorna
