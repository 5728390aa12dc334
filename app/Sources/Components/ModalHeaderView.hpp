#pragma once

// The header of sheets and trays: an optional large symbol (then the title on its own line), the
// title, an optional description and draft badge, and one trailing control — the loader while
// processing, else a text button when it has a title and an action, else the close button —
// ending in a divider. Every part is built once; a change of props shows, hides or updates parts.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Components/ChildView.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/UI/Slot.hpp"

class QLabel;

namespace Platform::UI {
class Box;
class SymbolLeaf;
}  // namespace Platform::UI

namespace Vorna {

class CloseButton;
class DraftBadge;
class LoaderView;

class ModalHeaderView final : public ControlWidget {
  Q_OBJECT
 public:
  enum class Trailing { loader, textButton, closeButton };
  struct Props {
    LocalizedStringKey title;
    std::optional<std::string> icon;
    std::optional<LocalizedStringKey> description;
    std::optional<ChildView> leadingTitleAccessory;
    bool showDraftBadge = false;
    bool isProcessing = false;
    std::optional<LocalizedStringKey> processingAccessibilityLabel;
    std::optional<LocalizedStringKey> trailingButtonTitle;
    std::function<void()> trailingButtonAction;
    std::function<void()> closeButtonAction;
  };
  explicit ModalHeaderView(Props props, QWidget* parent = nullptr);
  ~ModalHeaderView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  Trailing trailing() const;
  const Props& props() const { return props_; }
  // The accessory the caller's factory made, or null.
  QWidget* leadingTitleAccessory() const { return accessory_.currentWidget(); }
  int accessoriesMade() const { return accessory_.made(); }

 protected:
  void textScaleChanged() override;

 private:
  class TrailingTextButton;
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::Slot<std::string> accessory_{*this};
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  QLabel* rowTitle_ = nullptr;      // beside the accessory and the draft badge, without a large symbol
  QLabel* wideRowTitle_ = nullptr;  // the same without the badge, taking the row's free width
  QLabel* iconTitle_ = nullptr;  // on its own line, under a large symbol
  QLabel* description_ = nullptr;
  DraftBadge* draft_ = nullptr;
  LoaderView* loader_ = nullptr;
  TrailingTextButton* textButton_ = nullptr;
  CloseButton* close_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
