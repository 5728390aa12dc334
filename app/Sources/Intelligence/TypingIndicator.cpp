/*
 * Lays out an animation beside a line of wrapped text in a bordered bubble at the leading edge.
 * The text width is worked out first from the bubble's maximum, since the other parts have fixed
 * sizes. After construction only the font changes, when the text scale does.
 */
#include "app/Sources/Intelligence/TypingIndicator.hpp"

#include <QPainter>

#include "app/Sources/Components/RiveView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr double spacing = 6;
QFont indicatorFont() { return customFont(ZelCore::TextStyle::subheadline); }
QString indicatorText() {
  // Without a localized text the string is empty, and so is the accessible label made from it.
  return QString::fromStdString(LocalizedStringKey("Vornaing through your tasks").localizedText().value_or(""));
}
}  // namespace

TypingIndicator::TypingIndicator(QWidget* parent) : ControlWidget(parent) {
  using namespace UI::Build;
  RiveView* animation = nullptr;
  // What is left for the text once both side paddings, the animation and the gap are taken off:
  // 120 - 24 - 6 = 90, less twice the medium spacing. A change to the padding or gap below has to
  // be made here too, or the bubble can outgrow maxWidth.
  const double textWidth = maxWidth - 2 * ZelCore::SpacingManager::medium - animationSize - spacing;
  // The border belongs to the inner stack, so it hugs the bubble while the outer stack's spacer
  // takes up the remaining width.
  UI::Box::make(
      this, hstack({.spacing = 0, .alignment = UI::Alignment::center},
                   hstack({.spacing = spacing, .alignment = UI::Alignment::center},
                          control(animation, RiveView::Props{"vorna-animation"}).frame(animationSize, animationSize),
                          text(indicatorText(), {.font = indicatorFont(), .lineLimit = 0, .wrapWidth = textWidth})
                              .into(text_))
                       .padding(UI::Insets{ZelCore::SpacingManager::defaultSpacing, ZelCore::SpacingManager::medium, ZelCore::SpacingManager::defaultSpacing, ZelCore::SpacingManager::medium})
                       .background([this](QPainter& painter, const QRectF& rect) {
                         RoundedBackground{.borderColor = DC::border(), .cornerRadius = cornerRadius}.paint(
                             painter, rect, Theme::appearanceOf(this));
                       }),
                   spacer(0)));
  tint(*text_, DC::neutral());
  UI::Accessibility::set(*this, {.label = indicatorText(), .role = QAccessible::StatusBar});
}

void TypingIndicator::textScaleChanged() { text_->setFont(indicatorFont()); }

}  // namespace Vorna
