/*
 * Turns a tree of build nodes into a widget that lays out, paints and describes its content.
 * Construction moves the nodes into a tree of NodeData and, alongside it, nested stack layouts
 * that place the items. Painting walks the node tree twice: the Box draws backgrounds and leaves
 * beneath the child controls, and a covering child widget draws overlays above them. Item handles
 * change visibility and offset on a node, then activate the layout and request a repaint. The
 * accessibility walk reads the same tree, so hidden nodes drop out of it as well.
 */
#include "platform/UI/Box.hpp"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

#include "platform/UI/Accessibility.hpp"

namespace Platform::UI {

// One node of the built tree. Its raw pointers refer to objects held by the layouts or the Box;
// only the presence, the handle and the children are owned here.
struct Box::NodeData {
  Build::Node::Kind kind = Build::Node::Kind::leaf;
  StackLayout* parent = nullptr;  // the stack that places this item
  QLayoutItem* item = nullptr;    // its item there (none for a spacer)
  StackLayout* layout = nullptr;  // a stack's own
  Leaf* leaf = nullptr;
  QPointer<QWidget> control;
  std::vector<Painter> backgrounds;
  std::vector<Painter> overlays;
  std::optional<Accessible> accessible;
  std::string key;
  // The state being headed for. It flips at once, while presence travels between 0 and 1, so a
  // node with shown false may still be painted.
  bool shown = true;
  bool overlaid = false;  // this item or one inside it has overlays
  Transition transition;
  std::unique_ptr<Animated<double>> presence;  // made on the first show or hide
  std::unique_ptr<Item> handle;
  std::vector<std::unique_ptr<NodeData>> children;
  Box* box = nullptr;

  // Visits this node first and then its descendants, regardless of whether they are shown.
  template <class F>
  void forEachControl(F&& f) {
    if (control) f(*this);
    for (auto& c : children) c->forEachControl(f);
  }
  // Marks the items that have overlays or hold some; true when this one does.
  bool markOverlaid() {
    overlaid = !overlays.empty();
    // The recursive call stands on the left of the || so that it runs for each child; the other
    // way round, the first hit would leave later children unmarked.
    for (const auto& c : children) overlaid = c->markOverlaid() || overlaid;
    return overlaid;
  }
};

// Paints the overlays over the controls; takes no input.
class Box::OverlayLayer final : public QWidget {
 public:
  explicit OverlayLayer(Box& box) : QWidget(&box), box_(box) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    box_.paintNode(painter, *box_.root_, true);
  }

 private:
  Box& box_;
};

Box::Box(Build::Node root, QWidget* parent) : QWidget(parent) {
  Accessibility::install();
  layout_ = new StackLayout(StackLayout::Kind::overlay, {.spacing = 0, .alignment = Alignment::fill}, this);  // owned by the Box
  // A root without its own alignment fills the Box in that direction.
  if (!root.options_.alignment) root.options_.alignment = Alignment::fill;
  if (!root.options_.verticalAlignment) root.options_.verticalAlignment = Alignment::fill;
  root_ = adopt(std::move(root), *layout_);
  // Decided once, from the finished tree; without overlays no layer is made.
  if (root_->markOverlaid()) {
    overlay_ = new OverlayLayer(*this);  // owned by the Box
    overlay_->raise();
  }
  // The Box expands in a direction when its content does, so an outer layout can give it the spare
  // room.
  const auto expanding = layout_->expandingDirections();
  setSizePolicy(expanding & Qt::Horizontal ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                expanding & Qt::Vertical ? QSizePolicy::Expanding : QSizePolicy::Preferred);
}

// Defined here because destroying the node tree needs the complete NodeData. The tree goes before
// the child widgets, which the QWidget base deletes afterwards.
Box::~Box() = default;

Box* Box::make(QWidget* parent, Build::Node root) {
  auto box = std::make_unique<Box>(std::move(root), parent);
  // A parent without a layout gets one that the Box fills. If it already has one, placing the Box
  // is left to the caller; with no parent, the caller also owns the result.
  if (parent != nullptr && parent->layout() == nullptr) {
    auto* body = new StackLayout(StackLayout::Kind::overlay, {.spacing = 0, .alignment = Alignment::fill}, parent);  // owned by `parent`
    body->add(box.get(), {.alignment = Alignment::fill, .verticalAlignment = Alignment::fill});
  }
  return box.release();  // owned by `parent`
}

