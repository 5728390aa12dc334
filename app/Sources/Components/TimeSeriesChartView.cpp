/*
 * Paints a line chart with an optional selected point and lets the pointer and the keyboard move
 * that selection. Pointer and key events lead to one place that compares the new selection with
 * the current one, stores it and tells the owner. The selection lives either in a binding from the
 * owner or in the view, and new data is reconciled with it. A progress value from 0 to 1 drives
 * the drawing-in of the line; it replays on the first show and whenever the points' ids change,
 * and only counts while no point is selected.
 */
#include "app/Sources/Components/TimeSeriesChartView.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/Sources/Components/TimeSeriesChartGeometry.hpp"
#include "app/Sources/Components/TimeSeriesSelection.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double separatorOpacity = 0.5;
// This and the two opacities below multiply the line colour's own alpha, so a translucent line
// colour gets a fainter rule, line and shadow.
constexpr double ruleOpacity = 0.22;
constexpr double faintLineOpacity = 0.14;
constexpr double markerShadowOpacity = 0.18;
constexpr double markerShadowRadius = 12;
constexpr double markerShadowOffset = 2;
constexpr double labelPaddingX = 14, labelBorderOpacity = 0.35;

QPointF qt(const TimeSeriesChartGeometry::Point& p) { return {p.x, p.y}; }

// A uniform Catmull-Rom spline through every position.
QPainterPath linePath(const std::vector<TimeSeriesChartGeometry::Point>& p) {
  QPainterPath path;
  const std::size_t n = p.size();
  if (n == 0) return path;
  path.moveTo(qt(p[0]));
  if (n == 1) {
    path.lineTo(qt(p[0]));
    return path;
  }
  // Two positions have no further neighbours to bend towards, so they are joined by a straight
  // line.
  if (n == 2) {
    path.lineTo(qt(p[1]));
    return path;
  }
  // At either end the missing neighbour is replaced by the end position itself.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const QPointF before = qt(p[i == 0 ? 0 : i - 1]);
    const QPointF from = qt(p[i]);
    const QPointF to = qt(p[i + 1]);
    const QPointF after = qt(p[std::min(i + 2, n - 1)]);
    // Each control point lies a sixth of the distance between the neighbours' positions away. For
    // x = 0, 10, 20, 30 the middle piece runs from 10 to 20 with controls at about 13.3 and 16.7,
    // so adjoining pieces share a direction where they meet.
    path.cubicTo(from + (to - before) / 6, to - (after - from) / 6, to);
  }
  return path;
}

