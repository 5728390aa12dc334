/*
 * Builds nodes by value and leaves their use to the Box they are given to. The modifiers write
 * into the node they are called on and return that same object as an rvalue, so a chain constructs
 * no further nodes until its result is stored or joins a parent's children. The make functions set
 * the kind and the fields that kind uses, and the free functions wrap a concrete leaf or widget
 * and call them.
 */
#include "platform/UI/Build.hpp"

namespace Platform::UI::Build {

Node::~Node() = default;

Node&& Node::padding(Insets insets) && {
  // Adds to the insets already set: 4 and then 6 on one edge gives 10.
  options_.padding = options_.padding + insets;
  return std::move(*this);
}
Node&& Node::frame(std::optional<double> width, std::optional<double> height) && {
  // An absent axis keeps its earlier value, so frame(20) followed by frame(nullopt, 10) ends as 20
  // by 10.
  if (width) options_.width = width;
  if (height) options_.height = height;
  return std::move(*this);
}
Node&& Node::minSize(double width, double height) && {
  // Both axes are overwritten: minSize(50) after minSize(0, 30) puts the height back to 0 through
  // the default argument.
  options_.minWidth = width;
  options_.minHeight = height;
  return std::move(*this);
}
Node&& Node::maxSize(double width, double height) && {
  options_.maxWidth = width;
  options_.maxHeight = height;
  return std::move(*this);
}
Node&& Node::fixedSize() && {
  options_.fixedSize = true;
  return std::move(*this);
}
Node&& Node::priority(double p) && {
  options_.priority = p;
  return std::move(*this);
}
Node&& Node::align(Alignment across) && {
  options_.alignment = across;
  return std::move(*this);
}
Node&& Node::alignVertically(Alignment a) && {
  options_.verticalAlignment = a;
  return std::move(*this);
}
Node&& Node::offset(QPointF by) && {
  options_.offset = by;
  return std::move(*this);
}
Node&& Node::background(Painter painter) && {
  // Painters collect in call order; a second background does not replace the first.
  backgrounds_.push_back(std::move(painter));
  return std::move(*this);
}
Node&& Node::overlay(Painter painter) && {
  overlays_.push_back(std::move(painter));
  return std::move(*this);
}
Node&& Node::accessibility(Accessible a) && {
  accessible_ = std::move(a);
  return std::move(*this);
}
Node&& Node::key(std::string name) && {
  key_ = std::move(name);
  return std::move(*this);
}
Node&& Node::hidden(bool hide) && {
  hidden_ = hide;
  return std::move(*this);
}
Node&& Node::transition(Transition t) && {
  transition_ = t;
  return std::move(*this);
}

Node Node::makeStack(StackLayout::Kind kind, StackLayout::Options options, std::vector<Node> children) {
  Node n;
  n.kind_ = Kind::stack;
  n.stackKind_ = kind;
  n.stackOptions_ = options;
  n.children_ = std::move(children);
  return n;
}
Node Node::makeLeaf(std::unique_ptr<Leaf> leaf) {
  Node n;
  n.kind_ = Kind::leaf;
  // The leaf stays at the same address while the node is moved about, which keeps a pointer handed
  // out by `into` good.
  n.leaf_ = std::move(leaf);
  return n;
}
Node Node::makeSpacer(std::optional<double> minLength) {
  Node n;
  n.kind_ = Kind::spacer;
  n.spacerMin_ = minLength;
  return n;
}
Node Node::makeControl(std::unique_ptr<QWidget> control) {
  Node n;
  n.kind_ = Kind::control;
  // The node owns the widget until it is taken over, so a node that is dropped unused deletes its
  // control.
  n.control_ = std::move(control);
  return n;
}

Node text(QString text, TextStyle style) { return Node::makeLeaf(std::make_unique<TextLeaf>(std::move(text), std::move(style))); }
Node symbol(std::string name, Symbols::Style style, std::optional<QSizeF> frame) {
  return Node::makeLeaf(std::make_unique<SymbolLeaf>(std::move(name), style, frame));
}
Node shape(Painter painter, std::optional<QSizeF> ideal) {
  return Node::makeLeaf(std::make_unique<ShapeLeaf>(std::move(painter), ideal));
}
Node spacer(std::optional<double> minLength) { return Node::makeSpacer(minLength); }
Node control(std::unique_ptr<QWidget> widget) { return Node::makeControl(std::move(widget)); }

}  // namespace Platform::UI::Build
