/*
 * Keeps a control's fonts and colours in step with the user's settings. A change of text scale or
 * font design runs the subclass hook, then asks for a new layout and a repaint. Each tinted leaf
 * is remembered with its design colour and a closure that applies it, and these are replayed when
 * the colour scheme changes and when the widget is shown. The closures hold references, so a leaf
 * must live as long as refreshes can come.
 */
#include "app/Sources/DesignSystem/ControlWidget.hpp"

#include <QFontMetricsF>
#include <QLabel>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

ControlWidget::ControlWidget(QWidget* parent) : QWidget(parent) {
  const auto changed = [this](const auto&) {
    textScaleChanged();
    updateGeometry();
    update();
  };
  factor_ = Platform::Shared<double>(ZelCore::fontFactor).observe(changed);
  design_ = Platform::Shared<std::string>(DesignKeys::fontDesign).observe(changed);
  // With this widget as the context object, Qt drops the connection when the widget is destroyed.
  connect(&Platform::UI::DesktopSettings::shared(), &Platform::UI::DesktopSettings::colorSchemeChanged, this, [this] {
    refreshTints();
    update();
  });
}

void ControlWidget::refreshTints() {
  for (const auto& t : tints_) t.apply(color(t.colour), Platform::UI::Transaction::none());
  appearanceChanged();
}

void ControlWidget::addTint(Tint t, const Platform::UI::Transaction& tx) {
  // Applied first, because t is moved from below. Entries are matched by leaf address, so tinting
  // a leaf again replaces its entry and a later refresh cannot bring the old colour back.
  t.apply(color(t.colour), tx);
  for (auto& existing : tints_) {
    if (existing.leaf == t.leaf) {
      existing = std::move(t);
      return;
    }
  }
  tints_.push_back(std::move(t));
}

void ControlWidget::tint(Platform::UI::TextLeaf& leaf, const ZelCore::ThemedColor& colour, const Platform::UI::Transaction& tx) {
  addTint({&leaf, colour, [&leaf](const QColor& c, const Platform::UI::Transaction& t) { leaf.setColor(c, t); }}, tx);
}

void ControlWidget::tint(Platform::UI::SymbolLeaf& leaf, const ZelCore::ThemedColor& colour, const Platform::UI::Transaction& tx) {
  addTint({&leaf, colour, [&leaf](const QColor& c, const Platform::UI::Transaction& t) { leaf.setColor(c, t); }}, tx);
}

void ControlWidget::tint(QLabel& label, const ZelCore::ThemedColor& colour) {
  addTint({&label, colour,
        [&label](const QColor& c, const Platform::UI::Transaction&) {
          // Starting from the label's own palette keeps its other roles. The transaction is
          // ignored, so a label changes colour at once.
          QPalette p = label.palette();
          p.setColor(QPalette::WindowText, c);
          label.setPalette(p);
        }},
       Platform::UI::Transaction::none());
}

void ControlWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshTints();
}

QFont ControlWidget::font(ZelCore::TextStyle style, std::optional<ZelCore::FontWeight> weight, bool italic) {
  return customFont(style, weight, italic);
}

double textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

}  // namespace Vorna
