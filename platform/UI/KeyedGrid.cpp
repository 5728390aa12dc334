/*
 * Keeps a grid of child widgets matched to a list of keys, filled row by row, with one Tab stop
 * and arrow-key movement. apply reuses the widgets whose keys stay, makes the new ones and drops
 * the rest, then renews the Tab stops and places the cells. Placement and size hints share
 * columnWidth and rowHeights, so the height asked for and the height used follow the same sums. A
 * cell's index in cells_ gives its row by division by the column count and its column by the
 * remainder. Key presses reach the grid through an event filter on the cells.
 */
#include "platform/UI/KeyedGrid.hpp"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/UI/ScrollView.hpp"
#include "platform/UI/Transaction.hpp"

namespace Platform::UI {

KeyedGrid::KeyedGrid(Options options, QWidget* parent) : QWidget(parent), options_(options) {
  // At least one column, because the count is a divisor in rows, columnWidth and relayout.
  options_.columns = std::max(1, options_.columns);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

KeyedGrid::~KeyedGrid() = default;

void KeyedGrid::apply(const std::vector<std::string>& keys,
                      const std::function<std::unique_ptr<QWidget>(std::size_t)>& make,
                      const std::function<void(std::size_t, QWidget&)>& refresh) {
  std::unordered_map<std::string, Cell> kept;
  for (auto& c : cells_) kept.emplace(c.key, c);
  std::vector<Cell> next;
  next.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto found = kept.find(keys[i]);
    if (found != kept.end() && found->second.widget) {
      if (refresh) refresh(i, *found->second.widget);
      next.push_back(found->second);
      // Taking a reused cell out of kept leaves there the widgets whose keys have gone.
      kept.erase(found);
      continue;
    }
    std::unique_ptr<QWidget> made = make(i);
    ++made_;
    // The policy the widget was made with decides whether the cell takes part in focus; a reused
    // cell keeps that answer.
    const bool inert = made->focusPolicy() == Qt::NoFocus;
    made->setParent(this);
    made->installEventFilter(this);
    QWidget* raw = made.release();  // owned by the grid from here
    raw->show();
    next.push_back({keys[i], raw, inert});
  }
  // Asked while cells_ still holds the old cells, since hiding the focused one moves the focus
  // away.
  const bool focusWasInside = focusedKey().has_value();
  for (auto& [key, c] : kept) {
    if (c.widget) {
      c.widget->hide();
      // Deletion waits for the event loop, so a cell whose own handler led to this call is not
      // destroyed while it runs.
      c.widget->deleteLater();
    }
  }
  cells_ = std::move(next);
  updateTabStops();
  if (focusWasInside && !focusedKey() && !cells_.empty()) {
    // The focused cell went away: the focus stays in the grid, on its entry.
    focusCell(entry_ && cell(*entry_) ? *entry_ : cells_.front().key);
  }
  updateGeometry();
  // Placed here as well, because no resizeEvent comes when the grid's size stays the same.
  relayout();
}

void KeyedGrid::setColumns(int columns) {
  columns = std::max(1, columns);
  if (columns == options_.columns) return;
  options_.columns = columns;
  updateGeometry();
  relayout();
}

int KeyedGrid::rows() const {
  const int n = static_cast<int>(cells_.size());
  // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, and no cells give 0.
  return (n + options_.columns - 1) / options_.columns;
}

std::vector<std::string> KeyedGrid::keys() const {
  std::vector<std::string> out;
  out.reserve(cells_.size());
  for (const auto& c : cells_) out.push_back(c.key);
  return out;
}

QWidget* KeyedGrid::cell(const std::string& key) const {
  for (const auto& c : cells_) {
    if (c.key == key) return c.widget;
  }
  return nullptr;
}

void KeyedGrid::setFocusEntry(std::optional<std::string> key) {
  // The key may name a cell that is not there yet; focusEntry falls back to the first focusable
  // cell until apply brings it.
  entry_ = std::move(key);
  updateTabStops();
}

std::optional<std::string> KeyedGrid::focusEntry() const {
  for (const auto& c : cells_) {
    if (entry_ && c.key == *entry_ && !c.inert) return entry_;
  }
  for (const auto& c : cells_) {
    if (!c.inert) return c.key;
  }
  return std::nullopt;
}

bool KeyedGrid::focusCell(const std::string& key) {
  QWidget* w = cell(key);
  if (w == nullptr || w->focusPolicy() == Qt::NoFocus) return false;
  w->setFocus(Qt::OtherFocusReason);
  for (QWidget* p = parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (auto* scroll = qobject_cast<ScrollView*>(p)) {
      scroll->scrollTo(*w, std::nullopt, Transaction::none());
      break;
    }
  }
  return true;
}

std::optional<std::string> KeyedGrid::focusedKey() const {
  for (const auto& c : cells_) {
    if (c.widget && c.widget->hasFocus()) return c.key;
  }
  return std::nullopt;
}

// One Tab stop: the entry cell takes Tab, the others only clicks and the arrows.
void KeyedGrid::updateTabStops() {
  const auto entry = focusEntry();
  for (const auto& c : cells_) {
    // Inert cells keep NoFocus, which focusCell tests to refuse them.
    if (!c.widget || c.inert) continue;
    c.widget->setFocusPolicy(entry && c.key == *entry ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// Shares out the width left after padding and gaps: 340 wide with 10 of padding on each side and 3
// columns 10 apart gives (340 - 20 - 20) / 3 = 100. Below minColumnWidth the minimum wins, and the
// columns then run past the given width.
double KeyedGrid::columnWidth(double width) const {
  const double spacing = options_.columnSpacing * (options_.columns - 1);
  return std::max(options_.minColumnWidth, (width - options_.padding.horizontal() - spacing) / options_.columns);
}

std::vector<double> KeyedGrid::rowHeights(double colWidth) const {
  std::vector<double> heights(static_cast<std::size_t>(rows()), 0.0);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const QWidget* w = cells_[i].widget;
    if (w == nullptr) continue;
    const bool byWidth = options_.fillColumns && w->hasHeightForWidth();
    // Rounded down, so the height is not measured for a width greater than the column has.
    const double h = byWidth ? double(w->heightForWidth(static_cast<int>(std::floor(colWidth))))
                             : double(w->sizeHint().height());
    auto& row = heights[i / static_cast<std::size_t>(options_.columns)];
    row = std::max(row, h);
  }
  return heights;
}

QSize KeyedGrid::sizeHint() const {
  double cellWidth = options_.minColumnWidth;
  for (const auto& c : cells_) {
    if (c.widget) cellWidth = std::max(cellWidth, double(c.widget->sizeHint().width()));
  }
  const double width = cellWidth * options_.columns + options_.columnSpacing * (options_.columns - 1) +
                       options_.padding.horizontal();
  return {static_cast<int>(std::ceil(width)), heightForWidth(static_cast<int>(std::ceil(width)))};
}

QSize KeyedGrid::minimumSizeHint() const {
  const double width = options_.minColumnWidth * options_.columns + options_.columnSpacing * (options_.columns - 1) +
                       options_.padding.horizontal();
  return {static_cast<int>(std::ceil(width)), heightForWidth(static_cast<int>(std::ceil(width)))};
}

int KeyedGrid::heightForWidth(int width) const {
  const auto heights = rowHeights(columnWidth(width));
  // Without rows, size() - 1 below would wrap round to a huge unsigned number.
  if (heights.empty()) return static_cast<int>(std::ceil(options_.padding.vertical()));
  double h = options_.rowSpacing * static_cast<double>(heights.size() - 1) + options_.padding.vertical();
  for (const double r : heights) h += r;
  return static_cast<int>(std::ceil(h));
}

void KeyedGrid::resizeEvent(QResizeEvent*) { relayout(); }

void KeyedGrid::relayout() {
  const double colWidth = columnWidth(width());
  const auto heights = rowHeights(colWidth);
  std::vector<double> tops(heights.size(), options_.padding.top);
  // Each top builds on the row above: padding 10, heights 40 and 60, and spacing 5 give tops 10
  // and 55.
  for (std::size_t r = 1; r < heights.size(); ++r) tops[r] = tops[r - 1] + heights[r - 1] + options_.rowSpacing;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    QWidget* w = cells_[i].widget;
    if (w == nullptr) continue;
    const std::size_t row = i / static_cast<std::size_t>(options_.columns);
    const int col = static_cast<int>(i % static_cast<std::size_t>(options_.columns));
    const double x = options_.padding.left + col * (colWidth + options_.columnSpacing);
    const double rowH = heights[row];
    const QRectF slot(x, tops[row], colWidth, rowH);
    QSizeF size = options_.fillColumns ? QSizeF(colWidth, rowH) : QSizeF(w->sizeHint());
    // A size hint larger than the slot is cut to it, so the cell does not spread over its
    // neighbours.
    size = size.boundedTo(slot.size());
    const QRectF frame(slot.center().x() - size.width() / 2, slot.center().y() - size.height() / 2, size.width(),
                       size.height());
    // Right-to-left layouts mirror the columns.
    const QRectF placed = layoutDirection() == Qt::RightToLeft
                              ? QRectF(width() - frame.right(), frame.top(), frame.width(), frame.height())
                              : frame;
    // Mirrored in a grid 300 wide, a frame from 10 to 90 lands at 210 to 290.
    w->setGeometry(placed.toRect());
  }
}

int KeyedGrid::indexOf(const QObject* widget) const {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].widget == widget) return static_cast<int>(i);
  }
  return -1;
}

