#pragma once

// Field-wise equality, printing and diffs of values without reflection, used for actions (cases
// have no operator== of their own) and by the test store's failure messages.
//
// Rules, first fit wins:
//   equal:    std containers and wrappers element-wise; a type's own ==; a catalogued type
//             (VORNA_FIELDS) by its listed fields; another aggregate by decomposition.
//   describe: strings quoted; optional as "none"; variant as case name and payload; expected as
//             the value or "failure(...)"; vectors as lists; types with debugDescription(); catalogued
//             types by field; enums by rawValue() (found by ADL), else case name, else number; types
//             numbers as the formatting library writes them; text pointers as their text; other
//             pointers as addresses; aggregates by position; anything else as "<TypeName>".

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/TypeName.hpp"

namespace Platform {

// Extension point for wrapper types (shared references, identified arrays): specialise with
// static bool equal(const T&, const T&), static std::string describe(const T&) and optionally
// static void diff(const T& expected, const T& actual, std::string path, DiffLines&).
template <class T>
struct ValueTraits;

struct DiffLine {
  std::string path;
  std::string text;  // "expected X,  actual Y" or a note
};
using DiffLines = std::vector<DiffLine>;

namespace detail {

template <class T, template <class...> class Template>
struct IsSpecialization : std::false_type {};
template <template <class...> class Template, class... A>
struct IsSpecialization<Template<A...>, Template> : std::true_type {};
template <class T, template <class...> class Template>
concept SpecializationOf = IsSpecialization<std::remove_cvref_t<T>, Template>::value;

template <class T>
struct IsExpected : std::false_type {};
template <class T, class E>
struct IsExpected<std::expected<T, E>> : std::true_type {};

template <class T>
concept HasValueTraits = requires(const T& value) { ValueTraits<T>::describe(value); };

// Counts an aggregate's fields with a brace-init probe: the largest N for which T{any...} works.
template <std::size_t>
struct AnyField {
  template <class T>
    requires(!std::is_lvalue_reference_v<T>)
  operator T() const;  // NOLINT: never defined, used in unevaluated contexts only
};

template <class T, class Seq>
struct BraceInitializable;
template <class T, std::size_t... I>
struct BraceInitializable<T, std::index_sequence<I...>>
    : std::bool_constant<requires { T{AnyField<I>{}...}; }> {};

inline constexpr std::size_t maxFields = 8;

template <class T, std::size_t N = maxFields>
consteval std::size_t countFields() {
  if constexpr (BraceInitializable<T, std::make_index_sequence<N>>::value) {
    return N;
  } else if constexpr (N == 0) {
    return 0;
  } else {
    return countFields<T, N - 1>();
  }
}

template <class T>
concept Decomposable = std::is_aggregate_v<T> && !std::is_array_v<T> && std::is_class_v<T>;

// A tuple of references to the aggregate's fields (up to eight).
template <class T>
  requires Decomposable<std::remove_cvref_t<T>>
auto tieFields(T& value) {
  constexpr std::size_t n = countFields<std::remove_cvref_t<T>>();
  static_assert(n <= maxFields, "an aggregate compared by decomposition has at most eight fields");
  if constexpr (n == 0) {
    return std::tuple<>{};
  } else if constexpr (n == 1) {
    auto& [a] = value;
    return std::tie(a);
  } else if constexpr (n == 2) {
    auto& [a, b] = value;
    return std::tie(a, b);
  } else if constexpr (n == 3) {
    auto& [a, b, c] = value;
    return std::tie(a, b, c);
  } else if constexpr (n == 4) {
    auto& [a, b, c, d] = value;
    return std::tie(a, b, c, d);
  } else if constexpr (n == 5) {
    auto& [a, b, c, d, e] = value;
    return std::tie(a, b, c, d, e);
  } else if constexpr (n == 6) {
    auto& [a, b, c, d, e, f] = value;
    return std::tie(a, b, c, d, e, f);
  } else if constexpr (n == 7) {
    auto& [a, b, c, d, e, f, g] = value;
    return std::tie(a, b, c, d, e, f, g);
  } else {
    auto& [a, b, c, d, e, f, g, h] = value;
    return std::tie(a, b, c, d, e, f, g, h);
  }
}

template <class E>
concept HasRawValue = std::is_enum_v<E> && requires(E e) { rawValue(e); };

std::string quoted(std::string_view text);

// A number as text, as the formatting library writes it for its type (a char as the character).
std::string describeNumber(char value);
std::string describeNumber(signed char value);
std::string describeNumber(unsigned char value);
std::string describeNumber(short value);
std::string describeNumber(unsigned short value);
std::string describeNumber(int value);
std::string describeNumber(unsigned value);
std::string describeNumber(long value);
std::string describeNumber(unsigned long value);
std::string describeNumber(long long value);
std::string describeNumber(unsigned long long value);
std::string describeNumber(float value);
std::string describeNumber(double value);
std::string describeNumber(long double value);
// An address as "0x…".
std::string describePointer(const void* value);

}  // namespace detail

template <class T>
bool equal(const T& a, const T& b);

template <class T>
std::string describeValue(const T& value);

template <class T>
bool equal(const T& a, const T& b) {
  using namespace detail;
  if constexpr (HasValueTraits<T>) {
    return ValueTraits<T>::equal(a, b);
  } else if constexpr (SpecializationOf<T, std::variant>) {
    if (a.index() != b.index()) {
      return false;
    }
    return std::visit(
        [&](const auto& left) {
          using C = std::remove_cvref_t<decltype(left)>;
          return Platform::equal(left, std::get<C>(b));
        },
        a);
  } else if constexpr (SpecializationOf<T, std::optional>) {
    if (a.has_value() != b.has_value()) {
      return false;
    }
    return !a.has_value() || Platform::equal(*a, *b);
  } else if constexpr (IsExpected<T>::value) {
    if (a.has_value() != b.has_value()) {
      return false;
    }
    if (!a.has_value()) {
      return Platform::equal(a.error(), b.error());
    }
    if constexpr (std::is_void_v<typename T::value_type>) {
      return true;
    } else {
      return Platform::equal(*a, *b);
    }
  } else if constexpr (SpecializationOf<T, std::vector>) {
    if (a.size() != b.size()) {
      return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!Platform::equal(a[i], b[i])) {
        return false;
      }
    }
    return true;
  } else if constexpr (SpecializationOf<T, std::pair> || SpecializationOf<T, std::tuple>) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (Platform::equal(std::get<I>(a), std::get<I>(b)) && ...);
    }(std::make_index_sequence<std::tuple_size_v<T>>{});
  } else if constexpr (std::equality_comparable<T>) {
    return a == b;
  } else if constexpr (Catalogued<T>) {
    bool same = true;
    forEachField<T>([&](std::string_view, auto member) {
      same = same && Platform::equal(a.*member, b.*member);
    });
    return same;
  } else if constexpr (Decomposable<T>) {
    return Platform::equal(tieFields(a), tieFields(b));
  } else {
    static_assert(sizeof(T) == 0, "no way to compare this type: give it operator== or VORNA_FIELDS");
    return false;
  }
}

