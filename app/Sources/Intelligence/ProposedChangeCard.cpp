/*
 * Draws one proposal as a symbol and header over a stack of labelled rows. The constructor builds
 * the box once with an empty header and a default symbol, and apply then fills in everything that
 * depends on the props; setProps replaces the props and runs the same apply. What is shown is
 * therefore derived from props_ alone, with the wording and rows coming from ProposalReviewRows.
 */
#include "app/Sources/Intelligence/ProposedChangeCard.hpp"

#include <algorithm>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Intelligence/DiffRowStack.hpp"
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
QFont headerFont() { return customFont(TextStyle::subheadline, FontWeight::semibold); }
double symbolSide() { return ZelCore::FontSizeManager::scaledSize(TextStyle::subheadline); }
}  // namespace

// Both halves of a pair must be present to compare: a proposal with only beforeTask falls through
// to the event pair and then to the creation rows. When those are absent too the result is empty,
// which apply takes as the sign to hide the stack.
std::vector<ProposalDiffRow> ProposedChangeCard::rowsOf(const AIChangeProposal& p, const ProposalReviewLookup& lookup) {
  if (p.beforeTask && p.afterTask) return ProposalReviewRows::taskComparison(*p.beforeTask, *p.afterTask, lookup);
  if (p.beforeEvent && p.afterEvent) return ProposalReviewRows::eventComparison(*p.beforeEvent, *p.afterEvent);
  return ProposalReviewRows::creationRows(p, lookup).value_or(std::vector<ProposalDiffRow>{});
}

ProposedChangeCard::ProposedChangeCard(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const double side = symbolSide();
  box_ = UI::Box::make(
      this,
      vstack({.spacing = spacing, .alignment = UI::Alignment::leading},
             hstack({.spacing = spacing, .alignment = UI::Alignment::center},
                    symbol("calendar", {.size = side}).into(symbol_).accessibility({.hidden = true}),
                    text({}, {.font = headerFont(), .lineLimit = 0, .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                              .wrapWidth = std::max(1.0, props_.width - side - spacing)})
                        .into(header_),
                    spacer())
                 .padding(UI::Edges::bottom, headerBottom),
             control(rows_, DiffRowStack::Props{.width = props_.width}).key("rows")));
  // Must come after the box is built, because apply dereferences the symbol, header and row
  // pointers that the build fills in.
  apply(UI::Transaction::none());
}

void ProposedChangeCard::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

QString ProposedChangeCard::header() const {
  return QString::fromStdString(ProposalReviewRows::header(props_.proposal));
}

std::string ProposedChangeCard::symbolName() const { return ProposalReviewRows::kindSymbol(props_.proposal.kind); }

void ProposedChangeCard::apply(const UI::Transaction& tx) {
  symbol_->setName(symbolName());
  tint(*symbol_, DC::customAccent(), tx);
  // The header wraps in what the symbol and the gap leave over: if those take 24 of a 336 wide
  // card, it gets 312. The floor of 1 keeps the wrap width positive on a very narrow card.
  header_->setWrapWidth(std::max(1.0, props_.width - symbolSide() - spacing));
  header_->setText(header());
  tint(*header_, DC::neutral(), tx);
  auto rows = rowsOf(props_.proposal, props_.lookup);
  // Emptiness is read before the next statement moves the rows away. The key must match the one
  // given to the stack in the constructor.
  box_->item("rows")->setShown(!rows.empty(), UI::Transaction::none());
  rows_->setProps({.rows = std::move(rows), .width = props_.width}, tx);
  setAccessibleName(QStringLiteral("Proposed change: ") + header());
  // The cast drops any fraction, so 336.7 becomes 336.
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

void ProposedChangeCard::textScaleChanged() { header_->setFont(headerFont()); }

}  // namespace Vorna
