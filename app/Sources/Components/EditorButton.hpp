#pragma once

// The clickable value row of the editor forms: an optional symbol, the value (or a faint
// placeholder while there is none), an optional second line, and while hovered or selected a
// clear symbol that runs the clear action alone. A click or Return runs the tap action and gives
// up the focus. An outline shows under the pointer, a fill while selected, the focus ring while
// focused (first rule that holds: hovered and not selected, selected, focused).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"

namespace Platform::UI {
class HoverTracker;
class Box;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class EditorButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::optional<std::string> description;
    bool isSelected = false;
    std::optional<std::string> icon;
    std::optional<ZelCore::ThemedColor> iconColor;
    std::string placeholder;
    std::optional<std::string> text;
    bool autoSizing = false;
    std::function<void()> onClear;
    std::function<void()> onTap;
  };
  enum class Background { none, outline, fill, focusRing };

  explicit EditorButton(Props props, QWidget* parent = nullptr);
  ~EditorButton() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  Background background() const;
  bool showsClearSymbol() const;
  bool showsPlaceholder() const;
  QColor iconTint() const;
  QString shownText() const;
  bool isHovering() const { return hovering_; }
  QWidget& clearSymbol() const;

 protected:
  void activated() override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintContent(QPainter& painter) override;

 private:
  class ClearSymbol;
  bool hasText() const { return props_.text && !props_.text->empty(); }
  void apply(const Platform::UI::Transaction& tx);
  Props props_;
  bool hovering_ = false;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::TextLeaf* value_ = nullptr;
  Platform::UI::TextLeaf* description_ = nullptr;
  ClearSymbol* clear_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  std::unique_ptr<Platform::UI::HoverTracker> hover_;  // goes first: its callbacks use the members
};

}  // namespace Vorna