std::unique_ptr<Box::NodeData> Box::adopt(Build::Node node, StackLayout& parent) {
  auto n = std::make_unique<NodeData>();
  n->kind = node.kind_;
  n->parent = &parent;
  n->box = this;
  n->backgrounds = std::move(node.backgrounds_);
  n->overlays = std::move(node.overlays_);
  n->accessible = std::move(node.accessible_);
  n->key = std::move(node.key_);
  n->transition = node.transition_;
  switch (node.kind_) {
    case Build::Node::Kind::stack: {
      auto layout = std::make_unique<StackLayout>(node.stackKind_, node.stackOptions_);
      n->layout = layout.get();
      // Attached to its parent before the children are adopted, so they are added to a stack that
      // is already in place.
      parent.add(layout.release(), node.options_);  // owned by the parent stack
      n->item = n->layout;
      for (auto& child : node.children_) n->children.push_back(adopt(std::move(child), *n->layout));
      break;
    }
    case Build::Node::Kind::leaf: {
      n->leaf = node.leaf_.release();  // owned by the parent stack
      n->leaf->attach(*this, parent);
      parent.addItem(n->leaf);
      parent.setOptions(n->leaf, node.options_);
      n->item = n->leaf;
      break;
    }
    case Build::Node::Kind::spacer:
      parent.addSpacer(node.spacerMin_);
      break;
    case Build::Node::Kind::control: {
      QWidget* w = node.control_.release();
      w->setParent(this);  // owned by the Box
      parent.add(w, node.options_);
      n->control = w;
      // The control was just appended, so the last item of the stack is the one that wraps it.
      n->item = parent.itemAt(parent.count() - 1);
      if (n->accessible) Accessibility::set(*w, *n->accessible);
      break;
    }
  }
  // Starts hidden without a transition. Controls nested deeper are child widgets placed by their
  // own stacks, so each is hidden there, besides the item in this stack. A spacer has no item and
  // ignores the flag.
  if (node.hidden_ && n->item != nullptr) {
    n->shown = false;
    n->forEachControl([](NodeData& c) { c.parent->setShown(c.control, false, Transaction::none()); });
    parent.setItemHidden(n->item, true);
  }
  // Only keyed nodes get a handle. It refers to the node, which lives on the heap and so keeps its
  // address when the owning pointer moves.
  if (!n->key.empty()) n->handle = std::make_unique<Item>(*n);
  return n;
}

Box::Item* Box::item(std::string_view key) const {
  std::vector<const NodeData*> pending{root_.get()};
  while (!pending.empty()) {
    const NodeData* n = pending.back();
    pending.pop_back();
    // Requiring a handle keeps an empty key from matching unkeyed nodes. With duplicate keys in
    // sibling branches the later branch wins, since the last child pushed is taken first.
    if (n->key == key && n->handle) return n->handle.get();
    for (const auto& c : n->children) pending.push_back(c.get());
  }
  return nullptr;
}

QSize Box::sizeHint() const { return layout_->sizeHint(); }
QSize Box::minimumSizeHint() const { return layout_->minimumSize(); }

QRectF Box::frameOf(const NodeData& n) const {
  if (n.item == nullptr) return {};
  // A presented frame takes precedence over the frame the layout assigned, so what is drawn around
  // an item follows it during a move.
  if (auto f = n.parent->presentedFrame(n.item)) return *f;
  if (n.leaf != nullptr) return n.leaf->frame();
  return QRectF(n.item->geometry());
}

void Box::paintNode(QPainter& painter, const NodeData& n, bool overlays) const {
  // Skips whole branches without overlays in the overlay pass.
  if (overlays && !n.overlaid) return;
  const double presence = n.presence ? n.presence->value() : (n.shown ? 1.0 : 0.0);
  // A node on its way out is drawn until its presence reaches 0. Returning here also leaves out
  // its children, whatever their own flags say.
  if (!n.shown && presence <= 0) return;
  const QRectF frame = frameOf(n);
  // Only a transition changes the painter for the whole item; each painter runs in a state of its
  // own, so the painter is saved only around what changes it.
  const bool moving = presence < 1;
  if (moving) {
    painter.save();
    Transition::apply(painter, frame, n.shown ? n.transition.insertion : n.transition.removal, presence);
  }
  if (!overlays) {
    for (const auto& bg : n.backgrounds) {
      painter.save();
      bg(painter, frame);
      painter.restore();
    }
    if (n.leaf != nullptr) {
      painter.save();
      n.leaf->paint(painter, n.leaf->frame());
      painter.restore();
    }
  }
  // Children come after the backgrounds and leaf of this node but before its overlays, so an outer
  // background lies beneath and an outer overlay on top.
  for (const auto& c : n.children) paintNode(painter, *c, overlays);
  if (overlays) {
    for (const auto& ov : n.overlays) {
      painter.save();
      ov(painter, frame);
      painter.restore();
    }
  }
  if (moving) painter.restore();
}

