#pragma once

// One segment of the segmented picker: its icon and title, the hover surface, and a click that
// chooses it (the chosen surface is the picker's, so that it can glide between segments).

#include "app/Sources/Components/PaintedButton.hpp"

namespace Vorna {

class SegmentedPickerBase;

class SegmentButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    SegmentedPickerBase* picker = nullptr;  // the picker that shows this segment; never null
    int index = 0;                          // the segment's place among the picker's options
  };
  explicit SegmentButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  bool isChosen() const;
  bool isHovered() const;
  QColor titleColor() const;
  QColor iconColor() const;
  // The padded label's ideal size.
  QSizeF idealSize() const;
  void updateAccessibility();

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  QString title() const;
  SegmentedPickerBase& picker() const { return *props_.picker; }
  Props props_;
};

}  // namespace Vorna
