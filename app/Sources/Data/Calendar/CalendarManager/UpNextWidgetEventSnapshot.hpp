#pragma once

// The up-next widget's data file "upNextWidgetEvents.json" in the group container: the events of
// the coming days, each in the event cache's element form (ISO 8601 dates). The event cache
// rewrites it with every write of its own file.

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

class UpNextWidgetEventSnapshot {
 public:
  static constexpr std::string_view fileName = "upNextWidgetEvents.json";
  // The widget kind whose timelines a new file reloads.
  static constexpr std::string_view widgetKind = "com.kobrant.widgets.up-next";

  static std::filesystem::path fileURL();

  // Writes the file, atomically, from the events overlapping the `days` days that start with the
  // reference date's day (in the user's calendar), in their given order. Throws FileError.
  static void writeSnapshots(const std::vector<ZelCore::Event>& events, Platform::Date referenceDate, int days);
  // Deletes the file; a missing one is fine. Throws FileError.
  static void removeSnapshots();
};

}  // namespace Vorna
