#pragma once

// Rows identified by id keep their widget, and with it hover, focus, an open panel and the row's
// store, across re-renders. Kept rows glide to their new frames under the transaction; new ids
// come in with the insertion transition, gone ids leave with the removal transition (painted
// from a snapshot, so no input reaches them), and an id that returns while leaving is revived.
//
//   UI::KeyedList<TaskDo, TaskRow> rows_{{.spacing = 4}, this};
//   rows_.makeRow = [](const TaskDo& t) { return new TaskRow(t); };
//   rows_.apply(tasks, tx, [](TaskRow& row, const TaskDo& t) { row.set(t); });
//
// Lazy lists (inside a scroll view) build a row only when it comes within one viewport of what
// is on screen; an unbuilt row takes its estimated extent until it is measured. A built row is
// kept while its id is listed, so its widget and store survive scrolling out and back (a delayed
// completion on a row is not lost). Kept rows that are built get refresh; an unbuilt one is made
// from the item current when it is built.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/UI/Animated.hpp"
#include "platform/UI/Geometry.hpp"
#include "platform/UI/Transition.hpp"

namespace Platform::UI {

class ListBase : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    Axis axis = Axis::vertical;
    double spacing = 0;
    Alignment alignment = Alignment::fill;  // across the list
    Insets rowPadding{};
    Transition insertion = Transition::opacity();
    Transition removal = Transition::opacity();
    bool lazy = false;
    double estimatedExtent = 32;  // along the axis, for a lazy row not yet built
  };

  explicit ListBase(Options options, QWidget* parent = nullptr);
  ~ListBase() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The ids listed now, in order (rows leaving are not listed).
  std::vector<std::string> ids() const;
  QWidget* rowWidget(const std::string& id) const;
  // Rows being removed whose transition has not ended.
  int leavingCount() const;
  // How many rows were made so far (a rebuilt row shows here).
  int rowsMade() const { return made_; }
  // Listed rows whose widget exists.
  int rowsBuilt() const;

 protected:
  struct Entry;
  // One pass of the diff: `ids` in order; make(i) builds the row for ids[i]; refresh(i, row)
  // updates a kept one.
  // A lazy list keeps `make` to build rows later (by the index given in this pass).
  void applyIds(const std::vector<std::string>& ids, const Transaction& tx, const std::function<QWidget*(std::size_t)>& make,
                const std::function<void(std::size_t, QWidget&)>& refresh);
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool lazy() const { return options_.lazy; }

 private:
  void relayout(const Transaction& tx);
  QWidget* build(Entry& e);
  void adoptRow(QWidget& row);
  void enableRowUpdates();
  // Builds the unbuilt rows near what is on screen; true when it built any.
  bool materialize();
  std::optional<QRectF> buildWindow() const;
  void watchScrollArea();
  // True when `ids` are the listed rows in their order, each built or to be built lazily.
  bool listsAsShown(const std::vector<std::string>& ids) const;
  // Lays out again, then tells the widgets around when the list's size changed.
  void relayoutAndTell(const Transaction& tx);
  std::vector<QRectF> computeFrames(const QSizeF& size, const std::vector<QSize>& hints) const;
  QSize sumOf(const std::vector<QSize>& hints) const;
  std::vector<QSize> measureRows() const;  // each row's size along the list, as rowHint reads it
  void startLeaving(std::unique_ptr<Entry> entry, const Transaction& tx);

  Options options_;
  std::vector<std::unique_ptr<Entry>> entries_;  // listed rows, in order
  std::vector<std::unique_ptr<Entry>> leaving_;  // rows fading out, painted from snapshots
  int made_ = 0;
  std::function<QWidget*(std::size_t)> lazyMake_;
  QPointer<QWidget> watchedViewport_;
  std::optional<QSize> hint_;  // the rows' sizes summed at the last relayout
};

namespace detail {
template <class Id>
std::string listKey(const Id& id) {
  if constexpr (std::is_convertible_v<const Id&, std::string>) {
    return std::string(id);
  } else if constexpr (requires { id.uuidString(); }) {
    return id.uuidString();
  } else {
    return std::to_string(id);
  }
}
}  // namespace detail

template <class Item, class Row>
class KeyedList final : public ListBase {
 public:
  explicit KeyedList(Options options = {}, QWidget* parent = nullptr) : ListBase(options, parent) {}

  // Builds the row the first time an id is shown.
  std::function<Row*(const Item&)> makeRow;

  void apply(std::span<const Item> items, const Transaction& tx,
             const std::function<void(Row&, const Item&)>& refresh = {}) {
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const auto& item : items) {
      ids.push_back(detail::listKey(item.id));
    }
    if (lazy()) {
      // Rows are built later, from the items of the latest pass.
      items_.assign(items.begin(), items.end());
      applyIds(
          ids, tx, [this](std::size_t i) -> QWidget* { return makeRow(items_[i]); },
          [&](std::size_t i, QWidget& row) {
            if (refresh) refresh(static_cast<Row&>(row), items_[i]);
          });
      return;
    }
    applyIds(
        ids, tx, [&](std::size_t i) -> QWidget* { return makeRow(items[i]); },
        [&](std::size_t i, QWidget& row) {
          if (refresh) refresh(static_cast<Row&>(row), items[i]);
        });
  }
  Row* row(const std::string& id) const { return static_cast<Row*>(rowWidget(id)); }

 private:
  std::vector<Item> items_;  // lazy lists only
};

}  // namespace Platform::UI
