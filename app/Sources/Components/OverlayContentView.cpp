/*
 * Draws a tooltip's content: a row with the title and shortcut, and under it a wrapping
 * description, on a rounded surface that the widget paints itself. The text leaves start empty;
 * apply() fills them from the props at construction and after each setProps(), hides the optional
 * ones that are absent and mirrors title and description to accessibility. The widget has a fixed
 * size policy, so its content decides its size.
 */
#include "app/Sources/Components/OverlayContentView.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
// The width excludes the padding, which is added around the whole column.
constexpr double columnWidth = 160;  // the description wraps within it; the tooltip is never narrower

QFont overlayTitleFont() { return UI::Fonts::make(13, QFont::Medium); }
QFont shortcutFont() { return customFont(TextStyle::callout, FontWeight::medium); }
QFont overlayDescriptionFont() { return customFont(TextStyle::caption); }
QString overlayText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or("")); }
}  // namespace

OverlayContentView::OverlayContentView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Without this the corners outside the rounded surface could be filled with the widget's own
  // background.
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // as large as its content, wherever it is placed
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
             hstack({.spacing = 0},
                    text({}, {.font = overlayTitleFont(), .color = Qt::white, .fixedSize = true}).into(title_),  // never wrapped
                    spacer(0),
                    text({}, {.font = shortcutFont(), .fixedSize = true})
                        .into(shortcut_)
                        .padding(UI::Edges::leading, ZelCore::SpacingManager::defaultSpacing)
                        .key("shortcut"))
                 .minSize(columnWidth),
             text({}, {.font = overlayDescriptionFont(), .lineLimit = 0, .wrapWidth = columnWidth}).into(description_).key("description"))
          .padding(ZelCore::SpacingManager::medium)
          .background([this](QPainter& p, const QRectF& r) {
            RoundedBackground{.backgroundColor = DC::overlayBackground(), .borderColor = DC::border(), .cornerRadius = ZelCore::Radius::row}
                .paint(p, r, Theme::appearanceOf(this));
          }));
  // Tints need the leaves, so they follow the making of the box.
  tint(*shortcut_, DC::lightGray());
  tint(*description_, DC::lightGray());
  apply(UI::Transaction::none());
}

void OverlayContentView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// An absent shortcut or description is written as an empty string, so no earlier text remains in
// the hidden leaf or in the accessible description.
void OverlayContentView::apply(const UI::Transaction& tx) {
  const QString title = overlayText(props_.title);
  const QString description = props_.description ? overlayText(*props_.description) : QString();
  title_->setText(title);
  shortcut_->setText(props_.shortcut ? shortcutLabel(*props_.shortcut) : QString());
  description_->setText(description);
  box_->item("shortcut")->setShown(props_.shortcut.has_value(), tx);
  box_->item("description")->setShown(props_.description.has_value(), tx);
  // The names go on the widget as a whole, so the tooltip can be announced as one element.
  setAccessibleName(title);
  setAccessibleDescription(description);
}

// Renews the two fonts that come from customFont(); the title's is made from a set size of 13 and
// is not touched here.
void OverlayContentView::textScaleChanged() {
  shortcut_->setFont(shortcutFont());
  description_->setFont(overlayDescriptionFont());
}

// Labels the first chord only: a sequence of Ctrl+K followed by Ctrl+S gives "Ctrl+K". An empty
// sequence has no chord and gives an empty string.
QString OverlayContentView::shortcutLabel(const QKeySequence& shortcut) {
  if (shortcut.isEmpty()) return {};
  // The keys the shortcut is bound to, as the desktop writes them ("Ctrl+K", "Esc", "Right"): a
  // key pressed without Ctrl is not labelled with it.
  return QKeySequence(shortcut[0]).toString(QKeySequence::NativeText);
}

}  // namespace Vorna
