#pragma once

// The base of the design system's painted controls: resolves design colours in the widget's
// appearance, sets texts in the scaled fonts, and lays out and repaints again whenever the user's
// text scale or font design changes.

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/TextStyle.hpp"
#include "platform/Shared/SharedSubscription.hpp"

namespace Vorna {

class ControlWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ControlWidget(QWidget* parent = nullptr);

 protected:
  QColor color(const ZelCore::ThemedColor& c) const { return Theme::resolve(c, this); }
  static QFont font(ZelCore::TextStyle style, std::optional<ZelCore::FontWeight> weight = std::nullopt,
                    bool italic = false);
  // Called after the text scale or design changed, before the relayout.
  virtual void textScaleChanged() {}

 private:
  Platform::SharedSubscription factor_;
  Platform::SharedSubscription design_;
};

// The width of one line of `text` in `font`.
double textWidth(const QFont& font, const QString& text);
double lineHeight(const QFont& font);

}  // namespace Vorna
