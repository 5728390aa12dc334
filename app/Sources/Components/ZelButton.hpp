#pragma once

// The large call-to-action button: full width, a centred text, optional symbols pinned to both
// edges; primary in the accent colour, secondary and destructive (drawn alike) on the card
// surface. The text is shown as given, not looked up. Tab reaches it; Return or Space presses it
// while it has focus, which it shows with the focus border.

#include <QFont>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/FontManager.hpp"
#include "platform/UI/Transaction.hpp"

namespace Vorna {

enum class ZelButtonStyle { primary, secondary, destructive };

class ZelButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string text;
    std::optional<std::string> leadingIcon;
    ZelButtonStyle style = ZelButtonStyle::primary;
    std::optional<std::string> trailingIcon;
    std::function<void()> action;
  };
  explicit ZelButton(Props props, QWidget* parent = nullptr);
  // Relays out only when the text or an icon changed, repaints only when the look did.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  QSize sizeHint() const override;
  // The size of a button of this text in this font, measured afresh.
  static QSize measure(const QFont& font, const QString& text);
  QColor foreground() const;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Props props_;
  // What the size depends on: the text and the settings its font is made of. A list's layout asks
  // every button's size on each of its passes, and measuring makes the font and shapes the text.
  struct SizeInputs {
    double fontFactor = 1;
    FontDesign fontDesign = FontDesign::rounded;
    std::string text;
    bool operator==(const SizeInputs&) const = default;
  };
  mutable std::optional<std::pair<SizeInputs, QSize>> measured_;
};

// The small round close button: a white glyph on a translucent circle, or a grey glyph on the
// card surface. 30 by 30.
class CloseButton final : public PaintedButton {
  Q_OBJECT
 public:
  enum class Style { transparent, opaque };
  struct Props {
    Style style = Style::opaque;
    std::function<void()> action;
  };
  explicit CloseButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override { return {30, 30}; }
  Style style() const { return props_.style; }

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  Props props_;
};

}  // namespace Vorna
