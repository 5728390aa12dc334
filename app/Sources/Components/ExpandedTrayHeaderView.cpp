#include "app/Sources/Components/ExpandedTrayHeaderView.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>

#include <cmath>

#include "platform/UI/Shapes.hpp"

namespace Vorna {

using ZelCore::FontWeight;
using ZelCore::TextStyle;

// The title and description, above the background layers and below the close button.
class ExpandedTrayHeaderView::Texts final : public QWidget {
 public:
  explicit Texts(ExpandedTrayHeaderView& header) : QWidget(&header), header_(header) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(header_.titleFont());
    painter.setPen(Theme::white());
    painter.drawText(header_.titleFrame(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, header_.titleText());
    if (const auto d = header_.descriptionText()) {
      painter.setFont(header_.descriptionFont());
      painter.setPen(Theme::white(0.75));
      painter.drawText(header_.descriptionFrame(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, *d);
    }
  }

 private:
  ExpandedTrayHeaderView& header_;
};

ExpandedTrayHeaderView::ExpandedTrayHeaderView(Props props, QWidget* parent)
    : ControlWidget(parent),
      title_(std::move(props.title)),
      description_(std::move(props.description)),
      clip_(new QWidget(this)),  // owned by the header
      close_(new CloseButton(props.closeButtonStyle, std::move(props.closeButtonAction), this)),
      texts_(new Texts(*this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (props.background) {
    background_ = props.background.release();
    background_->setParent(clip_);  // now owned by the clip layer
  }
  if (props.backgroundContent) {
    content_ = props.backgroundContent.release();
    content_->setParent(clip_);
  }
  clip_->lower();
  texts_->raise();
  close_->raise();
  setAccessibleName(titleText());
  layoutParts();
}

QString ExpandedTrayHeaderView::titleText() const { return QString::fromStdString(title_.localizedText().value_or("")); }

std::optional<QString> ExpandedTrayHeaderView::descriptionText() const {
  if (!description_) return std::nullopt;
  return QString::fromStdString(description_->localizedText().value_or(""));
}

QFont ExpandedTrayHeaderView::titleFont() const { return font(TextStyle::title3); }
QFont ExpandedTrayHeaderView::descriptionFont() const { return font(TextStyle::subheadline, FontWeight::medium); }

// The stack (close line, title, description) is centred in the 160-point frame.
QRectF ExpandedTrayHeaderView::titleFrame() const {
  const double inner = std::max(0.0, width() - 2 * padding);
  const QSizeF closeSize = close_->sizeHint();
  const double titleHeight = QFontMetricsF(titleFont()).boundingRect(QRectF(0, 0, inner, 1000), Qt::TextWordWrap, titleText()).height();
  double descriptionHeight = 0;
  if (const auto d = descriptionText()) {
    descriptionHeight = spacing + QFontMetricsF(descriptionFont()).boundingRect(QRectF(0, 0, inner, 1000), Qt::TextWordWrap, *d).height();
  }
  const double stack = closeSize.height() + spacing + titleHeight + descriptionHeight;
  const double top = padding + std::max(0.0, (this->height() - 2 * padding - stack) / 2) + closeSize.height() + spacing;
  return {padding, top, inner, titleHeight};
}

QRectF ExpandedTrayHeaderView::descriptionFrame() const {
  const auto d = descriptionText();
  if (!d) return {};
  const QRectF t = titleFrame();
  const double h = QFontMetricsF(descriptionFont()).boundingRect(QRectF(0, 0, t.width(), 1000), Qt::TextWordWrap, *d).height();
  return {t.left(), t.bottom() + spacing, t.width(), h};
}

QSize ExpandedTrayHeaderView::sizeHint() const { return {360, static_cast<int>(cardHeight)}; }

void ExpandedTrayHeaderView::layoutParts() {
  setFixedHeight(static_cast<int>(cardHeight));
  clip_->setGeometry(rect());
  const QPainterPath card = Platform::UI::Shapes::roundedRect(QRectF(rect()), Platform::UI::Shapes::CornerRadii::all(cornerRadius));
  clip_->setMask(QRegion(card.toFillPolygon().toPolygon()));
  texts_->setGeometry(rect());
  texts_->update();
  if (background_) background_->setGeometry(clip_->rect());
  if (content_) content_->setGeometry(static_cast<int>(padding), static_cast<int>(padding), static_cast<int>(contentSide), static_cast<int>(contentSide));
  const QSize closeSize = close_->sizeHint();
  const QRectF t = titleFrame();
  close_->setGeometry(static_cast<int>(std::lround(width() - padding - closeSize.width())),
                      static_cast<int>(std::lround(t.top() - spacing - closeSize.height())), closeSize.width(), closeSize.height());
  update();
}

void ExpandedTrayHeaderView::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  layoutParts();
}

void ExpandedTrayHeaderView::textScaleChanged() { layoutParts(); }

}  // namespace Vorna
