#pragma once

// The feedback of plain buttons: 0.8 opacity and 0.985 scale while pressed, 0.5 opacity while
// disabled, pressed changes eased out over 0.2 s, and the pointing hand while the pointer is over
// an enabled button (a disabled one keeps the arrow).

#include "platform/Feature/Animation.hpp"
#include "platform/UI/PressEffect.hpp"

namespace Vorna {

struct ResizableButtonStyle {
  static Platform::UI::PressStyle press() {
    return {.pressedOpacity = 0.8,
            .disabledOpacity = 0.5,
            .pressedScale = 0.985,
            .animation = Platform::Animation::easeOut(0.2),
            .cursor = Qt::PointingHandCursor};
  }
};

// The shared springs: the tray and editors use the first, the attendee list and account tray the
// second; hover changes of icon buttons and switches use the hover spring.
namespace DesignAnimation {
inline constexpr Platform::Animation defaultSpring = Platform::Animation::spring(0.3, 0.8, 0.3);
inline constexpr Platform::Animation snappySpring = Platform::Animation::spring(0.2, 1.0, 0);
inline constexpr Platform::Animation hoverSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
// The timing of a label whose text changes in place (the planner's month and year).
inline constexpr Platform::Animation scopeSpring = Platform::Animation::spring(0.5, 1.0, 0);
}  // namespace DesignAnimation

}  // namespace Vorna
