#pragma once

// A grid of keyed cells in N equal flexible columns (each at least `minColumnWidth` wide), with
// row and column spacing. A cell identified by its key keeps its widget, and with it its hover
// and focus, across applies; a key that goes away takes its cell with it. Grids here are small
// (a month, a palette, an icon set), so every cell is built at once.
//
// Each row is as tall as its tallest cell, so a one-column grid is a list whose rows may differ
// (section headers among rows).
//
// The grid is one Tab stop: only the entry cell (setFocusEntry, else the first) takes Tab focus,
// and the arrow keys move the focus between cells (Left/Right one cell, Up/Down one row), unless
// `keyHandler` takes the key first. Cells made without focus (Qt::NoFocus: headers) are passed
// over. Inside a scroll view the focused cell is scrolled into view.
//
//   UI::KeyedGrid grid_{{.columns = 10, .rowSpacing = 8}, this};
//   grid_.apply(keys, [&](std::size_t i) { return std::make_unique<Swatch>(colors[i]); },
//               [&](std::size_t i, QWidget& cell) { static_cast<Swatch&>(cell).set(colors[i]); });

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/UI/Geometry.hpp"

class QKeyEvent;

namespace Platform::UI {

class KeyedGrid final : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int columns = 1;
    double minColumnWidth = 10;
    double rowSpacing = 0;
    double columnSpacing = 8;
    // Cells take the whole width of their column (and their height for that width, when they
    // have one); otherwise each is centred at its own size.
    bool fillColumns = false;
    Insets padding{};  // around all cells
  };

  explicit KeyedGrid(Options options, QWidget* parent = nullptr);
  ~KeyedGrid() override;

  // The cells for `keys` in order; make(i) builds the cell of keys[i] the first time it shows,
  // refresh(i, cell) updates a kept one.
  void apply(const std::vector<std::string>& keys, const std::function<std::unique_ptr<QWidget>(std::size_t)>& make,
             const std::function<void(std::size_t, QWidget&)>& refresh = {});
  void setColumns(int columns);
  int columns() const { return options_.columns; }
  int rows() const;
  std::vector<std::string> keys() const;
  QWidget* cell(const std::string& key) const;
  // How many cells were made so far (a rebuilt cell shows here).
  int cellsMade() const { return made_; }

  // The cell that takes the focus when Tab enters the grid; none: the first.
  void setFocusEntry(std::optional<std::string> key);
  std::optional<std::string> focusEntry() const;
  // Moves the keyboard focus to the cell of `key` (false when there is none).
  bool focusCell(const std::string& key);
  // The key of the cell holding the keyboard focus.
  std::optional<std::string> focusedKey() const;
  // Sees every key pressed in a cell before the arrows are handled; true when it took the key.
  std::function<bool(const std::string& key, QKeyEvent& event)> keyHandler;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Cell {
    std::string key;
    QPointer<QWidget> widget;
    bool inert = false;  // takes no focus
  };
  double columnWidth(double width) const;
  std::vector<double> rowHeights(double colWidth) const;
  void relayout();
  void updateTabStops();
  int indexOf(const QObject* widget) const;

  Options options_;
  std::vector<Cell> cells_;
  std::optional<std::string> entry_;
  int made_ = 0;
};

}  // namespace Platform::UI
