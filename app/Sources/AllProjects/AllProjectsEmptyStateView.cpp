/*
 * Puts one localized line of text in the middle of the board. The constructor resolves the text
 * once and gives it to both the label and the accessible name, which message() reads back.
 */
#include "app/Sources/AllProjects/AllProjectsEmptyStateView.hpp"

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
constexpr const char* emptyMessage = "No projects or areas yet...";
QFont messageFont() { return CustomFonts::make(ZelCore::TextStyle::callout).font(); }
}  // namespace

AllProjectsEmptyStateView::AllProjectsEmptyStateView(QWidget* parent) : ControlWidget(parent) {
  using namespace UI::Build;
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Without a localized text the key itself is shown, which is already a readable English
  // sentence.
  const QString shown = QString::fromStdString(LocalizedStringKey(emptyMessage).localizedText().value_or(emptyMessage));
  UI::Box::make(this, hstack({.alignment = UI::Alignment::center}, spacer(0),
                             text(shown, {.font = messageFont()}).into(text_), spacer(0))
                          .padding(UI::Insets{inset, inset, 0, inset}));
  tint(*text_, ZelCore::DesignColor::lightGray());
  setAccessibleName(shown);
}

QString AllProjectsEmptyStateView::message() const { return accessibleName(); }

// The leaf keeps the font it was given, so a change of text scale has to hand it a newly made one.
void AllProjectsEmptyStateView::textScaleChanged() { text_->setFont(messageFont()); }

}  // namespace Vorna
