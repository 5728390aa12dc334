#include "app/Sources/Intelligence/ReviewedChangesList.hpp"

#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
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
QFont listTitleFont() { return customFont(TextStyle::subheadline, FontWeight::semibold); }
QFont rowTitleFont() { return customFont(TextStyle::footnote); }
QFont outcomeFont() { return customFont(TextStyle::footnote, FontWeight::medium); }
constexpr double rowInset = ReviewedChangesList::inset;
constexpr double rowVertical = 6;
constexpr double dividerWidth = 0.5;
ZelCore::ThemedColor decisionTone(Decision decision) { return decision == Decision::accepted ? DC::green() : DC::red(); }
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
            RoundedBackground{.borderColor = DC::border(), .borderWidth = 0.5, .cornerRadius = cornerRadius}.paint(
                painter, rect, Theme::appearanceOf(this));
          }));
  tint(*seal_, DC::customAccent());
  tint(*title_, DC::neutral());
  rows_->makeRow = [this](const AIChatFeature::ReviewedChange& change) {
    return new ReviewedChangeRow({.change = change, .width = props_.width});  // adopted by the list
  };
  setProps(props_, UI::Transaction::none());
}

void ReviewedChangesList::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  rows_->apply(props_.changes, tx, [this](ReviewedChangeRow& row, const AIChatFeature::ReviewedChange& change) {
    row.setProps({.change = change, .width = props_.width});
  });
  setAccessibleName(QString::fromStdString(ProposalReviewRows::localized("Changes reviewed")));
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

std::vector<ReviewedChangeRow*> ReviewedChangesList::rows() const {
  std::vector<ReviewedChangeRow*> out;
  for (const auto& id : rows_->ids()) out.push_back(rows_->row(id));
  return out;
}

void ReviewedChangesList::textScaleChanged() { title_->setFont(listTitleFont()); }

ReviewedChangeRow::ReviewedChangeRow(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(
      this, hstack({.spacing = ReviewedChangesList::spacing, .alignment = UI::Alignment::center},
                   symbol("calendar", {.size = ZelCore::FontSizeManager::scaledSize(TextStyle::footnote)})
                       .into(symbol_)
                       .accessibility({.hidden = true}),
                   text(QString::fromStdString(props_.change.title), {.font = rowTitleFont()})
                       .into(title_)
                       .maxSize(UI::infinity),
                   spacer(0),
                   text(outcome(), {.font = outcomeFont(), .fixedSize = true}).into(outcome_))
                .padding(UI::Edges::horizontal, rowInset)
                .padding(UI::Edges::vertical, rowVertical)
                .background([this](QPainter& painter, const QRectF& rect) {
                  painter.setPen(QPen(color(DC::border()), dividerWidth));
                  const double y = rect.bottom() - dividerWidth / 2;
                  painter.drawLine(QPointF(rect.left() + rowInset, y), QPointF(rect.right(), y));
                }));
  apply(UI::Transaction::none());
}

void ReviewedChangeRow::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

std::string ReviewedChangeRow::symbolName() const { return ProposalReviewRows::kindSymbol(props_.change.kind); }

QString ReviewedChangeRow::outcome() const {
  return QString::fromStdString(ProposalReviewRows::localized(props_.change.decision == Decision::accepted ? "Accepted" : "Rejected"));
}

QColor ReviewedChangeRow::decisionColor() const { return color(decisionTone(props_.change.decision)); }

void ReviewedChangeRow::apply(const UI::Transaction& tx) {
  symbol_->setName(symbolName());
  title_->setText(QString::fromStdString(props_.change.title));
  outcome_->setText(outcome());
  tint(*symbol_, decisionTone(props_.change.decision), tx);
  tint(*title_, DC::neutral(), tx);
  tint(*outcome_, decisionTone(props_.change.decision), tx);
  setAccessibleName(QString::fromStdString(props_.change.title) + QStringLiteral(", ") + outcome());
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

void ReviewedChangeRow::textScaleChanged() {
  title_->setFont(rowTitleFont());
  outcome_->setFont(outcomeFont());
}

}  // namespace Vorna