bool KeyedGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int index = indexOf(watched);
  if (index < 0) return QWidget::eventFilter(watched, event);
  auto& key = static_cast<QKeyEvent&>(*event);
  // The handler comes first and can claim any key, arrows included, by returning true.
  if (keyHandler && keyHandler(cells_[static_cast<std::size_t>(index)].key, key)) return true;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  int step = 0;
  switch (key.key()) {
    case Qt::Key_Left: step = rtl ? 1 : -1; break;
    case Qt::Key_Right: step = rtl ? -1 : 1; break;
    // A row up or down is a step of the column count: in 3 columns, down from index 1 goes to 4.
    // Left and right step by 1 and so run on into the neighbouring row.
    case Qt::Key_Up: step = -options_.columns; break;
    case Qt::Key_Down: step = options_.columns; break;
    default: return QWidget::eventFilter(watched, event);
  }
  // Cells without focus (headers) are passed over in the arrow's direction.
  for (int target = index + step; target >= 0 && target < static_cast<int>(cells_.size()); target += step) {
    if (cells_[static_cast<std::size_t>(target)].inert) continue;
    focusCell(cells_[static_cast<std::size_t>(target)].key);
    break;
  }
  return true;  // an arrow at the edge stays in the grid
}

}  // namespace Platform::UI
