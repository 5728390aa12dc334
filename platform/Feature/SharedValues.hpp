#pragma once

// How the framework sees shared references and identified arrays inside a state: comparing,
// printing and diffing them, and finding the shared keys a state holds.

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Feature/Describe.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SnapshotScope.hpp"

namespace Platform {

namespace detail {
template <class T, class Tuple>
struct CatalogueMayHoldShared;
template <class T, class... F>
struct CatalogueMayHoldShared<T, std::tuple<F...>>
    : std::disjunction<MayHoldShared<typename MemberPointer<decltype(F::member)>::Type>...> {};
}  // namespace detail

// A catalogued type may hold a shared reference when one of its listed fields may.
template <Catalogued T>
struct MayHoldShared<T> : detail::CatalogueMayHoldShared<T, decltype(T::fieldCatalogue())> {};

template <class T>
struct ValueTraits<Shared<T>> {
  static bool equal(const Shared<T>& a, const Shared<T>& b) {
    if (a.identity() == b.identity()) {
      return true;
    }
    const T left = a.value();
    return Platform::equal(left, b.value());
  }
  static std::string describe(const Shared<T>& value) {
    return "(shared \"" + std::string(value.keyName()) + "\") " + Platform::describeValue(value.value());
  }
  static void diff(const Shared<T>& expected, const Shared<T>& actual, const std::string& path, DiffLines& out) {
    const T want = expected.value();
    const T got = actual.value();
    DiffLines inner;
    Platform::diff(want, got, path, inner);
    for (DiffLine& line : inner) {
      line.text = "(shared \"" + std::string(actual.keyName()) + "\") " + line.text;
      out.push_back(std::move(line));
    }
  }
};

template <class E>
struct ValueTraits<IdentifiedArray<E>> {
  static bool equal(const IdentifiedArray<E>& a, const IdentifiedArray<E>& b) {
    if (a.sharesStorageWith(b)) {
      return true;
    }
    if (a.size() != b.size()) {
      return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!Platform::equal(a[i], b[i])) {
        return false;
      }
    }
    return true;
  }
  static std::string describe(const IdentifiedArray<E>& value) {
    std::string out = "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += i == 0 ? "" : ", ";
      out += Platform::describeValue(value[i]);
    }
    return out + "]";
  }
  // By id: rows[id "T1"].title, + id "T3", - id "T2", and a note when only the order differs.
  static void diff(const IdentifiedArray<E>& expected, const IdentifiedArray<E>& actual, const std::string& path,
                   DiffLines& out) {
    const std::size_t before = out.size();
    for (const E& want : expected) {
      const std::string rowPath = path + "[id " + Platform::describeValue(want.id) + "]";
      if (const E* got = actual.find(want.id)) {
        Platform::diff(want, *got, rowPath, out);
      } else {
        out.push_back({rowPath, "expected, but missing"});
      }
    }
    for (const E& got : actual) {
      if (expected.find(got.id) == nullptr) {
        out.push_back({path + "[id " + Platform::describeValue(got.id) + "]", "not expected: " + Platform::describeValue(got)});
      }
    }
    if (out.size() == before) {
      out.push_back({path, "same rows in another order: expected " + Platform::describeValue(expected.ids()) +
                               ",  actual " + Platform::describeValue(actual.ids())});
    }
  }
};

// Calls fn(shared) for every shared reference inside `value`, walking listed fields, optionals,
// vectors and identified arrays whose element type may hold one.
template <class T, class Fn>
void forEachShared(const T& value, Fn& fn) {
  if constexpr (!MayHoldShared<T>::value) {
    return;
  } else if constexpr (detail::SpecializationOf<T, Shared>) {
    fn(value);
  } else if constexpr (detail::SpecializationOf<T, std::optional>) {
    if (value) {
      forEachShared(*value, fn);
    }
  } else if constexpr (detail::SpecializationOf<T, std::vector> || detail::SpecializationOf<T, IdentifiedArray>) {
    for (const auto& element : value) {
      forEachShared(element, fn);
    }
  } else if constexpr (Catalogued<T>) {
    forEachField<T>([&](std::string_view, auto member) { forEachShared(value.*member, fn); });
  }
}

// A copy whose shared references are detached: a frozen picture of the state for comparisons.
template <class T>
T snapshot(const T& value) {
  const SnapshotScope scope;
  return T(value);
}

}  // namespace Platform
