#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace ZelCore {

// A value or none that reads like std::optional<T>, whose copies share one immutable value: the
// occurrences of a series all carry the series' fields, so each holds a handle instead of its own
// copy. A change assigns a new value; nothing changes the shared one.
template <class T>
class SharedOptional {
 public:
  using value_type = T;

  SharedOptional() = default;
  SharedOptional(std::nullopt_t) {}  // NOLINT: implicit by design
  SharedOptional(T value)  // NOLINT: implicit by design
      : value_(std::make_shared<const T>(std::move(value))) {}
  SharedOptional(std::optional<T> value)  // NOLINT: implicit by design
      : value_(value ? std::make_shared<const T>(std::move(*value)) : nullptr) {}

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  // The value; std::bad_optional_access without one, as an empty optional would.
  const T& value() const {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }
  void reset() { value_.reset(); }

  // The same as an optional (a copy of the value).
  operator std::optional<T>() const {  // NOLINT: implicit by design
    return value_ ? std::optional<T>(*value_) : std::nullopt;
  }

  friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
    return a.value_ == b.value_ || (a.value_ && b.value_ && *a.value_ == *b.value_);
  }
  // Against the plain forms as an optional compares, none equal to none; without these the
  // optional's own comparison with a value would be chosen and find none unequal to none.
  friend bool operator==(const SharedOptional& a, const std::optional<T>& b) { return a.value_ ? b && *a.value_ == *b : !b; }
  friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.value_; }
  friend bool operator==(const SharedOptional& a, const T& b) { return a.value_ && *a.value_ == b; }

 private:
  std::shared_ptr<const T> value_;
};

}  // namespace ZelCore
