#pragma once

// The trailing button row of sheets and trays: a secondary button (Escape; the "esc" hint only
// when titled "Cancel") and a primary button (Return), destructive or disabled as asked. Buttons
// only run their closures.

#include <functional>
#include <optional>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"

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

  AlertButton* primaryButton() const { return primary_; }
  AlertButton* secondaryButton() const { return secondary_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Props props_;
  AlertButton* primary_ = nullptr;
  AlertButton* secondary_ = nullptr;
};

}  // namespace Vorna
