/*
 * Lays out an editor's title and close button in one box and refreshes both through apply. The
 * constructor and setProps end there, so the button's props are rebuilt from buttonAction on each
 * update, and its visibility and shortcut stay in step with that action. A change of text scale
 * bypasses apply and replaces the title's font alone.
 */
#include "app/Sources/Components/EditorHeader.hpp"

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
QFont titleFont() { return customFont(ZelCore::TextStyle::headline); }
}  // namespace

EditorHeader::EditorHeader(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The button starts with empty props; the apply call at the end of the constructor supplies the
  // real ones.
  box_ = UI::Box::make(this, hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                                    text(QString::fromStdString(props_.title), {.font = titleFont()})
                                        .into(title_)
                                        .padding(UI::Edges::leading, 4),
                                    spacer(),
                                    control(close_, ZelIconButton::Props{}).key("close"))
                                 .padding(UI::Edges::bottom, ZelCore::SpacingManager::defaultSpacing));
  tint(*title_, DC::neutral());
  apply(UI::Transaction::none());
}

EditorHeader::~EditorHeader() = default;

void EditorHeader::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void EditorHeader::apply(const UI::Transaction& tx) {
  title_->setText(QString::fromStdString(props_.title));
  // Escape is bound while buttonAction is set; an empty action gives nullopt, so a header without
  // a close button does not claim the key.
  close_->setProps({.alignment = ControlAlignment::bottomTrailing,
                    .buttonLayout = IconButtonLayout::iconOnly,
                    .buttonStyle = IconButtonStyle::normal,
                    .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                    .icon = "xmark",
                    .systemIcon = true,
                    .title = LocalizedStringKey("Close"),
                    .shortcut = props_.buttonAction ? std::optional(QKeySequence(Qt::Key_Escape)) : std::nullopt,
                    .isHoverEnabled = true,
                    .isTipEnabled = true,
                    .action = props_.buttonAction},
                   tx);
  box_->item("close")->setShown(static_cast<bool>(props_.buttonAction), tx);
}

QString EditorHeader::title() const { return title_->text(); }
bool EditorHeader::showsCloseButton() const { return box_->item("close")->shown(); }

// apply does not touch the font, so a new scale reaches the title here alone.
void EditorHeader::textScaleChanged() { title_->setFont(titleFont()); }

}  // namespace Vorna
