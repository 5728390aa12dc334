#pragma once

// The content of a hover tooltip: the title in white, an optional description that wraps within
// 160 points, and an optional shortcut ("Ctrl" and the key), on a dark rounded surface.

#include <QKeySequence>

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class OverlayContentView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    LocalizedStringKey title;
    std::optional<LocalizedStringKey> description;
    std::optional<QKeySequence> shortcut;
  };
  explicit OverlayContentView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // "Ctrl+K" for a shortcut on K: the Linux modifier, whatever modifiers the shortcut has.
  static QString shortcutLabel(const QKeySequence& shortcut);

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::TextLeaf* shortcut_ = nullptr;
  Platform::UI::TextLeaf* description_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
