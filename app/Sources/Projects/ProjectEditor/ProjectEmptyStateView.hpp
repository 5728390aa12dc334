#pragma once

// What a project page shows while it has no task to list: the project's own icon, large and
// faint, centred, with generous space above and below. No text, no input, hidden from
// accessibility.

#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ProjectEmptyStateView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string icon;  // a symbol name
  };
  static constexpr double iconWidth = 80;
  static constexpr double verticalPadding = 80;
  static constexpr double iconOpacity = 0.25;

  explicit ProjectEmptyStateView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  // The icon's frame in the view.
  QRectF iconFrame() const;

 private:
  Props props_;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
