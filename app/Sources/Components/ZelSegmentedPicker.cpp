/*
 * Lays out, selects and paints a row of equal segments over a rounded track. Changes of segments,
 * size or selection end in layoutSegments, which places the buttons and then moves the raised
 * surface to the frame of the chosen index. That index is not stored here: chosenIndex asks the
 * subclass each time, so a click writes through select first and the surface follows whatever the
 * owner then reports. segments_ and buttons_ must have equal length before layoutSegments runs,
 * because it indexes buttons_ by count().
 */
#include "app/Sources/Components/ZelSegmentedPicker.hpp"

#include <QPainter>

#include <cmath>

#include "app/Sources/Components/SegmentButton.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using Platform::UI::Transaction;

namespace {
Transaction chooseSpring() { return Transaction{Platform::Animation::spring(0.28, 0.82, 0.25)}; }
}  // namespace

SegmentedPickerBase::SegmentedPickerBase(QWidget* parent) : ControlWidget(parent), surface_(this, QRectF()) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedPickerBase::setSegments(std::vector<Segment> segments, const Transaction& tx) {
  segments_ = std::move(segments);
  // The segments that stay keep their buttons (and hover); only the count's difference is made
  // or removed.
  while (static_cast<int>(buttons_.size()) > count()) {
    // Deletion waits for the event loop, so a button whose own click led to this call stays valid
    // until its handler returns.
    buttons_.back()->deleteLater();
    buttons_.pop_back();
  }
  // A hovered index past the new end would make hoveredValue read outside the items.
  if (hovered_ && *hovered_ >= count()) hovered_.reset();
  for (int i = static_cast<int>(buttons_.size()); i < count(); ++i) {
    auto* b = new SegmentButton({.picker = this, .index = i}, this);  // owned by the picker
    b->show();
    buttons_.push_back(b);
  }
  for (auto* b : buttons_) {
    b->updateAccessibility();
    b->updateGeometry();
    b->update();
  }
  updateGeometry();
  layoutSegments(tx);
}

std::optional<int> SegmentedPickerBase::chosenIndex() const { return selectedIndex(); }

SegmentButton* SegmentedPickerBase::segment(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

// For example, a width of 320 with 3 segments leaves 320 - 8 - 8 = 304, so each share is about
// 101.3 and segment 1 starts at 4 + 105.3 = 109.3.
QRectF SegmentedPickerBase::segmentFrame(int index) const {
  const double inner = std::max(0.0, width() - 2 * trackPadding - spacing * std::max(0, count() - 1));
  const double share = count() > 0 ? inner / count() : 0;
  return {trackPadding + index * (share + spacing), trackPadding, share, height() - 2 * trackPadding};
}

void SegmentedPickerBase::layoutSegments(const Transaction& tx) {
  for (int i = 0; i < count(); ++i) {
    buttons_[static_cast<std::size_t>(i)]->setGeometry(segmentFrame(i).toAlignedRect());
    buttons_[static_cast<std::size_t>(i)]->updateAccessibility();
    buttons_[static_cast<std::size_t>(i)]->update();
  }
  const auto chosen = chosenIndex();
  if (chosen) {
    // An empty surface has no place to glide from, so the first choice appears in its frame at
    // once.
    surface_.set(segmentFrame(*chosen), surface_.value().isEmpty() ? Transaction::none() : tx);
  } else {
    surface_.set(QRectF(), Transaction::none());
  }
  update();
}

void SegmentedPickerBase::selectionChanged(const Transaction& tx) { layoutSegments(tx); }

void SegmentedPickerBase::choose(int index) {
  if (index < 0 || index >= count() || chosenIndex() == index) return;
  // Order matters: selectionChanged reads the index back from the owner, so a value the owner did
  // not take leaves the surface where it was.
  select(index);
  selectionChanged(chooseSpring());
}

void SegmentedPickerBase::pointerEntered(int index) {
  hovered_ = index;
  for (auto* b : buttons_) b->update();
}

void SegmentedPickerBase::pointerLeft(int index) {
  if (hovered_ != index) return;
  hovered_.reset();
  for (auto* b : buttons_) b->update();
}

QSize SegmentedPickerBase::sizeHint() const {
  double widest = 0, tallest = 0;
  for (const auto* b : buttons_) {
    const QSizeF s = b->idealSize();
    widest = std::max(widest, s.width());
    tallest = std::max(tallest, s.height());
  }
  // The shares are equal, so each segment is given the widest button's width: 3 segments with a
  // widest of 60 need 8 + 180 + 8 = 196.
  const double w = 2 * trackPadding + count() * widest + spacing * std::max(0, count() - 1);
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(tallest + 2 * trackPadding))};
}

void SegmentedPickerBase::textScaleChanged() { updateGeometry(); }

void SegmentedPickerBase::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  layoutSegments(Transaction::none());
}

void SegmentedPickerBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto appearance = Theme::appearanceOf(this);
  RoundedBackground{.borderColor = DC::border(), .cornerRadius = ZelCore::Radius::card}.paint(painter, rect(), appearance);
  if (chosenIndex() && !surface_.value().isEmpty()) {
    RoundedBackground{.backgroundColor = DC::background(), .borderColor = DC::border().opacity(0.65), .cornerRadius = ZelCore::Radius::row,
                      .showBorder = true}
        .paint(painter, surface_.value(), appearance);
  }
}

}  // namespace Vorna
