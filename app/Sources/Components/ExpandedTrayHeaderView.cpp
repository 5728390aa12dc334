/*
 * Stacks the owner's background and illustration behind the close line, title and description, and
 * keeps the card as high as its wrapped texts require. `apply` hands the props to the labels, the
 * close button and the two slots. `fitHeight` then runs after new props, a new width or a new text
 * scale, the events here that can change how the texts wrap. The rounded shape of the background
 * is a mask, renewed by the event filter whenever that layer is resized.
 */
#include "app/Sources/Components/ExpandedTrayHeaderView.hpp"

#include <QEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double descriptionOpacity = 0.75;
constexpr double defaultWidth = 360;

QFont headerTitleFont() { return customFont(TextStyle::title3); }
QFont headerDescriptionFont() { return customFont(TextStyle::subheadline, FontWeight::medium); }

std::unique_ptr<QLabel> label(const QFont& font, const QColor& colour) {
  auto l = std::make_unique<QLabel>();
  l->setFont(font);
  // Besides wrapping, this gives the label a height that depends on its width; without it QLabel's
  // `heightForWidth` returns -1 and `heightFor` could not measure.
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Clicks on the texts pass through to whatever lies beneath them.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  return l;
}

// A key without a localized text gives an empty string.
QString headerText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or("")); }
}  // namespace

ExpandedTrayHeaderView::ExpandedTrayHeaderView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(static_cast<int>(cardHeight));
  // The card is 160 points high, and taller only when a larger text size needs more (see fitHeight).
  // Back to front: the background layers, then the close line, title and description, centred.
  box_ = UI::Box::make(
      this,
      zstack({.spacing = 0, .alignment = UI::Alignment::fill},
             background_.item().align(UI::Alignment::fill).alignVertically(UI::Alignment::fill),
             content_.item()
                 .minSize(contentSide, contentSide)  // the illustration is sized by the card, not by itself
                 .maxSize(contentSide, contentSide)
                 .padding(padding)
                 .align(UI::Alignment::leading)
                 .alignVertically(UI::Alignment::leading),
             vstack({.spacing = spacing, .alignment = UI::Alignment::fill},
                    hstack({.spacing = 0}, spacer(), control(close_, CloseButton::Props{.style = props_.closeButtonStyle})),
                    // The texts wrap within the card's whole width.
                    control(label(headerTitleFont(), Theme::white())).into(title_).maxSize(UI::infinity),
                    control(label(headerDescriptionFont(), Theme::white(descriptionOpacity)))
                        .into(description_)
                        .maxSize(UI::infinity)
                        .key("description"))
                 .padding(padding)
                 .align(UI::Alignment::fill)
                 .alignVertically(UI::Alignment::center)));
  // The background layers are clipped to the rounded card.
  background_.widget()->installEventFilter(this);
  // Needs the finished box, as it looks up the "description" item and writes to the labels. The
  // close button also gets its action here, having been built with its style alone.
  apply(UI::Transaction::none());
}

void ExpandedTrayHeaderView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void ExpandedTrayHeaderView::apply(const UI::Transaction& tx) {
  const QString title = titleText();
  title_->setText(title);
  // An absent description empties the label as well as hiding its item below, so no earlier text
  // stays behind.
  description_->setText(descriptionText().value_or(QString()));
  box_->item("description")->setShown(props_.description.has_value(), tx);
  close_->setProps({.style = props_.closeButtonStyle, .action = props_.closeButtonAction}, tx);
  if (props_.background) {
    background_.show(props_.background->key, props_.background->make, tx);
  } else {
    // Without this, a background dropped from the props would stay on the card.
    background_.clear(tx);
  }
  if (props_.backgroundContent) {
    content_.show(props_.backgroundContent->key, props_.backgroundContent->make, tx);
  } else {
    content_.clear(tx);
  }
  setAccessibleName(title);
  // Comes after the texts are set, because the height is measured from the labels themselves.
  fitHeight();
}

int ExpandedTrayHeaderView::heightFor(int width) const {
  // The texts are never cut: the description wraps onto every line it needs.
  const int inner = std::max(1, static_cast<int>(width - 2 * padding));
  // Adds up the text column as the box lays it out: padding above and below, the close line, and a
  // gap before each text. A sum of 148 still gives the card's 160, while 171.2 is rounded up to
  // 172 so that the last line is not clipped.
  double needed = 2 * padding + close_->sizeHint().height() + spacing + title_->heightForWidth(inner);
  if (props_.description) needed += spacing + description_->heightForWidth(inner);
  return static_cast<int>(std::ceil(std::max(cardHeight, needed)));
}

void ExpandedTrayHeaderView::fitHeight() {
  // A width of 0 says nothing about wrapping, so the default of 360 is measured instead.
  const int wanted = heightFor(width() > 0 ? width() : static_cast<int>(defaultWidth));
  if (wanted != height()) setFixedHeight(wanted);
}

void ExpandedTrayHeaderView::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  // Setting the height resizes the card again; reacting to changes of width alone keeps that from
  // coming back here in a loop.
  if (event->size().width() != event->oldSize().width()) fitHeight();
}

QString ExpandedTrayHeaderView::titleText() const { return headerText(props_.title); }

std::optional<QString> ExpandedTrayHeaderView::descriptionText() const {
  if (!props_.description) return std::nullopt;
  return headerText(*props_.description);
}

// The label's geometry is relative to the box, so the box's position is added to express it in the
// card's coordinates.
QRectF ExpandedTrayHeaderView::titleFrame() const { return QRectF(title_->geometry()).translated(box_->pos()); }

QRectF ExpandedTrayHeaderView::descriptionFrame() const {
  // A hidden label can keep the geometry it last had, so the props decide, not the label.
  if (!props_.description) return {};
  return QRectF(description_->geometry()).translated(box_->pos());
}

// Describes the card at its default width, whatever width it has now.
QSize ExpandedTrayHeaderView::sizeHint() const { return {static_cast<int>(defaultWidth), heightFor(static_cast<int>(defaultWidth))}; }

bool ExpandedTrayHeaderView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == background_.widget() && event->type() == QEvent::Resize) {
    QWidget& layer = *background_.widget();
    const QPainterPath card = UI::Shapes::roundedRect(QRectF(layer.rect()), UI::Shapes::CornerRadii::all(cornerRadius));
    // A mask is a fixed region that does not stretch with the widget, hence a new one for every
    // size. It clips the layer's children too, so whatever the owner puts in the slot gets the
    // rounded corners.
    layer.setMask(QRegion(card.toFillPolygon().toPolygon()));
  }
  return ControlWidget::eventFilter(watched, event);
}

void ExpandedTrayHeaderView::textScaleChanged() {
  // The labels hold the fonts they were given, so the scaled ones have to be set again before the
  // height is measured.
  title_->setFont(headerTitleFont());
  description_->setFont(headerDescriptionFont());
  fitHeight();
}

}  // namespace Vorna
