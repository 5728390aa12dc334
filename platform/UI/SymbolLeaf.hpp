#pragma once

// A painted symbol by name, fitted into a square of its style's size (or a given frame).

#include <QSizeF>

#include <optional>
#include <string>

#include "platform/UI/Animated.hpp"
#include "platform/UI/Leaf.hpp"
#include "platform/UI/Symbols.hpp"

namespace Platform::UI {

class SymbolLeaf final : public Leaf {
 public:
  SymbolLeaf(std::string name, Symbols::Style style, std::optional<QSizeF> frame = std::nullopt);

  void setName(const std::string& name);
  const std::string& name() const { return name_; }
  void setColor(const QColor& color, const Transaction& tx = Transaction::current());
  QColor color() const { return color_->value(); }

  void paint(QPainter& painter, const QRectF& frame) const override;

 protected:
  QSizeF ideal() const override;

 private:
  std::string name_;
  Symbols::Style style_;
  std::optional<QSizeF> frame_;
  std::unique_ptr<Animated<QColor>> color_;
};

}  // namespace Platform::UI
