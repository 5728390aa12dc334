#pragma once

#include <string>

#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Base/UUID.hpp"

namespace ZelCore {
struct Event;
}

namespace Vorna {

// One all-day item of the week grid's strip (and of the month grid's bars). The day holding `end`
// is the first day after the item.
struct AllDayEvent {
  Platform::UUID id = Platform::UUID::zero();
  std::string title;
  Platform::Date start;
  Platform::Date end;
  ZelCore::Color color;
  bool isBirthday = false;
  bool isInteractive = true;  // false for another person's busy time

  // The record of an all-day event shown in `timeZone`. A Google all-day event's bounds are day
  // anchors (noon UTC), which at UTC+12 and beyond fall on the next local day: its record starts and
  // ends at the local starts of the days those anchors stand for. A local event keeps its start and
  // ends at the start of the day after its last day.
  static AllDayEvent fromEvent(Platform::UUID id, const ZelCore::Event& event, const Platform::TimeZone& timeZone);

  bool operator==(const AllDayEvent&) const = default;
};

}  // namespace Vorna