// The first `fraction` of the path's length, kept as the path's own lines and curves: whole
// segments while the length lasts, then the segment that holds the end cut at its parameter there.
QPainterPath trimmed(const QPainterPath& path, double fraction) {
  if (fraction >= 1 || path.elementCount() < 2) return path;
  QPainterPath out;
  if (fraction <= 0) return out;
  // One drawn piece with its start, which the path itself stores only as the end of the piece
  // before. The control points count only for a curve.
  struct Segment {
    QPointF from, c1, c2, to;
    bool curve;
  };
  std::vector<Segment> segments;
  std::vector<double> lengths;
  QPointF at = path.elementAt(0);
  for (int i = 1; i < path.elementCount();) {
    const auto element = path.elementAt(i);
    Segment segment{at, at, at, element, false};
    // A curve takes up three path elements, its two controls and its end, so the index moves on by
    // three.
    if (element.isCurveTo() && i + 2 < path.elementCount()) {
      segment = {at, element, path.elementAt(i + 1), path.elementAt(i + 2), true};
      i += 3;
    } else {
      i += 1;
    }
    QPainterPath single(segment.from);
    if (segment.curve) {
      single.cubicTo(segment.c1, segment.c2, segment.to);
    } else {
      single.lineTo(segment.to);
    }
    segments.push_back(segment);
    lengths.push_back(single.length());
    at = segment.to;
  }
  double total = 0;
  for (const double length : lengths) total += length;
  // The length still to be drawn. With pieces of 10 and 20 and a fraction of 0.5 it starts at 15:
  // the first piece is kept whole, and the remaining 5 cut the second at a quarter of its length.
  double left = total * fraction;
  out.moveTo(path.elementAt(0));
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (lengths[i] < left) {
      if (s.curve) {
        out.cubicTo(s.c1, s.c2, s.to);
      } else {
        out.lineTo(s.to);
      }
      left -= lengths[i];
      continue;
    }
    // A piece without length counts as complete, which avoids dividing by zero.
    const double t = lengths[i] > 0 ? left / lengths[i] : 1;
    if (!s.curve) {
      out.lineTo(s.from + (s.to - s.from) * t);
      break;
    }
    // The curve's parameter at that length, then its first part by de Casteljau.
    QPainterPath single(s.from);
    single.cubicTo(s.c1, s.c2, s.to);
    const double u = single.percentAtLength(left);
    // Repeated interpolation at u gives the controls of the curve's first part, so the cut line
    // follows exactly the shape of the full one. At u = 0.5 each step is a midpoint.
    const QPointF a = s.from + (s.c1 - s.from) * u, b = s.c1 + (s.c2 - s.c1) * u, c = s.c2 + (s.to - s.c2) * u;
    const QPointF ab = a + (b - a) * u, bc = b + (c - b) * u;
    out.cubicTo(a, ab, ab + (bc - ab) * u);
    break;
  }
  return out;
}

QPen linePen(const QColor& colour) {
  QPen pen(colour, TimeSeriesChartView::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  pen.setMiterLimit(10);
  return pen;
}
}  // namespace

TimeSeriesChartView::TimeSeriesChartView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), progress_(this, 0.0) {
  // Without tracking, Qt reports pointer moves only while a button is held, and hovering would
  // select nothing.
  setMouseTracking(true);
  // Focus by click or Tab is what lets the arrow and Escape keys reach the chart.
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  updateAccessibility();
}

TimeSeriesChartView::~TimeSeriesChartView() = default;

void TimeSeriesChartView::setProps(Props props, const Platform::UI::Transaction& tx) {
  // Both comparisons need the old points, so they are made before the props are replaced.
  const bool changed = !(props.points == props_.points);
  std::vector<std::string> oldIds, newIds;
  for (const auto& p : props_.points) oldIds.push_back(p.id);
  for (const auto& p : props.points) newIds.push_back(p.id);
  props_ = std::move(props);
  if (changed) {
    // Read after the replacement, so a binding that came with the new props is the one consulted
    // and written.
    std::optional<TimeSeriesPoint> selected = selection();
    const auto outcome = TimeSeriesSelection::reconcileSelection(selected, props_.points);
    if (outcome == TimeSeriesSelection::Reconciled::cleared) {
      setSelection(std::nullopt);
      // The owner hears of a selection that was cleared, but not of one that was merely refreshed
      // with new data.
      if (props_.onSelectionChanged) props_.onSelectionChanged(std::nullopt);
    } else if (outcome == TimeSeriesSelection::Reconciled::refreshed) {
      setSelection(selected);
    }
  }
  // New values under the same ids repaint at once; only a different list of ids draws the line in
  // again. Before the first show nothing replays, as showing does that itself. A transaction that
  // does not animate is replaced by the standard drawing time.
  if (appeared_ && oldIds != newIds) replayLine(tx.animates() ? tx : Platform::UI::Transaction{Platform::Animation::easeInOut(drawDuration)});
  updateAccessibility();
  update();
}

std::optional<TimeSeriesPoint> TimeSeriesChartView::selection() const {
  // While the owner supplies a binding, the view's own selection is ignored.
  return props_.externalSelection ? props_.externalSelection->get() : localSelection_;
}

