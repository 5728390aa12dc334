/*
 * Shows a failure as a symbol and title in a row with the message beneath, all leaves of one box
 * that is built once. The constructor keeps pointers to the leaves, and `apply` rewrites their
 * texts and tints whenever props change. As the message wraps, the height depends on the width:
 * `heightForWidth` measures the text for the layout, and `resizeEvent` then gives the message leaf
 * the width really granted. Both take the same padding off, and must go on agreeing.
 */
#include "app/Sources/Components/ErrorMessageView.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
constexpr double iconGap = 2;   // between the triangle and the title
constexpr double preferredWidth = 320;
QFont errorTitleFont() { return UI::Fonts::make(13, QFont::DemiBold); }
QFont messageFont() { return UI::Fonts::make(13); }
// Slightly smaller than the square it is framed in: a title line of 16 points gives a symbol of
// 14, centring aside, within a frame of 16.
double iconSide() { return lineHeight(errorTitleFont()) - 2; }
}  // namespace

ErrorMessageView::ErrorMessageView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  const double side = iconSide();
  // The wrap width set here assumes the preferred 320 points and serves until the first resize
  // brings the real one.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
             hstack({.spacing = iconGap},
                    symbol("exclamationmark.triangle.fill", {.size = side}).into(icon_).frame(lineHeight(errorTitleFont()),
                                                                                               lineHeight(errorTitleFont())),
                    text({}, {.font = errorTitleFont()}).into(title_)),
             text({}, {.font = messageFont(), .lineLimit = 0, .alignment = Qt::AlignLeft | Qt::AlignTop,
                       .wrapWidth = preferredWidth - 2 * ZelCore::SpacingManager::medium})
                 .into(message_))
          .padding(ZelCore::SpacingManager::medium)
          .background([this](QPainter& p, const QRectF& r) {
            RoundedBackground{.borderColor = ZelCore::DesignColor::border(), .cornerRadius = ZelCore::Radius::card}.paint(
                p, r, Theme::appearanceOf(this));
          }));
  apply(UI::Transaction::none());
}

void ErrorMessageView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void ErrorMessageView::apply(const UI::Transaction& tx) {
  title_->setText(QString::fromStdString(props_.title));
  message_->setText(QString::fromStdString(props_.message));
  tint(*icon_, props_.color, tx);
  tint(*title_, props_.color, tx);
  tint(*message_, ZelCore::DesignColor::neutral(), tx);
  setAccessibleName(QString::fromStdString(props_.title));
  setAccessibleDescription(QString::fromStdString(props_.message));
  // A longer or shorter message changes the height, so the parent's layout has to ask for it
  // again.
  updateGeometry();
}

QSize ErrorMessageView::sizeHint() const {
  return {static_cast<int>(preferredWidth), heightForWidth(static_cast<int>(preferredWidth))};
}

int ErrorMessageView::heightForWidth(int width) const {
  const double inner = width - 2 * ZelCore::SpacingManager::medium;
  // The height of 10000 leaves the text room to wrap freely, and the width is kept at 1 or more
  // for blocks narrower than their padding.
  const double message = QFontMetricsF(messageFont())
                             .boundingRect(QRectF(0, 0, std::max(1.0, inner), 10000), Qt::TextWordWrap,
                                           QString::fromStdString(props_.message))
                             .height();
  // Mirrors the box's layout, so a change to its padding, spacing or rows belongs here too. For
  // example, a title line of 16, a gap of 8, a message of 32 and a padding of 12 make 16 + 8 + 32
  // + 24 = 80.
  return static_cast<int>(
      std::ceil(lineHeight(errorTitleFont()) + ZelCore::SpacingManager::defaultSpacing + message + 2 * ZelCore::SpacingManager::medium));
}

void ErrorMessageView::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  // The message wraps within the width the block was given.
  message_->setWrapWidth(std::max(1.0, width() - 2 * ZelCore::SpacingManager::medium));
}

void ErrorMessageView::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the button outside the block cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && props_.action) {
    // The copy keeps the function alive if it replaces the props or closes the view; nothing after
    // the call touches a member.
    auto action = props_.action;
    action();
  }
}

}  // namespace Vorna
