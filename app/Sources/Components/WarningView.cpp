#include "app/Sources/Components/WarningView.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include <cmath>

#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double bannerPadding = 16;  // the platform's default padding of a banner
constexpr double backdropHeight = 200;
}  // namespace

std::string_view WarningView::symbolName(WarningType type) {
  switch (type) {
    case WarningType::info: return "info.circle.fill";
    case WarningType::warning: return "exclamationmark.triangle.fill";
    case WarningType::error: return "xmark.circle.fill";
    case WarningType::success: return "checkmark.circle.fill";
    case WarningType::streak: return "flame.fill";
  }
  return "info.circle.fill";
}

ZelCore::ThemedColor WarningView::iconColor(WarningType type) {
  switch (type) {
    case WarningType::info: return DC::customAccent();
    case WarningType::warning:
    case WarningType::streak: return DC::yellow();
    case WarningType::error: return DC::red();
    case WarningType::success: return DC::green();
  }
  return DC::customAccent();
}

WarningView::WarningView(Warning warning, QWidget* parent) : ControlWidget(parent), warning_(std::move(warning)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString::fromStdString(warning_.title));
  icon_.set(color(iconColor(warning_.type)), Platform::UI::Transaction::none());
}

void WarningView::setWarning(Warning warning, const Platform::UI::Transaction& tx) {
  if (warning == warning_) return;
  previous_ = std::move(warning_);
  warning_ = std::move(warning);
  change_.set(0.0, Platform::UI::Transaction::none());
  change_.set(1.0, tx);
  icon_.set(color(iconColor(warning_.type)), tx);
  setAccessibleName(QString::fromStdString(warning_.title));
  updateGeometry();
  adjustSize();
  update();
}

QSize WarningView::sizeHint() const {
  const QFont title = font(TextStyle::body, FontWeight::semibold);
  const double icon = lineHeight(font(TextStyle::callout, FontWeight::medium));
  const double w = icon + 8 + textWidth(title, QString::fromStdString(warning_.title)) + 2 * bannerPadding;
  const double h = std::max(icon, lineHeight(title)) + 2 * (bannerPadding * 0.75);
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

void WarningView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = isExpanded_ ? 24 : 64;
  painter.fillPath(Platform::UI::Shapes::roundedRect(rect(), Platform::UI::Shapes::CornerRadii::all(radius)),
                   color(DC::overlayBackground()));
  const QFont iconFont = font(TextStyle::callout, FontWeight::medium);
  const double icon = lineHeight(iconFont) * 0.85;
  const double cy = height() / 2.0;
  const double p = std::clamp(change_.value(), 0.0, 1.0);
  const auto drawContent = [&](const Warning& w, double opacity) {
    if (opacity <= 0.001) return;
    painter.save();
    painter.setOpacity(opacity);
    Platform::UI::Symbols::draw(painter, symbolName(w.type), QRectF(bannerPadding, cy - icon / 2, icon, icon),
                                {.size = icon, .color = icon_.value()});
    painter.setFont(font(TextStyle::body, FontWeight::semibold));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(bannerPadding + icon + 8, 0, width() - bannerPadding * 2 - icon - 8 + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(w.title));
    painter.restore();
  };
  if (previous_ && p < 1) drawContent(*previous_, 1 - p);
  drawContent(warning_, previous_ ? p : 1.0);
}

WarningBackdrop::WarningBackdrop(QWidget* parent) : ControlWidget(parent) { setAccessibleName("warning backdrop"); }

void WarningBackdrop::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Platform::Shared<std::optional<Warning>>(DesignKeys::warning).withLock([](std::optional<Warning>& w) { w.reset(); });
}

void WarningBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(presence_);
  const QColor top = color(DC::secondaryBackground());
  QColor bottom = top;
  bottom.setAlphaF(0);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  painter.fillRect(rect(), g);
}

CustomWarning::CustomWarning(QWidget& content)
    : QWidget(&content), backdrop_(new WarningBackdrop(this)), presence_(this, 0.0) {
  setAttribute(Qt::WA_NoSystemBackground);
  content.installEventFilter(this);
  presence_.onFrame = [this](const double&) { layoutLayers(); };
  presence_.settled = [this] {
    if (!shown_) QWidget::hide();
  };
  QWidget::hide();
  Platform::Shared<std::optional<Warning>> key(DesignKeys::warning);
  subscription_ = key.observe([this](const std::optional<Warning>& w) { show(w); });
  show(key.value());
}

void CustomWarning::show(const std::optional<Warning>& warning) {
  if (warning == shown_) return;  // an equal warning changes nothing
  shown_ = warning;
  const Platform::UI::Transaction tx{Platform::Animation::spring(0.5, 0.85, 0.5)};
  if (warning) {
    if (!banner_) {
      banner_ = new WarningView(*warning, this);
    } else {
      banner_->setWarning(*warning, tx);
    }
    banner_->adjustSize();
    QWidget::show();
    raise();
    presence_.set(1, tx);
  } else {
    presence_.set(0, tx);
    if (!presence_.isAnimating()) QWidget::hide();
  }
  layoutLayers();
}

void CustomWarning::layoutLayers() {
  if (auto* content = parentWidget()) setGeometry(content->rect());
  const double p = presence_.value();
  // Only the backdrop's 200 points and the banner take clicks; the rest reaches the content.
  backdrop_->setGeometry(0, 0, width(), static_cast<int>(std::min<double>(backdropHeight, height())));
  backdrop_->setPresence(p);
  if (banner_) {
    const QSize s = banner_->sizeHint();
    const double shownY = 24;
    const double y = -s.height() + (shownY + s.height()) * p;
    banner_->setGeometry((width() - s.width()) / 2, static_cast<int>(std::lround(y)), s.width(), s.height());
  }
  setMask(QRegion(0, 0, width(), static_cast<int>(backdropHeight)));
}

bool CustomWarning::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) layoutLayers();
  return false;
}

}  // namespace Vorna
