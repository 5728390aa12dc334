/*
 * Shows a formatted number above two fixed captions on a bordered, rounded card. The constructor
 * builds the labels, colours them, sets their fonts through textScaleChanged() and ends with
 * setProps(), which later updates also use. That order matters: both methods write to labels the
 * layout creates, and setProps() reads the captions' texts.
 */
#include "app/Sources/Settings/TotalCompletedTasksCardView.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/NumberFormatter.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

TotalCompletedTasksCardView::TotalCompletedTasksCardView(Props props, QWidget* parent) : ControlWidget(parent) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = lineSpacing, .alignment = UI::Alignment::leading},
                             control(settingsLabel({})).into(number_), control(settingsLabel(settingsText("Completed Tasks"))).into(caption_),
                             control(settingsLabel(settingsText("All Time"))).into(allTime_))
                          .maxSize(UI::infinity)
                          .padding(cardPadding));
  tint(*number_, DC::neutral());
  tint(*caption_, DC::green());
  tint(*allTime_, DC::gray());
  // Sets the first fonts; the class is final, so the call from the constructor reaches this
  // class's version.
  textScaleChanged();
  setProps(props, UI::Transaction::none());
}

void TotalCompletedTasksCardView::setProps(Props props, const UI::Transaction&) {
  // A number the formatter cannot render falls back to plain digits, so 1234 still shows as
  // "1234".
  const QString text = QString::fromStdString(Platform::NumberFormatter(Platform::NumberFormatter::Style::decimal)
                                                  .string(props.totalCompletedTasks)
                                                  .value_or(std::to_string(props.totalCompletedTasks)));
  number_->setText(text);
  // One spoken phrase for the whole card: with English texts, 12 gives "12 Completed Tasks, All
  // Time".
  number_->setAccessibleName(text + " " + caption_->text() + ", " + allTime_->text());
}

void TotalCompletedTasksCardView::textScaleChanged() {
  number_->setFont(customFont(TextStyle::largeTitle, FontWeight::bold));
  caption_->setFont(customFont(TextStyle::headline, FontWeight::medium));
  allTime_->setFont(customFont(TextStyle::callout, FontWeight::medium));
}

void TotalCompletedTasksCardView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  RoundedBackground{.borderColor = DC::border()}.paint(painter, QRectF(rect()), Theme::appearanceOf(this));
}

}  // namespace Vorna
