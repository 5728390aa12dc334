/*
 * Builds conditions as trees of immutable, shared nodes, where a null node stands for the
 * condition that holds for every record. The factories make the leaves, the operators join them
 * into compounds, and a reader walks the tree through asComparison and asCompound. Copying a
 * predicate copies only a pointer to its node.
 */
#include "platform/Persistence/Predicate.hpp"

#include <utility>

namespace Platform {

struct Predicate::Node {
  std::variant<Comparison, Compound> content;
};

Predicate::Predicate() = default;
Predicate::Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

Predicate Predicate::comparison(std::string property, Operator op, PropertyValue value) {
  return Predicate(std::make_shared<const Node>(Node{Comparison{std::move(property), op, std::move(value), {}}}));
}

Predicate Predicate::isIn(std::string property, std::vector<PropertyValue> values) {
  return Predicate(std::make_shared<const Node>(
      Node{Comparison{std::move(property), Operator::in, std::monostate{}, std::move(values)}}));
}

Predicate Predicate::contains(std::string property, PropertyValue value) {
  return comparison(std::move(property), Operator::contains, std::move(value));
}

Predicate operator&&(Predicate left, Predicate right) {
  // An always-true side adds nothing to a conjunction, so the other side is returned without a new
  // node.
  if (left.isAlwaysTrue()) return right;
  if (right.isAlwaysTrue()) return left;
  return Predicate(std::make_shared<const Predicate::Node>(Predicate::Node{
      Predicate::Compound{Predicate::Combination::all, {std::move(left), std::move(right)}}}));
}

Predicate operator||(Predicate left, Predicate right) {
  // One always-true side decides the disjunction, so the other side's conditions are dropped.
  if (left.isAlwaysTrue() || right.isAlwaysTrue()) return Predicate();
  return Predicate(std::make_shared<const Predicate::Node>(Predicate::Node{
      Predicate::Compound{Predicate::Combination::any, {std::move(left), std::move(right)}}}));
}

Predicate operator!(Predicate operand) {
  // An always-true operand is kept here, so a negation can hold a child for which both accessors
  // return null.
  return Predicate(std::make_shared<const Predicate::Node>(
      Predicate::Node{Predicate::Compound{Predicate::Combination::negation, {std::move(operand)}}}));
}

const Predicate::Comparison* Predicate::asComparison() const {
  return node_ ? std::get_if<Comparison>(&node_->content) : nullptr;
}

const Predicate::Compound* Predicate::asCompound() const {
  return node_ ? std::get_if<Compound>(&node_->content) : nullptr;
}

bool Predicate::isAlwaysTrue() const { return node_ == nullptr; }

}  // namespace Platform