namespace detail {

template <class Tuple>
std::string joinDescriptions(const Tuple& fields) {
  std::string out;
  std::apply(
      [&](const auto&... field) {
        std::size_t i = 0;
        ((out += (i++ == 0 ? "" : ", "), out += Platform::describeValue(field)), ...);
      },
      fields);
  return out;
}

template <Catalogued T>
std::string describeFields(const T& value) {
  std::string out;
  bool first = true;
  forEachField<T>([&](std::string_view name, auto member) {
    out += first ? "" : ", ";
    first = false;
    out += name;
    out += ": ";
    out += Platform::describeValue(value.*member);
  });
  return out;
}

// A case's payload after its name: nothing for an empty case, "(a, b)" otherwise.
template <class C>
std::string describePayload(const C& value) {
  if constexpr (IsBindingAction<C>::value) {
    return "(" + value.description() + ")";
  } else if constexpr (Catalogued<C>) {
    return "(" + describeFields(value) + ")";
  } else if constexpr (Decomposable<C>) {
    if constexpr (countFields<C>() == 0) {
      return "";
    } else {
      return "(" + joinDescriptions(tieFields(value)) + ")";
    }
  } else {
    return "(" + Platform::describeValue(value) + ")";
  }
}

}  // namespace detail

template <class T>
std::string describeValue(const T& value) {
  using namespace detail;
  if constexpr (HasValueTraits<T>) {
    return ValueTraits<T>::describe(value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return detail::quoted(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<T>) {
    return detail::describeNumber(value);
  } else if constexpr (std::is_same_v<T, Date>) {
    return "Date(" + detail::describeNumber(value.timeIntervalSinceReferenceDate()) + ")";
  } else if constexpr (SpecializationOf<T, std::optional>) {
    return value ? Platform::describeValue(*value) : std::string("none");
  } else if constexpr (SpecializationOf<T, std::variant>) {
    return std::visit(
        [](const auto& alternative) {
          using C = std::remove_cvref_t<decltype(alternative)>;
          return std::string(caseName<C>()) + describePayload(alternative);
        },
        value);
  } else if constexpr (IsExpected<T>::value) {
    if (!value) {
      return "failure(" + Platform::describeValue(value.error()) + ")";
    }
    if constexpr (std::is_void_v<typename T::value_type>) {
      return "success";
    } else {
      return Platform::describeValue(*value);
    }
  } else if constexpr (SpecializationOf<T, std::vector>) {
    std::string out = "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += i == 0 ? "" : ", ";
      out += Platform::describeValue(value[i]);
    }
    return out + "]";
  } else if constexpr (SpecializationOf<T, std::pair> || SpecializationOf<T, std::tuple>) {
    return "(" + joinDescriptions(value) + ")";
  } else if constexpr (requires { value.debugDescription(); }) {
    return std::string(value.debugDescription());
  } else if constexpr (Catalogued<T>) {
    return std::string(shortTypeName<T>()) + "(" + describeFields(value) + ")";
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (HasRawValue<T>) {
      return Platform::describeValue(rawValue(value));
    } else {
      const std::string_view name = enumCaseName(value);
      return name.empty() ? detail::describeNumber(static_cast<std::underlying_type_t<T>>(value))
                          : std::string(name);
    }
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*> ||
                       (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>)) {
    return std::string(value);
  } else if constexpr (std::is_pointer_v<T> && std::is_void_v<std::remove_pointer_t<T>>) {
    return detail::describePointer(value);
  } else if constexpr (std::is_null_pointer_v<T>) {
    return detail::describePointer(nullptr);
  } else if constexpr (Decomposable<T>) {
    return std::string(shortTypeName<T>()) + "(" + joinDescriptions(tieFields(value)) + ")";
  } else {
    return "<" + std::string(typeName<T>()) + ">";
  }
}

// The public name; a component's own non-template describe(Kind) overload still wins for its type.
template <class T>
std::string describe(const T& value) {
  return describeValue(value);
}

// The lines that explain why `actual` differs from `expected`: one per differing leaf field, named
// by its path ("task.title"). Catalogued types are walked by field; wrappers may add their own walk.
template <class T>
void diff(const T& expected, const T& actual, const std::string& path, DiffLines& out) {
  using namespace detail;
  if (Platform::equal(expected, actual)) {
    return;
  }
  if constexpr (requires { ValueTraits<T>::diff(expected, actual, path, out); }) {
    ValueTraits<T>::diff(expected, actual, path, out);
  } else if constexpr (Catalogued<T>) {
    const std::size_t before = out.size();
    forEachField<T>([&](std::string_view name, auto member) {
      const std::string child = path.empty() ? std::string(name) : path + "." + std::string(name);
      Platform::diff(expected.*member, actual.*member, child, out);
    });
    if (out.size() == before) {
      out.push_back({path, "differs, but no listed field does: a field is missing from VORNA_FIELDS of " +
                               std::string(shortTypeName<T>())});
    }
  } else if constexpr (SpecializationOf<T, std::optional>) {
    if (expected && actual) {
      Platform::diff(*expected, *actual, path, out);
    } else {
      out.push_back({path, "expected " + Platform::describeValue(expected) + ",  actual " +
                               Platform::describeValue(actual)});
    }
  } else {
    out.push_back({path, "expected " + Platform::describeValue(expected) + ",  actual " +
                             Platform::describeValue(actual)});
  }
}

// The diff as aligned lines, ready for a failure message.
std::string formatDiff(const DiffLines& lines);

template <class T>
std::string diffText(const T& expected, const T& actual) {
  DiffLines lines;
  Platform::diff(expected, actual, std::string(), lines);
  return formatDiff(lines);
}

}  // namespace Platform
