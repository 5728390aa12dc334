#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/CalendarStore/StoreRecurrenceRule.hpp"

namespace Platform {

// The repeat rules of an event, as a value. A query hands out every occurrence of a series with
// the series' rules, so copies share one list until one of them is changed; a rule is changed by
// assigning the list anew.
class StoreRecurrenceRules {
 public:
  using List = std::vector<StoreRecurrenceRule>;
  using value_type = StoreRecurrenceRule;
  using const_iterator = List::const_iterator;
  using iterator = const_iterator;

  StoreRecurrenceRules() = default;
  StoreRecurrenceRules(List rules)  // NOLINT: implicit by design
      : rules_(rules.empty() ? nullptr : std::make_shared<const List>(std::move(rules))) {}
  StoreRecurrenceRules(std::initializer_list<StoreRecurrenceRule> rules) : StoreRecurrenceRules(List(rules)) {}

  bool empty() const { return rules_ == nullptr; }
  std::size_t size() const { return rules_ ? rules_->size() : 0; }
  const StoreRecurrenceRule& operator[](std::size_t index) const { return (*rules_)[index]; }
  const_iterator begin() const { return list().begin(); }
  const_iterator end() const { return list().end(); }
  const List& list() const {
    static const List none;
    return rules_ ? *rules_ : none;
  }

  void clear() { rules_.reset(); }
  void push_back(StoreRecurrenceRule rule) {
    List rules = list();
    rules.push_back(std::move(rule));
    rules_ = std::make_shared<const List>(std::move(rules));
  }

  friend bool operator==(const StoreRecurrenceRules& a, const StoreRecurrenceRules& b) {
    return a.rules_ == b.rules_ || a.list() == b.list();
  }

 private:
  std::shared_ptr<const List> rules_;  // never an empty list
};

}  // namespace Platform
