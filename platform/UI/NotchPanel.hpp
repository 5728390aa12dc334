#pragma once

// A card that floats at the top centre of a screen, above other windows, and never takes focus:
// a parentless frameless tool window with a translucent background, outside the task bar, shown
// without activation. It paints a rounded card with a soft shadow (deeper under the pointer) behind
// its content widget. expand() puts it on a screen, 8 points below the top of the available area,
// fading and sliding in; collapse() fades it out; under reduced motion both jump.
//
//   UI::NotchPanel panel({.background = dark});
//   panel.setContent(std::move(card));
//   panel.expand(UI::NotchPanel::targetScreen());
//
// On X11 (and XWayland) the window stays where it is put, above the others. A native Wayland
// compositor places a client's windows itself: there the card appears where the compositor puts it.

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <memory>

#include "platform/UI/Animated.hpp"

class QScreen;

namespace Platform::UI {

class NotchPanel final : public QWidget {
  Q_OBJECT
 public:
  struct Style {
    QColor background;
    double cornerRadius = 16;
    double padding = 12;
    QSizeF contentSize{420, 64};
    double topOffset = 8;          // from the top of the screen's available area to the card
    double shadowMargin = 24;      // room beside and below the card for its shadow
    double shadowAlpha = 0.25;
    double hoveredShadowAlpha = 0.45;
    double slideDistance = 12;     // how far the card slides in from above
    double appearSeconds = 0.2;
  };
  static constexpr Qt::WindowFlags panelFlags =
      Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

  explicit NotchPanel(Style style);
  ~NotchPanel() override;

  // The card's content, laid over the card in its content rectangle; replaces the previous one.
  void setContent(std::unique_ptr<QWidget> content);
  QWidget* content() const { return content_; }
  void setStyle(Style style);
  const Style& style() const { return style_; }

  // Shows the card on the screen (again, when it is up: moved there); nothing without a screen.
  void expand(QScreen* screen);
  // Takes the card away; nothing when it is not up.
  void collapse();
  bool isExpanded() const { return expanded_; }
  bool isHovered() const { return hovered_; }
  // How opaque the card is drawn now: 0 hidden, 1 fully shown.
  double presentedOpacity() const;

  // Where the card goes on a screen: the window's rectangle, top centre of its available area.
  QRect expandedGeometry(const QScreen& screen) const;
  QRectF cardRect() const;
  // The screen the user works on: the active window's, else the one under the pointer, else the
  // primary; none without screens.
  static QScreen* targetScreen();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QSize windowSize() const;
  void applyProgress(double progress);

  Style style_;
  QPointer<QWidget> content_;
  QPointer<QScreen> screen_;
  QRect restingGeometry_;
  bool expanded_ = false;
  bool hovered_ = false;
  Animated<double> progress_{this, 0.0};  // 0 hidden, 1 fully shown
};

}  // namespace Platform::UI
