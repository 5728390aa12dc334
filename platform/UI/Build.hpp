#pragma once

// The node tree a Box is built from, in the shape of a declarative body: stacks, painted leaves
// (text, symbols, shapes), spacers and controls, each with its modifiers.
//
//   using namespace UI::Build;
//   box_ = UI::Box::make(this,
//       hstack({.spacing = 8},
//              symbol("repeat", {.size = 16, .color = gray}),
//              text(title, {.font = body}).into(title_),
//              spacer(0),
//              control(check_, this))
//           .padding(Edges::vertical, 6).padding(Edges::horizontal, 10)
//           .background([this](QPainter& p, const QRectF& r) { paintFill(p, r); })
//           .accessibility({.label = label, .combinesChildren = true}));
//
// Modifiers set the item's layout options in its stack; `padding` adds up, and backgrounds and
// overlays are painted in the item's whole frame, padding and fixed frame included (a background
// of the content alone is a background on a nested stack).

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Geometry.hpp"
#include "platform/UI/Leaf.hpp"
#include "platform/UI/ShapeLeaf.hpp"
#include "platform/UI/StackLayout.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"
#include "platform/UI/Transition.hpp"

namespace Platform::UI {
class Box;
}

namespace Platform::UI::Build {

class Node {
 public:
  enum class Kind { stack, leaf, spacer, control };

  Node(Node&&) noexcept = default;
  Node& operator=(Node&&) noexcept = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  Node&& padding(Insets insets) &&;
  Node&& padding(Edges edges, double amount) && { return std::move(*this).padding(Insets::of(edges, amount)); }
  Node&& padding(double all) && { return std::move(*this).padding(Insets::of(Edges::all, all)); }
  // A fixed frame along either axis; the content is aligned inside it.
  Node&& frame(std::optional<double> width, std::optional<double> height = std::nullopt) &&;
  Node&& minSize(double width, double height = 0) &&;
  // `infinity` fills the stack along that axis; -1 keeps the content's own.
  Node&& maxSize(double width, double height = -1) &&;
  Node&& fixedSize() &&;
  Node&& priority(double p) &&;
  Node&& align(Alignment across) &&;
  Node&& alignVertically(Alignment a) &&;  // overlay stacks
  Node&& offset(QPointF by) &&;
  Node&& background(Painter painter) &&;
  // Painted over the item's content, its controls included; takes no input.
  Node&& overlay(Painter painter) &&;
  Node&& accessibility(Accessible a) &&;
  // Names the item for Box::item.
  Node&& key(std::string name) &&;
  // Starts hidden (Box::Item::setShown brings it in with `transition`).
  Node&& hidden(bool hide = true) &&;
  Node&& transition(Transition t) &&;

  // Hands out the leaf (or control) this node builds; valid while the Box lives.
  template <class L>
    requires std::is_base_of_v<Leaf, L> || std::is_base_of_v<QWidget, L>
  Node&& into(L*& out) && {
    if constexpr (std::is_base_of_v<Leaf, L>) {
      out = dynamic_cast<L*>(leaf_.get());
    } else {
      out = qobject_cast<L*>(control_.get());
    }
    return std::move(*this);
  }

  Kind kind() const { return kind_; }

  static Node makeStack(StackLayout::Kind kind, StackLayout::Options options, std::vector<Node> children);
  static Node makeLeaf(std::unique_ptr<Leaf> leaf);
  static Node makeSpacer(std::optional<double> minLength);
  static Node makeControl(std::unique_ptr<QWidget> control);

 private:
  friend class Platform::UI::Box;
  Node() = default;

  Kind kind_ = Kind::leaf;
  StackLayout::Kind stackKind_ = StackLayout::Kind::vertical;
  StackLayout::Options stackOptions_{};
  std::vector<Node> children_;
  std::unique_ptr<Leaf> leaf_;
  std::unique_ptr<QWidget> control_;
  std::optional<double> spacerMin_;
  ItemOptions options_{};
  std::vector<Painter> backgrounds_;
  std::vector<Painter> overlays_;
  std::optional<Accessible> accessible_;
  std::string key_;
  bool hidden_ = false;
  Transition transition_ = Transition::opacity();
};

namespace detail {
template <class... N>
std::vector<Node> nodes(N&&... n) {
  std::vector<Node> out;
  out.reserve(sizeof...(N));
  (out.push_back(std::forward<N>(n)), ...);
  return out;
}
}  // namespace detail

template <class... N>
  requires(std::is_same_v<std::remove_cvref_t<N>, Node> && ...)
Node hstack(StackLayout::Options options, N&&... children) {
  return Node::makeStack(StackLayout::Kind::horizontal, options, detail::nodes(std::forward<N>(children)...));
}
template <class... N>
  requires(std::is_same_v<std::remove_cvref_t<N>, Node> && ...)
Node vstack(StackLayout::Options options, N&&... children) {
  return Node::makeStack(StackLayout::Kind::vertical, options, detail::nodes(std::forward<N>(children)...));
}
// An overlay stack: every child aligned in the same frame, later ones on top.
template <class... N>
  requires(std::is_same_v<std::remove_cvref_t<N>, Node> && ...)
Node zstack(StackLayout::Options options, N&&... children) {
  return Node::makeStack(StackLayout::Kind::overlay, options, detail::nodes(std::forward<N>(children)...));
}
inline Node stack(StackLayout::Kind kind, StackLayout::Options options, std::vector<Node> children) {
  return Node::makeStack(kind, options, std::move(children));
}

Node text(QString text, TextStyle style = {});
Node symbol(std::string name, Symbols::Style style = {}, std::optional<QSizeF> frame = std::nullopt);
// Flexible without an ideal size.
Node shape(Painter painter, std::optional<QSizeF> ideal = std::nullopt);
// Flexible space; its minimum defaults to the stack's spacing.
Node spacer(std::optional<double> minLength = std::nullopt);
// A control; the Box becomes its parent.
Node control(std::unique_ptr<QWidget> widget);
// Makes a control of type W from `args`, handing it out through `out`.
template <class W, class... Args>
  requires std::is_base_of_v<QWidget, W>
Node control(W*& out, Args&&... args) {
  auto widget = std::make_unique<W>(std::forward<Args>(args)...);
  out = widget.get();
  return control(std::unique_ptr<QWidget>(std::move(widget)));
}

}  // namespace Platform::UI::Build
