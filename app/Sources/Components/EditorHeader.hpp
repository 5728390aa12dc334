#pragma once

// The title row of an editor panel: the title, and when the owner gives a close action, the
// "xmark" close button at the trailing end, which Escape presses too (a picker panel open over
// the editor takes Escape first).

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ZelIconButton;

class EditorHeader final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string title;  // shown as given
    std::function<void()> buttonAction;
  };
  explicit EditorHeader(Props props, QWidget* parent = nullptr);
  ~EditorHeader() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QString title() const;
  bool showsCloseButton() const;
  ZelIconButton& closeButton() const { return *close_; }

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  Props props_;
  Platform::UI::TextLeaf* title_ = nullptr;
  ZelIconButton* close_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
