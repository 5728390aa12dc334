#pragma once

// The empty gap of row size where a dragged task would land, and the one row of an empty section.
// It draws nothing and is hidden from assistive technology.

#include "platform/UI/ReusableView.hpp"

namespace Vorna {

class DropTargetItem final : public Platform::UI::ReusableView {
  Q_OBJECT
 public:
  DropTargetItem();
};

}  // namespace Vorna