// Stores without telling the owner's callback, so each caller decides whether the change is worth
// reporting.
void TimeSeriesChartView::setSelection(const std::optional<TimeSeriesPoint>& next) {
  if (props_.externalSelection) {
    props_.externalSelection->set(next);
  } else {
    localSelection_ = next;
  }
  updateAccessibility();
  update();
}

void TimeSeriesChartView::applySelection(const std::optional<TimeSeriesPoint>& next) {
  std::optional<TimeSeriesPoint> current = selection();
  // When the comparison reports no change, nothing is stored, reported or repainted.
  if (!TimeSeriesSelection::applySelection(current, next)) return;
  setSelection(current);
  if (props_.onSelectionChanged) props_.onSelectionChanged(current);
}

void TimeSeriesChartView::replayLine(const Platform::UI::Transaction& tx) {
  // The jump back to 0 must come first and without animation; otherwise a finished line, already
  // at 1, would have nothing to animate.
  progress_.set(0, Platform::UI::Transaction::none());
  progress_.set(1, tx);
}

void TimeSeriesChartView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  replayLine(Platform::UI::Transaction{Platform::Animation::easeInOut(drawDuration)});
  std::optional<TimeSeriesPoint> selected = selection();
  // The constructor takes its props as they are, so a selection that arrived with them is checked
  // against the points here, on the first show.
  if (TimeSeriesSelection::reconcileSelection(selected, props_.points) != TimeSeriesSelection::Reconciled::unchanged) {
    setSelection(selected);
    if (!selected && props_.onSelectionChanged) props_.onSelectionChanged(std::nullopt);
  }
}

void TimeSeriesChartView::mouseMoveEvent(QMouseEvent* event) {
  const TimeSeriesChartGeometry geometry{static_cast<double>(width()), static_cast<double>(height())};
  // Only the x matters, so a point is selected anywhere along its height. Without points the index
  // is empty and the selection is cleared.
  const auto index = geometry.nearestIndex(event->position().x(), static_cast<int>(props_.points.size()));
  applySelection(index ? std::optional(props_.points[static_cast<std::size_t>(*index)]) : std::nullopt);
}

void TimeSeriesChartView::leaveEvent(QEvent* event) {
  ControlWidget::leaveEvent(event);
  // This also clears a selection made with the keys.
  applySelection(std::nullopt);
}

