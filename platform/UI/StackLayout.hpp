#pragma once

// Stacks on Qt's layout machinery: a horizontal or vertical stack with spacing and cross-axis
// alignment, or an overlay stack aligning each child in the same frame. Items carry their own
// padding per edge, fixed / minimum / maximum / ideal sizes and alignment; flexible spacers take
// the surplus. Hidden widgets take no space and no spacing.
//
// Along the main axis items start at their ideal size (sizeHint); a surplus goes in equal shares
// to the items that can grow, each capped at its maximum; a deficit is taken from the items that
// can shrink, lowest priority first. Across, items that fill take the whole extent and the rest
// are aligned.
//
// Under an animating transaction (Transaction::current()), children glide to their new frames.
//
// A stack keeps its sizes until something it depends on changes: its own items and options, a
// leaf or nested stack (both invalidate it), or a child widget, whose updateGeometry(), show and
// hide invalidate the widget's layout as Qt does. An invalidation forgets the sizes of every stack
// of that widget and of the stacks of the widgets around it, up to a widget laid out otherwise: a
// size read at once after a change is current, as if measured afresh (beyond, Qt passes it on).

#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/UI/Animated.hpp"
#include "platform/UI/Geometry.hpp"
#include "platform/UI/Transition.hpp"

namespace Platform::UI {

struct ItemOptions {
  Insets padding{};
  // A fixed frame along an axis; the child is aligned inside it, not stretched.
  std::optional<double> width, height;
  double minWidth = 0, minHeight = 0;
  double maxWidth = -1, maxHeight = -1;  // -1: the child's own (its ideal size unless it expands)
  std::optional<Alignment> alignment;    // across the stack (overlay stacks: both axes)
  std::optional<Alignment> verticalAlignment;  // overlay stacks only
  double priority = 0;                   // shrinks last when higher
  bool fixedSize = false;                // never shrinks below its ideal size
  QPointF offset{};                      // moves the placed item without moving its siblings
};

class StackLayout final : public QLayout {
 public:
  enum class Kind { horizontal, vertical, overlay };
  struct Options {
    double spacing = 8;
    Alignment alignment = Alignment::center;
  };

  StackLayout(Kind kind, Options options, QWidget* parent = nullptr);
  ~StackLayout() override;

  void add(QWidget* widget, ItemOptions options = {});
  void add(QLayout* layout, ItemOptions options = {});
  // A flexible space; its minimum defaults to the stack's spacing.
  void addSpacer(std::optional<double> minLength = std::nullopt);

  // QLayout
  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  QSize maximumSize() const override;
  Qt::Orientations expandingDirections() const override;
  void setGeometry(const QRect& rect) override;
  void invalidate() override;
  // Empty when every item is hidden (a control coming in counts as shown).
  bool isEmpty() const override;

  // The frames computed for `rect` (in the same order as the items), without applying them.
  std::vector<QRectF> frames(const QRectF& rect) const;

  // The frame an item was last given, padding and offset included, as presented now (it glides
  // with the frames); none for an item of another layout or one never placed.
  std::optional<QRectF> presentedFrame(const QLayoutItem* item) const;
  // The item's options; changing them re-lays the stack out (under the current transaction).
  std::optional<ItemOptions> options(const QLayoutItem* item) const;
  void setOptions(const QLayoutItem* item, const ItemOptions& options);
  // Takes an item out of the layout (it keeps no space and no spacing) or puts it back, without
  // removing it.
  void setItemHidden(const QLayoutItem* item, bool hidden);

  // Shows or hides a live control of this stack with a transition: the control takes or frees
  // its space at once, its siblings move under `tx`, and a snapshot of it fades, slides or scales
  // in a ghost layer while no input reaches it. `done` runs when the transition has ended.
  void setShown(QWidget* widget, bool shown, const Transaction& tx, const Transition& transition = Transition::opacity(),
                std::function<void()> done = {});

 private:
  struct Entry;
  struct Sizes {
    std::optional<QSize> hint, minimum, maximum;
  };
  // Forgets the sizes of this widget's stacks and of those of the widgets it sits in.
  void forgetSizes();
  void forgetTree();
  QSize measureHint() const;
  QSize measureMinimum() const;
  QSize measureMaximum() const;
  static QSizeF hint(const Entry& e);
  QSizeF ideal(const Entry& e) const;
  QSizeF minimum(const Entry& e) const;
  QSizeF maximum(const Entry& e) const;
  void place(Entry& e, const QRectF& frame);
  Entry* find(const QLayoutItem* item) const;

  Kind kind_;
  Options options_;
  std::vector<std::unique_ptr<Entry>> entries_;
  mutable Sizes sizes_;
};

}  // namespace Platform::UI
