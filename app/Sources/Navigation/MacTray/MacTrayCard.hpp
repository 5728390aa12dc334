#pragma once

// The tray's floating card: the content on the "Background" surface with a hairline border and
// corner radius 16, 8 points around the content plus the content's own inset, at most `maxWidth`
// wide. Content that grows (an editor, the collapsed event bar) takes the whole width; the rest
// keeps its own. The content is a slot keyed by what it shows; the space around it belongs to
// the content's host, so what the content draws around itself (a hover shadow) is not cut off.
// The card's soft shadow lies outside it and is drawn by MacTrayCardShadow.

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayContent.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Slot.hpp"

namespace Vorna {

class MacTrayCard final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double padding = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double cornerRadius = ZelCore::Radius::panel;

  explicit MacTrayCard(QWidget* parent = nullptr);
  ~MacTrayCard() override;

  Platform::UI::Slot<MacTrayContent>& content() { return content_; }
  const Platform::UI::Slot<MacTrayContent>& content() const { return content_; }
  void setLook(double inset, double maxWidth, bool fillsWidth);
  // The most height the tray can give: a taller content is given this much, down to its minimum.
  void setMaxHeight(double height);
  // The surface's look, shadow included.
  static RoundedBackground surfaceLook();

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
  bool fillsWidth_ = false;
  std::optional<double> maxHeight_;
  Platform::UI::Slot<MacTrayContent> content_{*this};
  QObject* slotHost_ = nullptr;  // watched for its child's size
};

}  // namespace Vorna
