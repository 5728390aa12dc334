/*
 * Lays out a caption column beside a column of one or two values and refreshes it all from the
 * props. The constructor creates empty texts, and apply() then fills in the strings, wrap widths,
 * colours and accessible name, both at first and after each setProps. The caption width follows
 * the text scale and the values get what remains of the row's width.
 */
#include "app/Sources/Intelligence/DiffRow.hpp"

#include <algorithm>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
QFont captionFont() { return customFont(TextStyle::footnote, FontWeight::medium); }
QFont valueFont() { return customFont(TextStyle::footnote); }
// The caption column grows with the text scale, so that a one-word caption ("Completed") fits.
double captionColumn() {
  // The width grows by the same factor as the footnote font: at 1.5 times the base size, 64
  // becomes 96.
  return DiffRow::captionWidth * ZelCore::FontSizeManager::scaledSize(TextStyle::footnote) /
         ZelCore::FontSizeManager::baseSize(TextStyle::footnote);
}
QString localizedLabel(const std::string& key) {
  // A label with no translation is shown as the key itself.
  return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key));
}
}  // namespace

DiffRow::DiffRow(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const auto valueStyle = [](double width) {
    return UI::TextStyle{.font = valueFont(), .lineLimit = 0, .alignment = Qt::AlignLeft | Qt::AlignTop,
                         .wrapWidth = width};
  };
  const double caption = captionColumn();
  // At least 1, so a row narrower than its caption and gap still gives the text a positive wrap
  // width.
  const double valueWidth = std::max(1.0, props_.width - caption - columnSpacing);
  // The "before" key is how apply() finds the old value's item to show or hide it, so both places
  // must use the same string.
  box_ = UI::Box::make(
      this, hstack({.spacing = columnSpacing, .alignment = UI::Alignment::leading},
                   text({}, {.font = captionFont(), .lineLimit = 0, .alignment = Qt::AlignLeft | Qt::AlignTop,
                             .wrapWidth = caption})
                       .into(caption_)
                       .frame(caption),
                   vstack({.spacing = lineSpacing, .alignment = UI::Alignment::leading},
                          text({}, valueStyle(valueWidth)).into(before_).key("before"),
                          text({}, valueStyle(valueWidth)).into(after_))
                       .maxSize(UI::infinity)));
  // The first state is applied without a transaction, so nothing animates in.
  apply(UI::Transaction::none());
}

void DiffRow::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void DiffRow::apply(const UI::Transaction& tx) {
  const auto& row = props_.row;
  // Worked out again on every update, since the new props may carry another width.
  const double valueWidth = std::max(1.0, props_.width - captionColumn() - columnSpacing);
  caption_->setText(localizedLabel(row.label));
  before_->setWrapWidth(valueWidth);
  after_->setWrapWidth(valueWidth);
  const bool before = showsBefore();
  // The old value is optional and is read only when showsBefore() holds, so that check must imply
  // that a value is present.
  before_->setText(before ? QString::fromStdString(ProposalReviewRows::shown(*row.before)) : QString());
  after_->setText(QString::fromStdString(ProposalReviewRows::shown(row.after)));
  // Shown or hidden at once even when the caller passes an animated transaction; that transaction
  // reaches only the colours below.
  box_->item("before")->setShown(before, UI::Transaction::none());
  tint(*caption_, DC::gray(), tx);
  tint(*before_, DC::gray(), tx);
  tint(*after_, DC::neutral(), tx);
  setAccessibleName(
      QString::fromStdString(ProposalReviewRows::accessibleName(row, localizedLabel(row.label).toStdString())));
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

void DiffRow::textScaleChanged() {
  caption_->setFont(captionFont());
  before_->setFont(valueFont());
  after_->setFont(valueFont());
}

}  // namespace Vorna
