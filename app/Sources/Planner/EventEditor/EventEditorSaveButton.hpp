#pragma once

// The small accent pill of the event editor's header: "Save", or the series' save that first
// asks for the scope. White callout text over the accent colour, the plain buttons' press look.
// It takes no keyboard shortcut; Tab reaches it and Return or Space presses it.

#include <functional>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Vorna {

class EventEditorSaveButton final : public PaintedButton {
  Q_OBJECT
 public:
  static constexpr double horizontalPadding = 8, verticalPadding = 4, cornerRadius = 6;
  struct Props {
    LocalizedStringKey title = "Save";
    std::function<void()> action;
  };
  explicit EventEditorSaveButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QString title() const;
  QSize sizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void keyPressEvent(QKeyEvent* event) override;
  void textScaleChanged() override { updateGeometry(); }

 private:
  Props props_;
};

}  // namespace Vorna
