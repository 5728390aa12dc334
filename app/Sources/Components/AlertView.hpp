#pragma once

// The application's confirmation dialog: the app icon, a title, an optional line, optional custom
// content, and a trailing row with Cancel (Escape: runs onCancel, then closes) and one action
// button (Return: runs its handler only; closing is the presenter's).

#include <functional>
#include <memory>
#include <optional>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"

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
    std::unique_ptr<QWidget> content;
  };
  explicit AlertView(Props props, QWidget* parent = nullptr);

  // Presents the dialog as a sheet of `anyWidgetInWindow`'s window, Return and Escape routed to it.
  static void present(QWidget& anyWidgetInWindow, Props props);

  void cancel();
  void confirm();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Props props_;
};

}  // namespace Vorna
