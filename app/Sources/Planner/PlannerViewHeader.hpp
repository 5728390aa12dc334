#pragma once

// The planner toolbar's date: the month's name and, beside it, the year in gray, in the title
// font at the user's text scale. A new month or year cross-fades in with the page's spring (and
// jumps under reduced motion); it reads as one label, "March 2025". When the toolbar is short of
// room the name is elided before anything else gives way.

#include <QFont>
#include <QSize>
#include <QString>

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Animated.hpp"

namespace Vorna {

class PlannerViewHeader final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    QString month;
    QString year;
    bool operator==(const Props&) const = default;
  };
  explicit PlannerViewHeader(Props props, QWidget* parent = nullptr);
  void setProps(Props props);
  const Props& props() const { return props_; }
  // How far the shown date has come in over the one before (1 once settled).
  double presence() const { return presence_.value(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void textScaleChanged() override;

 private:
  void paintTexts(QPainter& painter, const Props& texts, double opacity) const;

  // The last size measured, with the texts and fonts it was measured in: layouts ask for it many
  // times a frame, and measuring shapes both texts.
  struct Measured {
    Props props;
    QFont month;
    QFont year;
    QSize size;
  };

  Props props_;
  Props previous_;
  mutable std::optional<Measured> measured_;
  Platform::UI::Animated<double> presence_{this, 1.0};
};

}  // namespace Vorna
