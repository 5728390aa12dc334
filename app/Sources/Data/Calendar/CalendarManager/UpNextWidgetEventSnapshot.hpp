#pragma once

// The up-next file "upNextWidgetEvents.json" in the data folder: the events of the coming days as
// a compact JSON array of records with sorted keys, for the user's own panel applets and scripts.
// The event cache rewrites it with every write of its own file. The file is replaced whole by a
// rename (a reader sees the old file or the new one, never a part) and is the user's alone.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// One upcoming event as the file holds it.
struct UpNextWidgetEventSnapshot {
  static constexpr std::string_view fileName = "upNextWidgetEvents.json";
  // The widget kind whose timelines a new file reloads.
  static constexpr std::string_view widgetKind = "com.kobrant.widgets.up-next";

  std::string id;
  std::string calendarID;
  std::string title;
  Platform::Date startDate;
  Platform::Date endDate;  // for an all-day item, the start of the day after its last day
  bool isAllDay = false;
  std::string colorHex;
  std::optional<std::string> location;
  std::optional<std::string> symbolName;  // by the event's kind ("gift.fill" for a birthday)

  bool operator==(const UpNextWidgetEventSnapshot&) const = default;

  // Keys sorted, dates in ISO 8601 in UTC without fractions, absent options left out.
  Platform::Json toJson() const;
  // Reads a record; "location" and "symbolName" may be missing, every other key is required.
  static UpNextWidgetEventSnapshot decode(const Platform::Json& json);

  static std::filesystem::path fileURL();

  // The events still to come within `days` days from the start of today (in the user's calendar):
  // a timed one until it has ended, an all-day one (a birthday too) for the whole of its last day.
  // Sorted by start, then end, then id.
  static std::vector<UpNextWidgetEventSnapshot> upcomingEvents(const std::vector<ZelCore::Event>& events,
                                                               Platform::Date now, int days);
  // Replaces the file with the upcoming events. Throws FileError.
  static void writeSnapshots(const std::vector<ZelCore::Event>& events, Platform::Date now, int days);
  // Deletes the file; a missing one is fine. Throws FileError.
  static void removeSnapshots();
};

}  // namespace Vorna
