#pragma once

// The selectable row of every picker: an optional leading picture or icon, a title, an optional
// trailing subtitle and selection mark, an optional description line. Inside a selector panel a
// single-choice row closes the panel after its action, whether clicked or chosen with Return or
// Space.

#include <QUrl>

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/HoverTracker.hpp"

namespace Vorna {

class PickerButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::optional<QUrl> asyncImageURL;
    ZelButtonStyle buttonStyle = ZelButtonStyle::primary;
    std::optional<std::string> icon;  // a symbol or image asset name
    ZelCore::ThemedColor iconColor;
    LocalizedStringKey title;
    ZelCore::ThemedColor titleColor;
    std::optional<LocalizedStringKey> subtitle;
    std::optional<LocalizedStringKey> description;
    bool isSelected = false;
    bool multiSelect = false;
    bool isInsideOverlay = false;
    bool autoSizing = true;
    std::function<void()> action;
  };
  static constexpr double pictureSide = 20;  // the round picture of `asyncImageURL`

  explicit PickerButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  const Props& props() const { return props_; }
  // "checkmark.circle.fill", "circle", or nothing.
  std::optional<std::string> mark() const;
  QColor titleColor() const;
  bool isHovering() const { return hovering_; }
  // How far the current mark has come in (0 to 1: it scales and fades in over 0.25 s when the
  // selection changes, while the previous mark leaves).
  double markPresence() const { return markIn_.value(); }
  // The remote picture once the image cache has it; until then the "link" placeholder shows.
  void setRemoteImage(const QImage& image);

 protected:
  void activated() override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintContent(QPainter& painter) override;

 private:
  QString text(const std::optional<LocalizedStringKey>& key) const;
  double titleLineHeight() const;
  double descriptionHeight(double width) const;

  Props props_;
  bool hovering_ = false;
  QImage remote_;
  std::optional<bool> shownSelected_;         // the selection last shown (none before the first)
  std::optional<std::string> leavingMark_;    // the mark on its way out
  Platform::UI::Animated<double> markIn_{this, 1.0};
  Platform::UI::Animated<double> chosenLayer_{this, 0.0};  // the chosen row's layer of a multiple choice
};

}  // namespace Vorna
