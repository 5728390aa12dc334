#pragma once

#include <cstdint>

#include "platform/Base/UUID.hpp"

namespace Vorna {

// What the all-day strip reports of the user's actions; the ids are the records' ids. The strip
// changes no event itself. Its owner (the week controller) implements this and outlives the strip.
class AllDayStripViewDelegate {
 public:
  virtual ~AllDayStripViewDelegate() = default;
  // Whether the bar's ends offer resizing (asked on pointer moves and presses on a bar).
  virtual bool canModifyEvent(const Platform::UUID& eventId) = 0;
  virtual void allDayStripDidSelect(const Platform::UUID& eventId, bool additive) = 0;
  virtual void allDayStripDidHighlight(const Platform::UUID& eventId, bool additive) = 0;
  virtual void allDayStripDidSelectDay(std::int64_t dayIndex, bool additive) = 0;
  virtual void allDayStripDidMove(const Platform::UUID& eventId, std::int64_t byDays) = 0;
  virtual void allDayStripDidResizeLeft(const Platform::UUID& eventId, std::int64_t byDays) = 0;
  virtual void allDayStripDidResizeRight(const Platform::UUID& eventId, std::int64_t byDays) = 0;
  virtual void allDayStripDidRequestNewEvent(std::int64_t dayIndex) = 0;
  virtual void allDayStripDidRequestEdit(const Platform::UUID& eventId) = 0;
  virtual void allDayStripDidRequestDelete(const Platform::UUID& eventId) = 0;
  virtual void allDayStripDidRequestCopy() = 0;
  virtual void allDayStripDidRequestPaste() = 0;
  virtual void allDayStripDidRequestDeleteSelection() = 0;
};

}  // namespace Vorna
