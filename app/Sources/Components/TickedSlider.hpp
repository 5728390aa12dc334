#pragma once

// A horizontal slider that moves in equal steps between the ends of a range, with one label per
// step position underneath (the first at the leading edge, the last at the trailing edge, the rest
// spread evenly). Extra labels are not shown; missing ones are empty. Fewer than two tick marks
// leave one position, the lower bound, and the slider disabled.

#include <QSlider>

#include <string>
#include <vector>

#include "app/Sources/Components/Binding.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

class TickedSlider final : public ControlWidget {
  Q_OBJECT
 public:
  struct Range {
    double lower = 0;
    double upper = 1;
  };
  struct Props {
    Binding<double> value;
    Range range;
    int numberOfTickMarks = 2;
    std::vector<std::string> tickLabels;
  };
  static constexpr int defaultPadding = static_cast<int>(ZelCore::SpacingManager::defaultPadding);

  explicit TickedSlider(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // The owner's value changed: the slider moves to the nearest position.
  void refresh();

  static double stepSize(Range range, int numberOfTickMarks);
  // The step positions, lower bound first.
  static std::vector<double> positions(Range range, int numberOfTickMarks);
  // The labels shown: one per position.
  std::vector<QString> shownLabels() const;
  QSlider& slider() const { return *slider_; }
  // The label frames as laid out (for tests and the paint pass).
  std::vector<QRectF> labelFrames() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void textScaleChanged() override;

 private:
  void moved(int position);
  QFont labelFont() const;
  Props props_;
  QSlider* slider_;
};

}  // namespace Vorna
