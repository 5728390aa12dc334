/*
 * Draws a bordered card with a header above a keyed list of decision rows. The constructor builds
 * the widget tree, gives the list its row factory and then runs setProps(), so the first fill and
 * later updates take the same path. The factory and the update callback both read the width from
 * props_, which is why setProps() stores the new props before it touches the list.
 */
#include "app/Sources/Intelligence/ReviewedChangesList.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "app/Sources/Intelligence/ReviewedChangeRow.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
// Shared by the constructor and textScaleChanged(), so the title has the same style before and
// after a scale change.
QFont listTitleFont() { return customFont(TextStyle::subheadline, FontWeight::semibold); }
}  // namespace

ReviewedChangesList::ReviewedChangesList(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(
      this,
      vstack({.spacing = spacing, .alignment = UI::Alignment::fill},
             hstack({.spacing = spacing, .alignment = UI::Alignment::center},
                    symbol("checkmark.seal", {.size = ZelCore::FontSizeManager::scaledSize(TextStyle::subheadline)})
                        .into(seal_)
                        .accessibility({.hidden = true}),
                    text(QString::fromStdString(ProposalReviewRows::localized("Changes reviewed")), {.font = listTitleFont()}).into(title_),
                    spacer(0))
                 .padding(UI::Edges::horizontal, inset)
                 .padding(UI::Edges::top, headerTop),
             control(rows_, UI::ListBase::Options{.spacing = rowSpacing, .alignment = UI::Alignment::fill})
                 .maxSize(UI::infinity)
                 .padding(UI::Edges::bottom, rowsBottom))
          .background([this](QPainter& painter, const QRectF& rect) {
            // The appearance is looked up on each paint rather than captured when the card is
            // built.
            RoundedBackground{.borderColor = DC::border(), .borderWidth = 0.5, .cornerRadius = cornerRadius}.paint(
                painter, rect, Theme::appearanceOf(this));
          }));
  // seal_ and title_ are null until the tree above has been built, so the tints come after it.
  tint(*seal_, DC::customAccent());
  tint(*title_, DC::neutral());
  rows_->makeRow = [this](const AIChatFeature::ReviewedChange& change) {
    return new ReviewedChangeRow({.change = change, .width = props_.width});  // adopted by the list
  };
  // Comes after makeRow is assigned, because filling the list needs the factory.
  setProps(props_, UI::Transaction::none());
}

void ReviewedChangesList::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  rows_->apply(props_.changes, tx, [this](ReviewedChangeRow& row, const AIChatFeature::ReviewedChange& change) {
    // Each row keeps its own copy of the width. Passing the change alone would put the row back to
    // the default of 360.
    row.setProps({.change = change, .width = props_.width});
  });
  setAccessibleName(QString::fromStdString(ProposalReviewRows::localized("Changes reviewed")));
  // The cast drops the fraction: a width of 360.9 gives 360 pixels.
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

std::vector<ReviewedChangeRow*> ReviewedChangesList::rows() const {
  std::vector<ReviewedChangeRow*> out;
  // Takes the rows in the order of the list's ids; the pointers are borrowed, as the list owns the
  // rows.
  for (const auto& id : rows_->ids()) out.push_back(rows_->row(id));
  return out;
}

void ReviewedChangesList::textScaleChanged() { title_->setFont(listTitleFont()); }

}  // namespace Vorna
