#pragma once

// The all-day strip's host above the canvas: made with its strip, which fills it. It has no
// scrollers and no background of its own; the strip scrolls over the grid's scroll model, and the
// owner sets the host's height from the strip's requiredHeight().

#include <QWidget>

#include <memory>

namespace Vorna {

class AllDayStripView;

class AllDayStripScrollView final : public QWidget {
  Q_OBJECT
 public:
  // Takes the strip as its child.
  explicit AllDayStripScrollView(std::unique_ptr<AllDayStripView> strip, QWidget* parent = nullptr);

  AllDayStripView& stripView() const { return *strip_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  AllDayStripView* strip_;  // a child: Qt owns it
};

}  // namespace Vorna
