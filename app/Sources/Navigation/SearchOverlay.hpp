#pragma once

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Slot.hpp"

namespace Vorna {

// The layer over the whole window while the search bar is open: the sidebar colour at half
// opacity, which closes the search when clicked, and the place of the bar in the centre, raised by
// its bottom padding.
class SearchOverlay final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::function<void()> onDismiss;
  };
  explicit SearchOverlay(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // Where the search bar mounts; empty until the bar exists.
  Platform::UI::Slot<bool>& bar() { return bar_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Props props_;
  Platform::UI::Slot<bool> bar_{*this};
};

}  // namespace Vorna
