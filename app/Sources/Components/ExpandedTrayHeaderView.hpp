#pragma once

// The large header of an expanded tray panel: a 160-point card with the owner's background (and an
// optional 96-point illustration 24 points in from its top-leading corner) clipped to a rounded
// rectangle, a white title, an optional dimmed description that wraps as far as it needs, and the
// close button in the top-trailing corner. The close button only runs the owner's action.

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Vorna {

class ExpandedTrayHeaderView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    LocalizedStringKey title;
    std::optional<LocalizedStringKey> description;
    std::function<void()> closeButtonAction;
    CloseButton::Style closeButtonStyle = CloseButton::Style::transparent;
    std::unique_ptr<QWidget> background;
    std::unique_ptr<QWidget> backgroundContent;
  };
  static constexpr double cardHeight = 160, padding = 24, spacing = 12, contentSide = 96, cornerRadius = 12;

  explicit ExpandedTrayHeaderView(Props props, QWidget* parent = nullptr);

  QString titleText() const;
  std::optional<QString> descriptionText() const;
  CloseButton& closeButton() const { return *close_; }
  QWidget* backgroundView() const { return background_; }
  QWidget* backgroundContentView() const { return content_; }
  QRectF titleFrame() const;
  QRectF descriptionFrame() const;  // empty without a description

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, static_cast<int>(cardHeight)}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void textScaleChanged() override;

 private:
  class Texts;
  void layoutParts();
  QFont titleFont() const;
  QFont descriptionFont() const;
  LocalizedStringKey title_;
  std::optional<LocalizedStringKey> description_;
  QWidget* clip_;  // holds the background layers, masked to the rounded card
  QPointer<QWidget> background_;
  QPointer<QWidget> content_;
  CloseButton* close_;
  Texts* texts_;
};

}  // namespace Vorna
