#pragma once

// The trailing button row of sheets and trays: a secondary button (Escape; the "esc" hint only
// when titled "Cancel") and a primary button (Return), destructive or disabled as asked. Buttons
// only run their closures. A button without a title or an action is not shown.

#include <functional>
#include <optional>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Shortcut.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class ModalButtonsView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<LocalizedStringKey> primaryButtonTitle;
    std::optional<LocalizedStringKey> secondaryButtonTitle;
    ZelCore::ThemedColor buttonColor;  // carried for callers; the buttons take the alert styles
    std::function<void()> primaryButtonAction;
    std::function<void()> secondaryButtonAction;
    bool isDestructive = false;
    bool isDisabled = false;
  };
  explicit ModalButtonsView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The buttons while shown, else null.
  AlertButton* primaryButton() const;
  AlertButton* secondaryButton() const;

 private:
  bool hasPrimary() const { return props_.primaryButtonTitle && props_.primaryButtonAction; }
  bool hasSecondary() const { return props_.secondaryButtonTitle && props_.secondaryButtonAction; }
  void apply(const Platform::UI::Transaction& tx);
  void confirm() const;
  void cancel() const;

  Props props_;
  AlertButton* primary_ = nullptr;
  AlertButton* secondary_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::Shortcut escape_{*this, QKeySequence(Qt::Key_Escape), [this] { cancel(); }};
  Platform::UI::Shortcut return_{*this, QKeySequence(Qt::Key_Return), [this] { confirm(); }};
  Platform::UI::Shortcut enter_{*this, QKeySequence(Qt::Key_Enter), [this] { confirm(); }};
};

}  // namespace Vorna