void TimeSeriesChartView::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(props_.points.size());
  const auto index = TimeSeriesSelection::selectedIndex(props_.points, selection());
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && count > 0) {
    const int step = event->key() == Qt::Key_Left ? -1 : 1;
    // Steps stop at the ends instead of wrapping. With nothing selected, Left starts at the last
    // point and Right at the first.
    const int next = index ? std::clamp(*index + step, 0, count - 1) : (step < 0 ? count - 1 : 0);
    applySelection(props_.points[static_cast<std::size_t>(next)]);
    event->accept();
    return;
  }
  // Escape is taken only when there is something to clear; otherwise it goes to the base class
  // like any other key.
  if (event->key() == Qt::Key_Escape && selection()) {
    applySelection(std::nullopt);
    event->accept();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

void TimeSeriesChartView::updateAccessibility() {
  const auto selected = selection();
  // Without a selection the last point is described, and without points the empty one, so the text
  // callbacks get a point in each case.
  const TimeSeriesPoint& shown = selected         ? *selected
                                 : !props_.points.empty() ? props_.points.back()
                                                          : TimeSeriesPoint::empty();
  if (props_.accessibilityText) setAccessibleName(QString::fromStdString(props_.accessibilityText(shown)));
  if (props_.valueText) setAccessibleDescription(QString::fromStdString(props_.valueText(shown)));
}

void TimeSeriesChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  const TimeSeriesChartGeometry geometry{w, h};
  const auto positions = geometry.chartPoints(props_.points);
  const QColor line = color(props_.lineColor);
  const auto selected = selection();
  // A selection that matches none of the points has no index, and the chart is then painted as if
  // nothing were selected.
  const auto index = TimeSeriesSelection::selectedIndex(props_.points, selected);

  painter.setPen(QPen(color(DC::border().opacity(separatorOpacity)), 1));
  for (const double x : geometry.separatorXs(props_.range, positions)) painter.drawLine(QPointF(x, 0), QPointF(x, h));
  // The rule is painted before the line, so the line and the marker lie on top of it.
  if (index) {
    QColor rule = line;
    rule.setAlphaF(line.alphaF() * ruleOpacity);
    painter.setPen(QPen(rule, 1));
    const double x = positions[static_cast<std::size_t>(*index)].x;
    painter.drawLine(QPointF(x, 0), QPointF(x, h));
  }

  painter.setBrush(Qt::NoBrush);
  const QPainterPath whole = linePath(positions);
  if (index) {
    QColor faint = line;
    faint.setAlphaF(line.alphaF() * faintLineOpacity);
    painter.setPen(linePen(faint));
    // With a selection, the whole line is laid down faintly first and the part up to the selected
    // point is painted over it in full colour.
    painter.drawPath(whole);
    painter.setPen(linePen(line));
    // The end of an iterator range is exclusive, hence the + 1 to include the selected position.
    painter.drawPath(linePath({positions.begin(), positions.begin() + *index + 1}));
  } else {
    painter.setPen(linePen(line));
    painter.drawPath(trimmed(whole, progress_.value()));
  }

  const auto marker = [&](const TimeSeriesChartGeometry::Point& at) {
    QColor shadow = line;
    shadow.setAlphaF(line.alphaF() * markerShadowOpacity);
    painter.setPen(Qt::NoPen);
    // The largest and faintest ring goes first and the smaller ones build up on it: ring 3 reaches
    // 6 beyond the marker at a quarter of the shadow's alpha, ring 1 reaches 2 at half.
    for (int ring = 3; ring >= 1; --ring) {  // a soft shadow, stepped
      QColor step = shadow;
      step.setAlphaF(shadow.alphaF() / (ring + 1));
      painter.setBrush(step);
      const double r = markerOuter / 2 + markerShadowRadius * ring / 6;
      painter.drawEllipse(QPointF(at.x, at.y + markerShadowOffset), r, r);
    }
    // The background disc covers the shadow's middle, and the smaller dot on top leaves a clear
    // band around it.
    painter.setBrush(color(DC::background()));
    painter.drawEllipse(qt(at), markerOuter / 2, markerOuter / 2);
    painter.setBrush(line);
    painter.drawEllipse(qt(at), markerInner / 2, markerInner / 2);
  };
  if (index) {
    const auto& at = positions[static_cast<std::size_t>(*index)];
    marker(at);
    if (props_.detailText) {
      const QString text = QString::fromStdString(props_.detailText(*selected));
      const QFont font = customFont(TextStyle::footnote, FontWeight::medium);
      const double labelW = textWidth(font, text) + 2 * labelPaddingX;
      const double labelH = lineHeight(font) + 2 * ZelCore::SpacingManager::defaultSpacing;
      // Near an edge the label stops following the point, while the marker and rule stay on it.
      const double cx = geometry.labelCentreX(at.x);
      const QRectF box(cx - labelW / 2, TimeSeriesChartGeometry::labelCentreY - labelH / 2, labelW, labelH);
      // Painted after the line and marker, so its filled background keeps the text readable where
      // they cross.
      RoundedBackground{.backgroundColor = DC::background(),
                        .borderColor = DC::border().opacity(labelBorderOpacity),
                        .cornerRadius = ZelCore::Radius::panel,
                        .showBorder = true}
          .paint(painter, box, Theme::appearanceOf(this));
      painter.setFont(font);
      painter.setPen(color(DC::gray()));
      painter.drawText(box, Qt::AlignCenter, text);
    }
  } else if (positions.size() == 1) {
    // One point makes no line to see, so its marker stands in for the chart.
    marker(positions.front());
  }
}

}  // namespace Vorna
