#pragma once

// The content of a hover tooltip: the title in white, an optional description that wraps within
// 160 points, and an optional shortcut ("Ctrl" and the key), on a dark rounded surface.

#include <QKeySequence>

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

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
  QSize sizeHint() const override;
  // "Ctrl+K" for a shortcut on K: the Linux modifier, whatever modifiers the shortcut has.
  static QString shortcutLabel(const QKeySequence& shortcut);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title() const;
  QString description() const;
  double descriptionHeight() const;
  Props props_;
};

}  // namespace Vorna
