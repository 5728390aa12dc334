#pragma once

// The application's confirmation dialog: the app icon, a title, an optional line, optional custom
// content, and a trailing row with Cancel (Escape: runs onCancel, then closes) and one action
// button (Return: runs its handler only; closing is the presenter's).

#include <functional>
#include <memory>
#include <optional>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/ChildView.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Slot.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class AlertView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::function<void()> dismiss;  // the presentation's dismiss
    LocalizedStringKey title;
    std::optional<LocalizedStringKey> description;
    AlertAction action;
    std::function<void()> onCancel;
    std::optional<ChildView> content;
    LocalizedStringKey cancelTitle = "Cancel";
  };
  explicit AlertView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // The custom content the caller's factory made, or null.
  QWidget* content() const { return content_.currentWidget(); }

  // Presents the dialog as a sheet of `anyWidgetInWindow`'s window, Return and Escape routed to it.
  static void present(QWidget& anyWidgetInWindow, Props props);

  void cancel();
  void confirm();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::Slot<std::string> content_{*this};
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
  AlertButton* cancel_ = nullptr;
  AlertButton* action_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
