#pragma once

// The id of a group of cancellable effects: any enum value (a feature's `enum class CancelID`),
// scoped to one store. Composition adds the child's place to the scope, so two rows of a list, or a
// child and its parent, never cancel each other's effects with equal enum values.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Base/Hashing.hpp"
#include "platform/Feature/TypeName.hpp"

namespace Platform {

class CancelID {
 public:
  template <class E>
    requires std::is_enum_v<E>
  CancelID(E value)  // NOLINT: implicit by design, `Effect::cancel(CancelID::search)`
      : type_(&typeTag<E>), value_(static_cast<long long>(value)), name_(enumCaseName(value)) {}

  // The same id seen from the parent of the feature that made it.
  CancelID scopedIn(std::string_view scope) const {
    CancelID out = *this;
    out.scope_.insert(0, std::string(scope) + "/");
    return out;
  }

  const std::string& scope() const { return scope_; }
  std::string debugDescription() const {
    std::string out = scope_;
    out += name_.empty() ? std::to_string(value_) : std::string(name_);
    return out;
  }

  friend bool operator==(const CancelID& a, const CancelID& b) {
    return a.type_ == b.type_ && a.value_ == b.value_ && a.scope_ == b.scope_;
  }

  std::size_t hash() const {
    std::size_t h = std::hash<const void*>{}(type_);
    hashCombine(h, value_);
    hashCombine(h, scope_);
    return h;
  }

 private:
  template <class E>
  static constexpr char typeTag = 0;

  const void* type_;
  long long value_;
  std::string_view name_;
  std::string scope_;
};

}  // namespace Platform

template <>
struct std::hash<Platform::CancelID> {
  std::size_t operator()(const Platform::CancelID& id) const noexcept { return id.hash(); }
};
