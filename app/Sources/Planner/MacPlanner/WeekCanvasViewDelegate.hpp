#pragma once

// What the week canvas asks of its owner: every selection, edit and drop leaves the canvas as one
// of these requests (the canvas changes no event or task itself). The canvas holds its delegate
// weakly and uses no result.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

class WeekCanvasViewDelegate {
 public:
  virtual ~WeekCanvasViewDelegate() = default;

  virtual void canvasDidSelect(Platform::UUID eventId, bool additive) = 0;
  virtual void canvasDidHighlight(Platform::UUID eventId, bool additive) = 0;
  virtual void canvasDidSelectDay(std::int64_t dayIndex, bool additive) = 0;
  // Sent on a later turn: the press has ended before the task changes.
  virtual void canvasDidToggleTaskCompletion(Platform::UUID eventId) = 0;
  virtual void canvasDidMoveTimedItem(Platform::UUID eventId, Platform::Date start, Platform::Date end) = 0;
  virtual void canvasDidResizeTop(Platform::UUID eventId, Platform::Date start, Platform::Date end) = 0;
  virtual void canvasDidResizeBottom(Platform::UUID eventId, Platform::Date start, Platform::Date end) = 0;
  virtual void canvasDidConvertToAllDay(Platform::UUID eventId, std::int64_t dayIndex) = 0;
  virtual void canvasDidCreateTimedEvent(Platform::Date start, Platform::Date end) = 0;
  // Sent on a later turn, also without a task id (the owner then says the task was not found).
  virtual void canvasDidDropTask(std::optional<std::string> taskId, Platform::Date start, Platform::Date end) = 0;
  virtual void copySelection() = 0;
  virtual void pasteSelection() = 0;
  virtual void deleteSelection() = 0;
};

}  // namespace Vorna
