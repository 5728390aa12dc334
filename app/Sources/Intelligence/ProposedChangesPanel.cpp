/*
 * Lays out a title, a keyed list of proposal cards and two buttons that answer for all proposals
 * at once. The constructor builds the fixed parts and installs the card factory, then goes through
 * setProps, the one path that fills the list. Later updates take the same path, passing the
 * current lookup and inner width on to the cards. The button handlers and the factory read props_
 * when they run, so they follow the latest props without being installed again.
 */
#include "app/Sources/Intelligence/ProposedChangesPanel.hpp"

#include <QPainter>

#include <algorithm>

#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Intelligence/ProposedChangeCard.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
QFont panelTitleFont() { return customFont(TextStyle::headline, FontWeight::medium); }
}  // namespace

ProposedChangesPanel::ProposedChangesPanel(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(
      this,
      vstack({.spacing = spacing, .alignment = UI::Alignment::leading},
             hstack({.alignment = UI::Alignment::center},
                    text(QString::fromStdString(ProposalReviewRows::localized("Proposed changes")), {.font = panelTitleFont()})
                        .into(title_),
                    spacer()),
             control(cards_, UI::ListBase::Options{.spacing = cardSpacing, .alignment = UI::Alignment::center}),
             hstack({.spacing = buttonSpacing, .alignment = UI::Alignment::center},
                    control(decline_, ZelButton::Props{.text = ProposalReviewRows::localized("Decline all"),
                                                       .leadingIcon = "xmark.circle",
                                                       .style = ZelButtonStyle::secondary,
                                                       .action = [this] {
                                                         // The callback is looked up at the click, so one
                                                         // replaced through setProps takes effect without
                                                         // touching the button. An empty function makes the
                                                         // click do nothing; calling it unchecked would throw
                                                         // std::bad_function_call.
                                                         if (props_.onDeclineAll) props_.onDeclineAll();
                                                       }}),
                    control(accept_, ZelButton::Props{.text = ProposalReviewRows::localized("Accept all"),
                                                      .leadingIcon = "checkmark.circle",
                                                      .style = ZelButtonStyle::primary,
                                                      .action = [this] {
                                                        // Checked at the click, as for declining. The panel
                                                        // leaves its own list unchanged here: cards go only
                                                        // when new props arrive without them.
                                                        if (props_.onAcceptAll) props_.onAcceptAll();
                                                      }})))
          .padding(padding)
          .background([this](QPainter& painter, const QRectF& rect) {
            // The appearance is asked for at every paint rather than captured once, so a repaint
            // after a theme change uses the current one.
            RoundedBackground{.borderColor = DC::border(), .borderWidth = 0.5, .cornerRadius = cornerRadius}.paint(
                painter, rect, Theme::appearanceOf(this));
          }));
  tint(*title_, DC::gray());
  // Read as the buttons they are, in reading order.
  UI::Accessibility::set(*decline_, {.label = QString::fromStdString(ProposalReviewRows::localized("Decline all")),
                                     .role = QAccessible::Button});
  UI::Accessibility::set(*accept_, {.label = QString::fromStdString(ProposalReviewRows::localized("Accept all")),
                                    .role = QAccessible::Button});
  // The factory has to be in place before the setProps call below hands the list its first
  // proposals. It captures the panel, not a copy of the lookup, so a card made later is given the
  // lookup of that moment.
  cards_->makeRow = [this](const AIChangeProposal& proposal) {
    return new ProposedChangeCard(  // adopted by the list
        {.proposal = proposal, .lookup = props_.lookup, .width = std::max(1.0, props_.width - 2 * padding)});
  };
  // The parameter is taken by value, so props_ is copied first and the copy is moved back into it;
  // passing the member to its own setter is sound for that reason.
  setProps(props_, UI::Transaction::none());
}

void ProposedChangesPanel::setProps(Props props, const UI::Transaction& tx) {
  // Stored before the list is updated, since makeRow and the update callback both read props_ and
  // would otherwise use the previous lookup and width.
  props_ = std::move(props);
  // Cards get the width inside the padding on both sides. A panel narrower than twice the padding
  // would give zero or less, so the result is held at 1 or above.
  const double inner = std::max(1.0, props_.width - 2 * padding);
  // Lookup and width are passed along with the proposal because a card's rows depend on them too:
  // a renamed project changes the text even when the proposal is the same.
  cards_->apply(props_.proposals, tx, [this, inner](ProposedChangeCard& card, const AIChangeProposal& proposal) {
    card.setProps({.proposal = proposal, .lookup = props_.lookup, .width = inner});
  });
  setAccessibleName(QString::fromStdString(ProposalReviewRows::localized("Proposed changes")));
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

// Follows the order of the list's ids. The pointers are borrowed, as the list owns the cards, and
// the vector is a snapshot that later updates don't change.
std::vector<ProposedChangeCard*> ProposedChangesPanel::cards() const {
  std::vector<ProposedChangeCard*> out;
  for (const auto& id : cards_->ids()) out.push_back(cards_->row(id));
  return out;
}

void ProposedChangesPanel::textScaleChanged() { title_->setFont(panelTitleFont()); }

}  // namespace Vorna
