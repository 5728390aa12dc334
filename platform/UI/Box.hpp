#pragma once

// One widget for a tree of stacks, painted leaves and controls. The stacks are layouts; the Box
// paints backgrounds and leaves in tree order, its controls are its children, and an overlay
// layer that takes no input paints what must cover the controls. Items named by `key` can be
// shown and hidden with their transition (they take or free their space at once; painted
// content fades, slides or scales; controls do so as snapshots) and moved by an offset.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UI/Build.hpp"

namespace Platform::UI {

class Box final : public QWidget {
  Q_OBJECT
 public:
  explicit Box(Build::Node root, QWidget* parent = nullptr);
  ~Box() override;

  // A Box owned by `parent`. When `parent` has no layout yet the Box becomes its body: it fills
  // the parent, whose size hints are then the Box's.
  static Box* make(QWidget* parent, Build::Node root);

  struct NodeData;
  class Item;
  // The item named `key` (Build::Node::key), or null.
  Item* item(std::string_view key) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The painted items with accessibility, in tree order (the accessible interface reads these).
  struct Element {
    QRectF frame;
    QString name;
    QAccessible::Role role;
    const Accessible* accessible;  // null for a text read as itself
  };
  std::vector<Element> elements() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  class OverlayLayer;
  friend class Item;
  std::unique_ptr<NodeData> adopt(Build::Node node, StackLayout& parent);
  void paintNode(QPainter& painter, const NodeData& n, bool overlays) const;
  QRectF frameOf(const NodeData& n) const;
  void collect(const NodeData& n, std::vector<Element>& out) const;

  std::unique_ptr<NodeData> root_;
  StackLayout* layout_ = nullptr;
  OverlayLayer* overlay_ = nullptr;
};

class Box::Item {
 public:
  // Shows or hides the item with its transition under `tx` (or jumps without an animation).
  void setShown(bool shown, const Transaction& tx = Transaction::current());
  bool shown() const;
  // How far the item has come in: 1 shown, 0 gone, between while its transition runs.
  double presence() const;
  // Moves the item by `by` outside layout (its siblings stay); glides under `tx`.
  void setOffset(QPointF by, const Transaction& tx = Transaction::current());
  // The frame the item occupies now (padding included), in the Box's coordinates.
  QRectF frame() const;

 explicit Item(NodeData& n) : n_(n) {}  // made by the Box

 private:
  NodeData& n_;
};

}  // namespace Platform::UI
