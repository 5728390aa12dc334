#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Persistence/PropertyValue.hpp"

namespace Platform {

// A condition over the properties of one record kind, built from comparisons and combined with
// &&, || and !. The property names are checked against the schema when the predicate is used, and
// every value reaches the storage engine as a bound parameter, never as text of the query.
//
//   using Platform::Property;
//   auto today = Property("startDate") >= dayStart && Property("startDate") < nextDayStart;
//   auto inSection = Property("sectionID") == sectionID && !(Property("done") == true);
//
// Comparing with an absent value (std::monostate, or an empty optional) tests for absence:
// `Property("deadline") == std::nullopt` holds for records without a deadline, `!=` for those with
// one. An ordering comparison never holds for a record whose property is absent. Text compares by
// its UTF-8 bytes.
class Predicate {
 public:
  enum class Operator { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual, in, contains };
  enum class Combination { all, any, negation };

  // One comparison: `property <op> value`; for `in`, one of `values`. `contains` holds for a text
  // that contains the value as a substring, or a text list that has it as an element.
  struct Comparison {
    std::string property;
    Operator op = Operator::equal;
    PropertyValue value;
    std::vector<PropertyValue> values;
  };
  // A combination of predicates; `negation` has one operand.
  struct Compound {
    Combination combination = Combination::all;
    std::vector<Predicate> operands;
  };

  // Holds for every record.
  Predicate();

  static Predicate comparison(std::string property, Operator op, PropertyValue value);
  static Predicate isIn(std::string property, std::vector<PropertyValue> values);
  static Predicate contains(std::string property, PropertyValue value);

  friend Predicate operator&&(Predicate left, Predicate right);
  friend Predicate operator||(Predicate left, Predicate right);
  friend Predicate operator!(Predicate operand);

  // Exactly one of these is set, unless the predicate holds for every record (both null).
  const Comparison* asComparison() const;
  const Compound* asCompound() const;
  bool isAlwaysTrue() const;

 private:
  struct Node;
  explicit Predicate(std::shared_ptr<const Node> node);
  std::shared_ptr<const Node> node_;
};

// Names a property for building predicates: Property("index") < 3.
class Property {
 public:
  explicit Property(std::string name) : name_(std::move(name)) {}

  template <class T>
  Predicate operator==(T value) const {
    return Predicate::comparison(name_, Predicate::Operator::equal, toValue(std::move(value)));
  }
  template <class T>
  Predicate operator!=(T value) const {
    return Predicate::comparison(name_, Predicate::Operator::notEqual, toValue(std::move(value)));
  }
  template <class T>
  Predicate operator<(T value) const {
    return Predicate::comparison(name_, Predicate::Operator::less, toValue(std::move(value)));
  }
  template <class T>
  Predicate operator<=(T value) const {
    return Predicate::comparison(name_, Predicate::Operator::lessOrEqual, toValue(std::move(value)));
  }
  template <class T>
  Predicate operator>(T value) const {
    return Predicate::comparison(name_, Predicate::Operator::greater, toValue(std::move(value)));
  }
  template <class T>
  Predicate operator>=(T value) const {
    return Predicate::comparison(name_, Predicate::Operator::greaterOrEqual, toValue(std::move(value)));
  }
  template <class T>
  Predicate isIn(const std::vector<T>& values) const {
    std::vector<PropertyValue> converted;
    converted.reserve(values.size());
    for (const auto& value : values) converted.push_back(toValue(value));
    return Predicate::isIn(name_, std::move(converted));
  }
  template <class T>
  Predicate contains(T value) const {
    return Predicate::contains(name_, toValue(std::move(value)));
  }

 private:
  static PropertyValue toValue(PropertyValue value) { return value; }
  static PropertyValue toValue(std::monostate) { return std::monostate{}; }
  static PropertyValue toValue(std::nullopt_t) { return std::monostate{}; }
  static PropertyValue toValue(bool value) { return value; }
  static PropertyValue toValue(int value) { return static_cast<std::int64_t>(value); }
  static PropertyValue toValue(std::int64_t value) { return value; }
  static PropertyValue toValue(Date value) { return value; }
  static PropertyValue toValue(std::string value) { return value; }
  static PropertyValue toValue(const char* value) { return std::string(value); }
  static PropertyValue toValue(std::string_view value) { return std::string(value); }
  static PropertyValue toValue(TextList value) { return value; }
  template <class T>
  static PropertyValue toValue(std::optional<T> value) {
    return value ? toValue(std::move(*value)) : PropertyValue(std::monostate{});
  }

  std::string name_;
};

}  // namespace Platform
