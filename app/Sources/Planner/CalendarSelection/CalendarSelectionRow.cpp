#include "app/Sources/Planner/CalendarSelection/CalendarSelectionRow.hpp"

#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarDefaultStar.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarVisibilityBox.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double rowSpacing = 6;
constexpr double boxTopPadding = 2;

QFont headerFont() { return customFont(TextStyle::subheadline, FontWeight::medium); }
QFont titleFont() { return customFont(TextStyle::body); }
}  // namespace

CalendarSelectionRow::CalendarSelectionRow(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  if (props_.item.kind == Item::Kind::header) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    UI::Accessibility::set(*this, {.label = QString::fromStdString(props_.item.title), .header = true});
    return;
  }
  using namespace UI::Build;
  const UI::PressStyle press = props_.item.isLocal ? ResizableButtonStyle::press() : UI::PressStyle{};
  body_ = UI::Box::make(
      this, hstack({.spacing = rowSpacing, .alignment = UI::Alignment::center},
                   control(box_, CalendarVisibilityBox::Props{}, press).padding(UI::Edges::top, boxTopPadding),
                   UI::Build::text(QString(), {.font = titleFont()}).into(title_),
                   spacer(),
                   control(star_, CalendarDefaultStar::Props{})));
  tint(*title_, DC::neutral());
  setProps(props_);
}

CalendarSelectionRow::~CalendarSelectionRow() = default;

void CalendarSelectionRow::setProps(Props props) {
  props_ = std::move(props);
  const Item& item = props_.item;
  if (item.kind == Item::Kind::header) {
    UI::Accessibility::set(*this, {.label = QString::fromStdString(item.title), .header = true});
    updateGeometry();
    update();
    return;
  }
  box_->setProps({.title = item.title,
                  .color = item.color,
                  .isVisible = item.isVisible,
                  .action = [this] {
                    if (props_.onToggleVisibility) props_.onToggleVisibility(props_.item.calendarID);
                  }});
  star_->setProps({.title = item.title, .isDefault = item.isDefault, .action = [this] {
                     if (props_.onSelectDefault) props_.onSelectDefault(props_.item.calendarID);
                   }});
  if (title_->text() != QString::fromStdString(item.title)) title_->setText(QString::fromStdString(item.title));
}

QString CalendarSelectionRow::text() const {
  return title_ != nullptr ? title_->text() : QString::fromStdString(props_.item.title);
}

QSize CalendarSelectionRow::sizeHint() const {
  if (body_ != nullptr) return body_->sizeHint();
  const QFont f = headerFont();
  return {static_cast<int>(std::ceil(textWidth(f, text()))),
          static_cast<int>(std::ceil(props_.item.topPadding + lineHeight(f)))};
}

QSize CalendarSelectionRow::minimumSizeHint() const {
  if (body_ != nullptr) return {0, body_->minimumSizeHint().height()};
  return {0, sizeHint().height()};
}

void CalendarSelectionRow::paintEvent(QPaintEvent*) {
  if (body_ != nullptr) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(headerFont());
  painter.setPen(color(DC::gray()));
  const QRectF line(0, props_.item.topPadding, width(), height() - props_.item.topPadding);
  painter.drawText(line, Qt::AlignLeading | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, width()));
}

void CalendarSelectionRow::textScaleChanged() {
  if (title_ != nullptr) title_->setFont(titleFont());
  updateGeometry();
}

}  // namespace Vorna
