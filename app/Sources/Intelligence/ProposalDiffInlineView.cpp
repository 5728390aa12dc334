/*
 * Shows a proposal as a card with a title and one of three bodies: creation rows, a task
 * comparison or an event comparison. The constructor builds all three once, and apply then shows
 * the one that bodyOf picks and fills only that one. New props take the same path through
 * setProps, so the card's content follows from props_ alone.
 */
#include "app/Sources/Intelligence/ProposalDiffInlineView.hpp"

#include <QPainter>

#include <algorithm>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Intelligence/DiffRowStack.hpp"
#include "app/Sources/Intelligence/EventSideBySideDiff.hpp"
#include "app/Sources/Intelligence/SideBySideDiff.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
QFont cardTitleFont() { return customFont(TextStyle::subheadline, FontWeight::semibold); }
}  // namespace

// The presence of the before record, not the create or update kind, decides between a comparison
// and a creation. A taskUpdate with no beforeTask is therefore shown as a creation. Without an
// after record there is nothing to show.
ProposalDiffInlineView::Body ProposalDiffInlineView::bodyOf(const AIChangeProposal& p) {
  switch (p.kind) {
    case AIChangeProposalKind::taskCreate:
    case AIChangeProposalKind::taskUpdate:
      if (!p.afterTask) return Body::nothing;
      return p.beforeTask ? Body::taskComparison : Body::creation;
    case AIChangeProposalKind::eventCreate:
    case AIChangeProposalKind::eventUpdate:
      if (!p.afterEvent) return Body::nothing;
      return p.beforeEvent ? Body::eventComparison : Body::creation;
    case AIChangeProposalKind::sectionCreate:
      return p.afterSection ? Body::creation : Body::nothing;
  }
  return Body::nothing;
}

// Only events get a placeholder for an empty title; a task or section with an empty title gives an
// empty line. A missing after record gives an empty string for each kind.
std::string ProposalDiffInlineView::titleOf(const AIChangeProposal& p) {
  switch (p.kind) {
    case AIChangeProposalKind::taskCreate:
    case AIChangeProposalKind::taskUpdate:
      return p.afterTask ? p.afterTask->title : "";
    case AIChangeProposalKind::eventCreate:
    case AIChangeProposalKind::eventUpdate:
      if (!p.afterEvent) return "";
      return p.afterEvent->title.empty()
                 ? LocalizedStringKey("(Untitled event)").localizedText().value_or("(Untitled event)")
                 : p.afterEvent->title;
    case AIChangeProposalKind::sectionCreate:
      return p.afterSection ? p.afterSection->title : "";
  }
  return "";
}

ProposalDiffInlineView::ProposalDiffInlineView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The width left inside the padding, kept at 1 or more so that a very narrow card never hands
  // its children a zero or negative width.
  const double inner = std::max(1.0, props_.width - 2 * padding);
  // The keys given here are the names apply uses to find the items, so both places must change
  // together. The children start with only a width; their content comes from the apply call at the
  // end.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = spacing, .alignment = UI::Alignment::leading},
             text({}, {.font = cardTitleFont(), .lineLimit = 0, .alignment = Qt::AlignLeft | Qt::AlignTop,
                       .wrapWidth = inner})
                 .into(title_)
                 .key("title"),
             control(creation_, DiffRowStack::Props{.width = inner}).key("creation"),
             control(taskDiff_, SideBySideDiff::Props{.width = inner}).key("task"),
             control(eventDiff_, EventSideBySideDiff::Props{.width = inner}).key("event"))
          .padding(padding)
          .background([this](QPainter& painter, const QRectF& rect) {
            // The appearance is read at each paint, so the border follows the theme in force at
            // that moment.
            RoundedBackground{.borderColor = DC::border(), .borderWidth = 0.5, .cornerRadius = cornerRadius}.paint(
                painter, rect, Theme::appearanceOf(this));
          }));
  apply(UI::Transaction::none());
}

void ProposalDiffInlineView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// Needs the box and its children to exist, and props_ to be set already. Items are shown or hidden
// without a transaction, while the tint and the contents of the visible body use the caller's.
void ProposalDiffInlineView::apply(const UI::Transaction& tx) {
  const auto& p = props_.proposal;
  const double inner = std::max(1.0, props_.width - 2 * padding);
  const Body shown = body();
  title_->setWrapWidth(inner);
  title_->setText(QString::fromStdString(titleOf(p)));
  tint(*title_, DC::neutral(), tx);
  box_->item("title")->setShown(shown != Body::nothing, UI::Transaction::none());
  box_->item("creation")->setShown(shown == Body::creation, UI::Transaction::none());
  box_->item("task")->setShown(shown == Body::taskComparison, UI::Transaction::none());
  box_->item("event")->setShown(shown == Body::eventComparison, UI::Transaction::none());
  if (shown == Body::creation) {
    // creationRows makes the same before and after checks as bodyOf, so rows are expected here and
    // the empty list is only a fallback. A change to one set of checks has to be made in the
    // other.
    creation_->setProps({.rows = ProposalReviewRows::creationRows(p, props_.lookup).value_or(
                             std::vector<ProposalDiffRow>{}),
                         .width = inner},
                        tx);
  } else if (shown == Body::taskComparison) {
    // Both records can be dereferenced because bodyOf gives taskComparison only when both are
    // present; the event branch relies on the same rule.
    taskDiff_->setProps({.before = *p.beforeTask, .after = *p.afterTask, .lookup = props_.lookup, .width = inner}, tx);
  } else if (shown == Body::eventComparison) {
    eventDiff_->setProps({.before = *p.beforeEvent, .after = *p.afterEvent, .width = inner}, tx);
  }
  setAccessibleName(QString::fromStdString(titleOf(p)));
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

// The title's font was made when the card was built, so it has to be made again for the new text
// scale.
void ProposalDiffInlineView::textScaleChanged() { title_->setFont(cardTitleFont()); }

}  // namespace Vorna
