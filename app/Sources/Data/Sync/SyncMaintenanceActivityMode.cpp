/*
 * Turns a maintenance mode into the text of its enumerator's name, or an empty view for a value
 * outside the enum.
 */
#include "app/Sources/Data/Sync/SyncMaintenanceActivityMode.hpp"

namespace Vorna {

std::string_view rawValue(SyncMaintenanceActivityMode mode) {
  switch (mode) {
    case SyncMaintenanceActivityMode::visibleActive:
      return "visibleActive";
    case SyncMaintenanceActivityMode::hiddenOrClosed:
      return "hiddenOrClosed";
    case SyncMaintenanceActivityMode::inactive:
      return "inactive";
  }
  return "";
}

}  // namespace Vorna
