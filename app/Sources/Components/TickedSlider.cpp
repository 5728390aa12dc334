/*
 * Draws a stepped slider whose Qt slider holds only the index of a stop, while the bound value
 * holds the real number. Refreshing reads the value and moves the handle to the nearest stop; a
 * handle move writes that stop's number back through the binding. Signals are blocked while code
 * moves the handle, so showing a value does not write it. The labels are measured and painted by
 * the view itself, in the strip under the slider.
 */
#include "app/Sources/Components/TickedSlider.hpp"

#include <QPainter>

#include <cmath>

#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;

TickedSlider::TickedSlider(Props props, QWidget* parent)
    : ControlWidget(parent), slider_(new QSlider(Qt::Horizontal, this)) {  // the slider is owned by the view
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  slider_->setTickPosition(QSlider::NoTicks);
  slider_->setPageStep(1);
  connect(slider_, &QSlider::valueChanged, this, &TickedSlider::moved);
  setProps(std::move(props));
}

// Ticks enclose one gap fewer than their count: 0 to 1 with 5 ticks gives 1 / 4 = 0.25. The early
// return also avoids dividing by zero at a single tick.
double TickedSlider::stepSize(Range range, int numberOfTickMarks) {
  if (numberOfTickMarks < 2) return 0;
  return (range.upper - range.lower) / (numberOfTickMarks - 1);
}

std::vector<double> TickedSlider::positions(Range range, int numberOfTickMarks) {
  if (numberOfTickMarks < 2) return {range.lower};
  const double step = stepSize(range, numberOfTickMarks);
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(numberOfTickMarks));
  // The last stop is the upper bound itself rather than a computed sum, so rounding cannot leave
  // it slightly off.
  for (int i = 0; i < numberOfTickMarks; ++i) out.push_back(i == numberOfTickMarks - 1 ? range.upper : range.lower + i * step);
  return out;
}

void TickedSlider::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  const int count = static_cast<int>(positions(props_.range, props_.numberOfTickMarks).size());
  // A new range can clamp the handle and emit valueChanged, which would write a stop into the
  // binding.
  const QSignalBlocker block(slider_);
  slider_->setRange(0, count - 1);
  slider_->setEnabled(count > 1);
  setAccessibleName(QStringLiteral("slider"));
  refresh();
  updateGeometry();
}

void TickedSlider::refresh() {
  const auto stops = positions(props_.range, props_.numberOfTickMarks);
  const double value = props_.value.get ? props_.value.get() : props_.range.lower;
  int nearest = 0;
  for (int i = 1; i < static_cast<int>(stops.size()); ++i) {
    // The strict comparison keeps the earlier stop on a tie: between stops 0 and 0.25, a value of
    // 0.125 shows at 0.
    if (std::abs(stops[static_cast<std::size_t>(i)] - value) < std::abs(stops[static_cast<std::size_t>(nearest)] - value)) nearest = i;
  }
  const QSignalBlocker block(slider_);
  slider_->setValue(nearest);
  const auto labels = shownLabels();
  slider_->setAccessibleName(labels.empty() ? QString() : labels[static_cast<std::size_t>(nearest)]);
}

void TickedSlider::moved(int position) {
  const auto stops = positions(props_.range, props_.numberOfTickMarks);
  if (position < 0 || position >= static_cast<int>(stops.size())) return;
  if (props_.value.set) props_.value.set(stops[static_cast<std::size_t>(position)]);
  const auto labels = shownLabels();
  slider_->setAccessibleName(labels[static_cast<std::size_t>(position)]);
}

std::vector<QString> TickedSlider::shownLabels() const {
  const std::size_t count = positions(props_.range, props_.numberOfTickMarks).size();
  std::vector<QString> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(i < props_.tickLabels.size() ? QString::fromStdString(props_.tickLabels[i]) : QString());
  }
  return out;
}

QFont TickedSlider::labelFont() const { return font(ZelCore::TextStyle::caption2); }

std::vector<QRectF> TickedSlider::labelFrames() const {
  const auto labels = shownLabels();
  const QFont f = labelFont();
  // QRect's bottom is its last row inside, so one more is the first row below the slider.
  const double top = slider_->geometry().bottom() + 1;
  const double h = lineHeight(f);
  std::vector<QRectF> frames;
  double total = 0;
  for (const auto& l : labels) total += textWidth(f, l);
  // Flexible spacers between the labels share what is left equally.
  const double gap = labels.size() > 1 ? std::max(0.0, (width() - total) / static_cast<double>(labels.size() - 1)) : 0;
  double x = 0;
  for (const auto& l : labels) {
    const double w = textWidth(f, l);
    frames.emplace_back(x, top, w, h);
    // Labels 30, 40 and 30 wide in a view of 200 leave gaps of 50: they start at 0, 80 and 170,
    // and the last ends at the right edge.
    x += w + gap;
  }
  return frames;
}

QSize TickedSlider::sizeHint() const {
  const QSize s = slider_->sizeHint();
  double labels = 0;
  // The extra 8 per label keeps neighbours apart when the view gets just its hinted width.
  for (const auto& l : shownLabels()) labels += textWidth(labelFont(), l) + 8;
  return {static_cast<int>(std::ceil(std::max<double>(s.width() + 2 * defaultPadding, labels))),
          static_cast<int>(std::ceil(s.height() + lineHeight(labelFont())))};
}

void TickedSlider::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  slider_->setGeometry(defaultPadding, 0, std::max(0, width() - 2 * defaultPadding), slider_->sizeHint().height());
}

void TickedSlider::textScaleChanged() { updateGeometry(); }

void TickedSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(labelFont());
  painter.setPen(Theme::appearanceOf(this) == ZelCore::Appearance::dark ? QColor(Qt::white) : QColor(Qt::black));  // the primary label colour
  const auto labels = shownLabels();
  const auto frames = labelFrames();
  for (std::size_t i = 0; i < labels.size(); ++i) painter.drawText(frames[i], Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
}

}  // namespace Vorna