void Box::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The overlay layer is a child covering the Box: whatever region of the Box is repainted, it is
  // repainted in the same pass. Asking it for a paint of its own here would paint every Box twice.
  paintNode(painter, *root_, false);
}

bool Box::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      // The layer is not part of the layout, so its geometry has to follow the Box by hand.
      if (overlay_ != nullptr) overlay_->setGeometry(rect());
      break;
    case QEvent::ChildAdded:
      // New child widgets are stacked on top, which would cover the overlays.
      if (overlay_ != nullptr && static_cast<QChildEvent*>(event)->child() != overlay_) overlay_->raise();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void Box::collect(const NodeData& n, std::vector<Element>& out) const {
  if (!n.shown) return;
  if (n.control) return;  // a control is its own element
  if (n.accessible) {
    if (n.accessible->hidden) return;
    // Such a node becomes a single element and its children are not listed separately. Without a
    // label, texts "Inbox" and "3 new" are read as "Inbox, 3 new".
    if (n.accessible->combinesChildren || n.leaf != nullptr) {
      QString name = n.accessible->label.value_or(QString());
      if (!n.accessible->label) {
        // A combined element without a label reads its texts.
        std::vector<Element> inner;
        for (const auto& c : n.children) collect(*c, inner);
        if (n.leaf != nullptr) name = n.leaf->accessibleText();
        for (const auto& e : inner) name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + e.name;
      }
      const QAccessible::Role fallback = n.leaf != nullptr ? n.leaf->accessibleRole() : QAccessible::Grouping;
      out.push_back({frameOf(n), name, Accessibility::roleOf(*n.accessible, fallback), &*n.accessible});
      return;
    }
    // A plain container is listed before its children, which follow in the same flat list.
    out.push_back({frameOf(n), n.accessible->label.value_or(QString()),
                   Accessibility::roleOf(*n.accessible, QAccessible::Grouping), &*n.accessible});
  } else if (n.leaf != nullptr && !n.leaf->accessibleText().isEmpty()) {
    out.push_back({n.leaf->frame(), n.leaf->accessibleText(), n.leaf->accessibleRole(), nullptr});
  }
  for (const auto& c : n.children) collect(*c, out);
}

std::vector<Box::Element> Box::elements() const {
  std::vector<Element> out;
  collect(*root_, out);
  return out;
}

void Box::Item::setShown(bool shown, const Transaction& tx) {
  NodeData& n = n_;
  if (n.shown == shown || n.item == nullptr) return;
  Box& box = *n.box;
  // Timing set on the transition itself takes precedence over that of the caller, for the
  // controls, the layout and the presence alike.
  const Transaction run = n.transition.own ? tx.overriding(*n.transition.own) : tx;
  // Starts at the opposite end from the target, so the first change has a distance to travel.
  // Later changes reuse it and continue from its current value.
  if (!n.presence) n.presence = std::make_unique<Animated<double>>(&box, shown ? 0.0 : 1.0);
  n.shown = shown;
  // Space is given back before the controls are shown, and taken away only after they are told to
  // hide.
  if (shown) n.parent->setItemHidden(n.item, false);
  n.forEachControl([&](NodeData& c) {
    // This node's flag has already changed, so when hiding, the test below would skip its own
    // control. A nested control whose own flag is off is left alone, so showing a group does not
    // reveal it.
    if (&c == &n) {
      c.parent->setShown(c.control, shown, run, n.transition);
    } else if (c.shown) {
      c.parent->setShown(c.control, shown, run, n.transition);
    }
  });
  if (!shown) n.parent->setItemHidden(n.item, true);
  if (box.isVisible()) {
    // Activated now, while the scope is in force; a layout pass left to the event loop would run
    // after the scope has ended.
    TransactionScope scope(run);
    box.layout_->activate();
  }
  n.presence->set(shown ? 1.0 : 0.0, run);
  box.update();
}

bool Box::Item::shown() const { return n_.shown; }

double Box::Item::presence() const { return n_.presence ? n_.presence->value() : (n_.shown ? 1.0 : 0.0); }

void Box::Item::setOffset(QPointF by, const Transaction& tx) {
  NodeData& n = n_;
  if (n.item == nullptr) return;
  auto options = n.parent->options(n.item);
  // The unchanged case returns early and spares a layout pass.
  if (!options || options->offset == by) return;
  options->offset = by;
  // The full set of options is written back, so the alignment and the rest stay as they were.
  n.parent->setOptions(n.item, *options);
  if (n.box->isVisible()) {
    TransactionScope scope(tx);
    n.box->layout_->activate();
  }
  n.box->update();
}

QRectF Box::Item::frame() const { return n_.box->frameOf(n_); }

}  // namespace Platform::UI
