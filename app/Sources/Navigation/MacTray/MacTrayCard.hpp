#pragma once

// The tray's floating card: the content on the "Background" surface with a hairline border,
// corner radius 16 and a soft shadow, 8 points around the content plus the content's own inset,
// at most `maxWidth` wide. The widget is larger than the surface by the shadow's reach so that
// the shadow is drawn. The content is a slot keyed by what it shows.

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayContent.hpp"
#include "platform/UI/Slot.hpp"

namespace Vorna {

class MacTrayCard final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double padding = 8;
  static constexpr double cornerRadius = 16;
  static constexpr double shadowReach = 16;

  explicit MacTrayCard(QWidget* parent = nullptr);
  ~MacTrayCard() override;

  Platform::UI::Slot<MacTrayContent>& content() { return content_; }
  const Platform::UI::Slot<MacTrayContent>& content() const { return content_; }
  void setLook(double inset, double maxWidth);
  // The surface, in the card's coordinates.
  QRectF surface() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  double inset_ = 0;
  double maxWidth_ = 480;
  Platform::UI::Slot<MacTrayContent> content_{*this};
  QObject* slotHost_ = nullptr;  // watched for its child's size
};

}  // namespace Vorna
