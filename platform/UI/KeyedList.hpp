#pragma once

// Rows identified by id keep their widget, and with it hover, focus, an open panel and the row's
// store, across re-renders. Kept rows glide to their new frames under the transaction; new ids
// come in with the insertion transition, gone ids leave with the removal transition (painted
// from a snapshot, so no input reaches them), and an id that returns while leaving is revived.
//
//   UI::KeyedList<TaskDo, TaskRow> rows_{{.spacing = 4}, this};
//   rows_.makeRow = [](const TaskDo& t) { return new TaskRow(t); };
//   rows_.apply(tasks, tx, [](TaskRow& row, const TaskDo& t) { row.set(t); });

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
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

 protected:
  struct Entry;
  // One pass of the diff: `ids` in order; make(i) builds the row for ids[i]; refresh(i, row)
  // updates a kept one.
  void applyIds(const std::vector<std::string>& ids, const Transaction& tx, const std::function<QWidget*(std::size_t)>& make,
                const std::function<void(std::size_t, QWidget&)>& refresh);
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void relayout(const Transaction& tx);
  std::vector<QRectF> computeFrames(const QSizeF& size) const;
  void startLeaving(std::unique_ptr<Entry> entry, const Transaction& tx);

  Options options_;
  std::vector<std::unique_ptr<Entry>> entries_;  // listed rows, in order
  std::vector<std::unique_ptr<Entry>> leaving_;  // rows fading out, painted from snapshots
  int made_ = 0;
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
    applyIds(
        ids, tx, [&](std::size_t i) -> QWidget* { return makeRow(items[i]); },
        [&](std::size_t i, QWidget& row) {
          if (refresh) refresh(static_cast<Row&>(row), items[i]);
        });
  }
  Row* row(const std::string& id) const { return static_cast<Row*>(rowWidget(id)); }
};

}  // namespace Platform::UI
