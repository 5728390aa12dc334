/*
 * Packs an event type's symbol into a paint closure for a ZelIconButton; the drawing itself waits
 * until the button calls the closure with its painter, rectangle and label colour.
 */
#include "app/Sources/Planner/EventEditor/EventTypeHeaderIcon.hpp"

#include <QPainter>

#include <string>

#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

ZelIconButton::CustomView EventTypeHeaderIcon::make(ZelCore::EventType eventType) {
  // The symbol is fixed here, so a changed type needs a new CustomView.
  return {.width = size,
          .height = size,
          .paint = [symbol = std::string(EventEditorViewValues::typeSymbol(eventType))](
                       QPainter& painter, const QRectF& rect, const QColor& colour) {
            Platform::UI::Symbols::draw(painter, symbol, rect, {.size = size, .weight = QFont::DemiBold, .color = colour});
          }};
}

}  // namespace Vorna
