#pragma once

// An icon in a square sized by a text style's scaled size, so icons grow with the user's text
// scale: the application's own image for the custom names, else the symbol of that name. An
// unknown name still takes its square.

#include <QColor>

#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Vorna {

class ZelIcon final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string imageName;
    ZelCore::TextStyle style = ZelCore::TextStyle::body;
    std::optional<ZelCore::FontWeight> symbolWeight;
    ZelCore::ThemedColor color;
  };
  explicit ZelIcon(Props props, QWidget* parent = nullptr);
  void setProps(Props props);
  const Props& props() const { return props_; }

  // The side of the square: the style's base size times the shared text scale.
  double side() const;
  bool drawsCustomImage() const;
  QSize sizeHint() const override;

  // Draws an icon of that name into `square` (for painted controls).
  static void paint(QPainter& painter, const std::string& name, const QRectF& square, const QColor& color,
                    std::optional<ZelCore::FontWeight> weight = std::nullopt);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

}  // namespace Vorna
