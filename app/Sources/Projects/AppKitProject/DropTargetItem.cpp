/*
 * A bare reusable view whose only setup is leaving the accessibility tree.
 */
#include "app/Sources/Projects/AppKitProject/DropTargetItem.hpp"

#include "platform/UI/Accessibility.hpp"

namespace Vorna {

DropTargetItem::DropTargetItem() { Platform::UI::Accessibility::set(*this, {.hidden = true}); }

}  // namespace Vorna
