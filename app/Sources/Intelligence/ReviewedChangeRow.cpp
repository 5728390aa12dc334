/*
 * Shows one decided proposal as a single line: the kind's symbol, the title and the outcome, with
 * a thin divider painted along the bottom. The constructor builds the layout and then runs apply,
 * which setProps also uses, so first display and updates share one path. The decision drives both
 * the outcome word and the colour, and the symbol and outcome text are tinted alike. Inset and
 * spacing come from ReviewedChangesList, which ties the row's measures to those of the list.
 */
#include "app/Sources/Intelligence/ReviewedChangeRow.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "app/Sources/Intelligence/ReviewedChangesList.hpp"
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
using Decision = AIChatFeature::ReviewedChange::Decision;

namespace {
QFont reviewedTitleFont() { return customFont(TextStyle::footnote); }
QFont reviewedOutcomeFont() { return customFont(TextStyle::footnote, FontWeight::medium); }
constexpr double reviewedRowInset = ReviewedChangesList::inset;
constexpr double reviewedRowVertical = 6;
constexpr double reviewedDividerWidth = 0.5;
// Everything other than accepted is red. outcome() splits the decision the same way, so a further
// decision value would need both places changed to keep word and colour in step.
ZelCore::ThemedColor decisionTone(Decision decision) { return decision == Decision::accepted ? DC::green() : DC::red(); }
}  // namespace

ReviewedChangeRow::ReviewedChangeRow(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The title may grow to fill the row, while the outcome keeps its own size at the trailing end.
  // The symbol name given here only holds until apply sets the one for the kind.
  UI::Box::make(
      this, hstack({.spacing = ReviewedChangesList::spacing, .alignment = UI::Alignment::center},
                   symbol("calendar", {.size = ZelCore::FontSizeManager::scaledSize(TextStyle::footnote)})
                       .into(symbol_)
                       .accessibility({.hidden = true}),
                   text(QString::fromStdString(props_.change.title), {.font = reviewedTitleFont()})
                       .into(title_)
                       .maxSize(UI::infinity),
                   spacer(0),
                   text(outcome(), {.font = reviewedOutcomeFont(), .fixedSize = true}).into(outcome_))
                .padding(UI::Edges::horizontal, reviewedRowInset)
                .padding(UI::Edges::vertical, reviewedRowVertical)
                .background([this](QPainter& painter, const QRectF& rect) {
                  // The colour is resolved at each paint, so a repaint picks up the current theme.
                  painter.setPen(QPen(color(DC::border()), reviewedDividerWidth));
                  // A stroke is centred on its line, so the line is raised by half its width to
                  // stay inside the row. With a bottom of 30 and a width of 0.5, y is 29.75 and
                  // the stroke covers 29.5 to 30.
                  const double y = rect.bottom() - reviewedDividerWidth / 2;
                  // Starts at the inset, level with the content, but runs to the right edge
                  // without one.
                  painter.drawLine(QPointF(rect.left() + reviewedRowInset, y), QPointF(rect.right(), y));
                }));
  // Needs the pointers that the layout above has just filled in.
  apply(UI::Transaction::none());
}

void ReviewedChangeRow::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

std::string ReviewedChangeRow::symbolName() const { return ProposalReviewRows::kindSymbol(props_.change.kind); }

QString ReviewedChangeRow::outcome() const {
  // The word is used as a text key, so it appears in English when it has no translation.
  return QString::fromStdString(ProposalReviewRows::localized(props_.change.decision == Decision::accepted ? "Accepted" : "Rejected"));
}

// Resolves the same themed tone that apply tints with into a plain colour, giving callers the
// colour for the present decision.
QColor ReviewedChangeRow::decisionColor() const { return color(decisionTone(props_.change.decision)); }

void ReviewedChangeRow::apply(const UI::Transaction& tx) {
  symbol_->setName(symbolName());
  title_->setText(QString::fromStdString(props_.change.title));
  outcome_->setText(outcome());
  tint(*symbol_, decisionTone(props_.change.decision), tx);
  tint(*title_, DC::neutral(), tx);
  tint(*outcome_, decisionTone(props_.change.decision), tx);
  // Reads the row as one phrase: an accepted change titled "Buy milk" becomes "Buy milk, Accepted"
  // where the word is untranslated. The colour alone would not convey the outcome to a screen
  // reader.
  setAccessibleName(QString::fromStdString(props_.change.title) + QStringLiteral(", ") + outcome());
  // A fractional width is cut down to whole pixels, so 300.9 gives 300.
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

void ReviewedChangeRow::textScaleChanged() {
  title_->setFont(reviewedTitleFont());
  outcome_->setFont(reviewedOutcomeFont());
}

}  // namespace Vorna
