#pragma once

// The rounded surface of a list that opens over the window under a control: one content at a time
// (rows, a message, a prompt), drawn in an `OverlayListLook`. Rows taller than the cap scroll, and
// fade at both ends. The control that owns the panel decides what it shows; a list with behaviour
// of its own (focus, photos) derives from it.

#include <cstddef>
#include <functional>
#include <memory>

#include "app/Sources/Components/OverlayListLook.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Slot.hpp"

namespace Vorna {

class OverlayListPanel : public ControlWidget {
 public:
  explicit OverlayListPanel(OverlayListLook look = {}, QWidget* parent = nullptr);

  // Rows `width` wide in a scroll view no higher than `maxHeight`, fading at its ends into the
  // overlay surface, or into the page's background when `onCard` (a list on the card colours).
  static std::unique_ptr<QWidget> scrolled(std::unique_ptr<QWidget> rows, double width, double maxHeight,
                                           bool onCard = false);

 protected:
  // Shows what `make` makes in place of what showed.
  void show(const std::function<std::unique_ptr<QWidget>()>& make);

 private:
  OverlayListLook look_;
  std::size_t shown_ = 0;  // each content is a new one
  Platform::UI::Slot<std::size_t> slot_;
};

}  // namespace Vorna
