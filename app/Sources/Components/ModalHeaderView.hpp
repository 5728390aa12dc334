#pragma once

// The header of sheets and trays: an optional large symbol (then the title on its own line), the
// title, an optional description and draft badge, and one trailing control — the loader while
// processing, else a text button when it has a title and an action, else the close button —
// ending in a divider.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Vorna {

class ModalHeaderView final : public ControlWidget {
  Q_OBJECT
 public:
  enum class Trailing { loader, textButton, closeButton };
  struct Props {
    LocalizedStringKey title;
    std::optional<std::string> icon;
    std::optional<LocalizedStringKey> description;
    std::unique_ptr<QWidget> leadingTitleAccessory;
    bool showDraftBadge = false;
    bool isProcessing = false;
    std::optional<LocalizedStringKey> processingAccessibilityLabel;
    std::optional<LocalizedStringKey> trailingButtonTitle;
    std::function<void()> trailingButtonAction;
    std::function<void()> closeButtonAction;
  };
  explicit ModalHeaderView(Props props, QWidget* parent = nullptr);
  Trailing trailing() const;

 protected:
  // The texts take their colours in the appearance of where the header is shown.
  void showEvent(QShowEvent* event) override;

 private:
  void tint(QWidget& label, ZelCore::ThemedColor colour);
  Props props_;
  std::vector<std::pair<QWidget*, ZelCore::ThemedColor>> tinted_;
};

}  // namespace Vorna
