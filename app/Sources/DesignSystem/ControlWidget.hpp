#pragma once

// The base of the design system's painted controls: resolves design colours in the widget's
// appearance, sets texts in the scaled fonts, and lays out and repaints again whenever the user's
// text scale or font design changes.

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/TextStyle.hpp"
#include "platform/Shared/SharedSubscription.hpp"
#include "platform/UI/Transaction.hpp"

class QLabel;

namespace Platform::UI {
class TextLeaf;
class SymbolLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ControlWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ControlWidget(QWidget* parent = nullptr);

  // Resolves the tinted leaves again in the widget's appearance now: after the colour scheme or a
  // pinned appearance changed while the widget is on show.
  void refreshTints();

 protected:
  QColor color(const ZelCore::ThemedColor& c) const { return Theme::resolve(c, this); }
  static QFont font(ZelCore::TextStyle style, std::optional<ZelCore::FontWeight> weight = std::nullopt,
                    bool italic = false);
  // Called after the text scale or design changed, before the relayout.
  virtual void textScaleChanged() {}
  // Called with the tints' refresh: a colour the widget resolved and keeps (an animated fill) is
  // resolved again here, or it stays in the scheme it was resolved in.
  virtual void appearanceChanged() {}
  // Paints a leaf of this widget's Box in a design colour: resolved in the widget's appearance now
  // (gliding under `tx`) and again whenever the widget is shown, since the appearance is only known
  // once the widget sits where it is shown. A later call for the same leaf replaces the colour.
  void tint(Platform::UI::TextLeaf& leaf, const ZelCore::ThemedColor& colour,
            const Platform::UI::Transaction& tx = Platform::UI::Transaction::none());
  void tint(Platform::UI::SymbolLeaf& leaf, const ZelCore::ThemedColor& colour,
            const Platform::UI::Transaction& tx = Platform::UI::Transaction::none());
  void tint(QLabel& label, const ZelCore::ThemedColor& colour);
  void showEvent(QShowEvent* event) override;

 private:
  struct Tint {
    const void* leaf;
    ZelCore::ThemedColor colour;
    std::function<void(const QColor&, const Platform::UI::Transaction&)> apply;
  };
  void addTint(Tint t, const Platform::UI::Transaction& tx);
  std::vector<Tint> tints_;
  Platform::SharedSubscription factor_;
  Platform::SharedSubscription design_;
};

// The width of one line of `text` in `font`.
double textWidth(const QFont& font, const QString& text);
double lineHeight(const QFont& font);

}  // namespace Vorna
