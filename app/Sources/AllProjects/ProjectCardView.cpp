/*
 * Builds the card's tree once and keeps it in step with props_ by two routes. apply() pushes the
 * icon, title, edit button and accessibility values into the tree, while the background and border
 * callbacks read props_ whenever they paint. The edit button needs no callback from the host: it
 * writes the project's id to the shared selection.
 */
#include "app/Sources/AllProjects/ProjectCardView.hpp"

#include <QAccessible>
#include <QPainter>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double iconSize = 24;
constexpr double editOpacity = 0.5;

// Compares the id and not the title, so a user's own project that happens to be titled "inbox"
// still counts as the user's.
bool isBuiltIn(const std::string& id) {
  return id == "inbox" || id == "completed" || id == "deleted" || id == AllProjectsProjectOrderPersistence::todayID;
}
QFont titleFont() { return CustomFonts::make(TextStyle::body, FontWeight::medium).font(); }
}  // namespace

ProjectCardView::ProjectCardView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // Lets the card take the focus by Tab as well as by a click.
  setFocusPolicy(Qt::StrongFocus);
  const auto radii = UI::Shapes::CornerRadii::all(cornerRadius);
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
             hstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
                    symbol(props_.project.icon, {.size = iconSize, .weight = QFont::Bold, .color = Theme::white()},
                           QSizeF(iconSize, iconSize))
                        .into(icon_)
                        .accessibility({.hidden = true}),
                    spacer(),
                    control(edit_, ZelIconButton::Props{}).key("edit")),
             text(QString::fromStdString(props_.project.title), {.font = titleFont(), .color = Theme::white()})
                 .into(title_)
                 .maxSize(UI::infinity)
                 .accessibility({.hidden = true}))  // the card itself carries the title
          .padding(ZelCore::SpacingManager::medium)
          .background([this, radii](QPainter& p, const QRectF& r) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(UI::Shapes::roundedRect(r, radii), cardColor());
          })
          .overlay([this, radii](QPainter& p, const QRectF& r) {
            // The selection is tested while painting, so selecting a card takes a repaint and no
            // change to the tree.
            if (!props_.isSelected) return;
            p.setRenderHint(QPainter::Antialiasing);
            UI::Shapes::strokeBorder(p, r, radii, {.width = selectionWidth}, Theme::white(selectionOpacity));
          }));
  apply(UI::Transaction::none());
}

ProjectCardView::~ProjectCardView() = default;

void ProjectCardView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// Both conditions must hold: the host can hide the button but cannot force it onto a built-in
// list. With the id "inbox" the result is false even when props_.showsEditButton is true.
bool ProjectCardView::showsEditButton() const { return props_.showsEditButton && !isBuiltIn(props_.project.id); }

// Worked out from the project's hex string at each call, so the background takes a new colour at
// its next paint.
QColor ProjectCardView::cardColor() const { return Theme::qColor(ZelCore::Color::fromHex(props_.project.color)); }

void ProjectCardView::apply(const UI::Transaction& tx) {
  icon_->setName(props_.project.icon);
  title_->setText(QString::fromStdString(props_.project.title));
  // The handler keeps its own copy of the id and does not depend on props_; setProps() comes
  // through here again and gives the button a handler with the new id.
  const std::string id = props_.project.id;
  edit_->setProps({.icon = "ellipsis.circle.fill",
                   .iconColor = ZelCore::ThemedColor::same(ZelCore::Color::fromHex("FFFFFF")).opacity(editOpacity),
                   .title = "Project Details",
                   .isHoverEnabled = false,
                   .action = [id] { Platform::Shared(SharedKeys::selectedProject).set(std::optional<std::string>(id)); }},
                  tx);
  // Finds the item by the key set in the constructor, so the two strings must stay equal.
  box_->item("edit")->setShown(showsEditButton(), tx);
  // The icon and title leaves are hidden from assistive technology, which leaves the card itself
  // to carry the name and the selected state.
  UI::Accessibility::set(*this, {.label = QString::fromStdString(props_.project.title), .selected = props_.isSelected});
  // The paint callbacks read props_ directly, so a new colour or selection needs this repaint to
  // show.
  update();
}

// The title's font is made anew for the changed text scale; the icon has a fixed size and stays as
// it is.
void ProjectCardView::textScaleChanged() { title_->setFont(titleFont()); }

}  // namespace Vorna
