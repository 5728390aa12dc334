/*
 * Shows a board section's title either through a widget handed to configure() or, when there is
 * none, as text it paints itself. The hosted widget is borrowed: release() hides it and returns it
 * to the shelf before the header is reused, given another title or destroyed. Pan phases go
 * through report() to onDrag with the index and id the header holds at that moment, so the owner
 * must set both after each reuse.
 */
#include "app/Sources/Projects/AppKitProject/SectionHeaderView.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/PointerTracking.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
QFont titleFont() { return customFont(ZelCore::TextStyle::headline); }
QString noSection() { return QString::fromStdString(LocalizedStringKey("No Section").localizedText().value_or("No Section")); }
}  // namespace

SectionHeaderView::SectionHeaderView(QWidget& shelf) : shelf_(&shelf) {
  pan_ = new UI::PanRecognizer(*this);
  pan_->began = [this](QPointF p) { report(Pan::began, p); };
  pan_->changed = [this](QPointF p) { report(Pan::changed, p); };
  pan_->ended = [this](QPointF p) { report(Pan::ended, p); };
  // A cancelled pan ends where it is: the order reached so far stays.
  pan_->cancelled = [this](QPointF p) { report(Pan::ended, p); };
}

// A hosted title is a Qt child of the header by now and would be deleted with it; handing it back
// first keeps it alive for the next header.
SectionHeaderView::~SectionHeaderView() { release(); }

double SectionHeaderView::preferredHeight() {
  // The headline at the standard scale, read once: the layout asks for every header of every pass.
  static const double height = [] {
    const QFontMetricsF m(CustomFonts{.factor = 1, .size = ZelCore::TextStyle::headline}.font());
    return std::ceil(m.ascent() + m.descent() + m.leading() + 15);
  }();
  return height;
}

void SectionHeaderView::report(Pan pan, QPointF windowPos) {
  if (onDrag) onDrag(pan, windowPos, sectionIndex, sectionID);
}

void SectionHeaderView::release() {
  if (!kept_) return;
  kept_->hide();
  kept_->setParent(shelf_);
  kept_ = nullptr;
}

void SectionHeaderView::configure(std::optional<std::string> id, std::string fallbackTitle, double horizontalPadding,
                                  QWidget* keptTitle) {
  sectionID = std::move(id);
  fallback_ = QString::fromStdString(fallbackTitle);
  // The title keeps titlePadding of its own, so only the rest of the requested padding becomes the
  // inset, and a smaller request gives 0. paintEvent() adds titlePadding again for the plain text.
  inset_ = std::max(horizontalPadding - titlePadding, 0.0);
  if (kept_ != keptTitle) {
    release();
    if (keptTitle != nullptr) {
      kept_ = keptTitle;
      kept_->setParent(this);
      kept_->setVisible(!contentHidden_);
    }
  }
  // A null event asks only for the hosted title's geometry: a newly hosted title or a changed
  // inset needs placing even when the header's size stays the same.
  resizeEvent(nullptr);
  UI::Accessibility::set(*this, {.label = fallback_.isEmpty() ? noSection() : fallback_, .header = true});
  update();
}

void SectionHeaderView::setContentHidden(bool hidden) {
  contentHidden_ = hidden;
  if (kept_) kept_->setVisible(!hidden);
  update();
}

// Leaves onDrag as it is; the board's header() sets or clears it each time it hands the header
// out.
void SectionHeaderView::prepareForReuse() {
  setContentHidden(false);
  sectionID.reset();
  sectionIndex.reset();
  release();
  fallback_.clear();
}

void SectionHeaderView::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) ReusableView::resizeEvent(event);
  if (kept_) kept_->setGeometry(QRectF(inset_, 0, std::max(width() - 2 * inset_, 0.0), height()).toRect());
}

void SectionHeaderView::paintEvent(QPaintEvent*) {
  if (kept_ || fallback_.isEmpty() || contentHidden_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(titleFont());
  painter.setPen(Theme::resolve(ZelCore::DesignColor::neutral(), this));
  const QRectF text = QRectF(rect()).adjusted(inset_ + titlePadding, titlePadding, -(inset_ + titlePadding), -titlePadding);
  painter.drawText(text, Qt::AlignLeading | Qt::AlignVCenter,
                   QFontMetricsF(painter.font()).elidedText(fallback_, Qt::ElideRight, text.width()));
}

}  // namespace Vorna
