#pragma once

#include <functional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna {

// A full-width action card of the data page: its title at the leading edge in its colour.
class DataActionButton final : public PaintedButton {
  Q_OBJECT
 public:
  static constexpr double verticalPadding = 14;
  struct Props {
    std::string title;
    ZelCore::ThemedColor color;
    std::function<void()> action;
  };
  explicit DataActionButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  Props props_;
};

}  // namespace Vorna
