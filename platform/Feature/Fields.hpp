#pragma once

// The one macro of the framework. A State, and any value type that should compare and diff field by
// field, lists its fields once:
//
//   struct State {
//     std::string query;
//     std::vector<Hit> hits;
//     bool operator==(const State&) const = default;
//     VORNA_FIELDS(State, query, hits)
//   };
//
// This is the only place where a field's name exists as text. The test store's diffs are built from
// it, and a difference that no listed field explains is reported as a field missing from the list.

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace Platform {

template <class C, class T>
struct Field {
  std::string_view name;
  T C::*member;
};
template <class C, class T>
Field(std::string_view, T C::*) -> Field<C, T>;

template <class T>
concept Catalogued = requires { T::fieldCatalogue(); };

// Calls fn(name, member pointer) for each listed field, in the listed order.
template <Catalogued T, class Fn>
constexpr void forEachField(Fn&& fn) {
  std::apply([&](const auto&... field) { (fn(field.name, field.member), ...); }, T::fieldCatalogue());
}

template <Catalogued T>
constexpr std::size_t catalogueSize = std::tuple_size_v<decltype(T::fieldCatalogue())>;

}  // namespace Platform

#define VORNA_PARENS_ ()
#define VORNA_EXPAND_(...) VORNA_EXPAND4_(VORNA_EXPAND4_(VORNA_EXPAND4_(VORNA_EXPAND4_(__VA_ARGS__))))
#define VORNA_EXPAND4_(...) VORNA_EXPAND3_(VORNA_EXPAND3_(VORNA_EXPAND3_(VORNA_EXPAND3_(__VA_ARGS__))))
#define VORNA_EXPAND3_(...) VORNA_EXPAND2_(VORNA_EXPAND2_(VORNA_EXPAND2_(VORNA_EXPAND2_(__VA_ARGS__))))
#define VORNA_EXPAND2_(...) VORNA_EXPAND1_(VORNA_EXPAND1_(VORNA_EXPAND1_(VORNA_EXPAND1_(__VA_ARGS__))))
#define VORNA_EXPAND1_(...) __VA_ARGS__
#define VORNA_FOR_EACH(macro, ...) __VA_OPT__(VORNA_EXPAND_(VORNA_FOR_EACH_HELPER_(macro, __VA_ARGS__)))
#define VORNA_FOR_EACH_HELPER_(macro, a1, ...) \
  macro(a1) __VA_OPT__(VORNA_FOR_EACH_AGAIN_ VORNA_PARENS_(macro, __VA_ARGS__))
#define VORNA_FOR_EACH_AGAIN_() VORNA_FOR_EACH_HELPER_

#define VORNA_FIELD_ENTRY_(f) ::Platform::Field{std::string_view(#f), &Self_::f},

#define VORNA_FIELDS(Type, ...)                                         \
  static constexpr auto fieldCatalogue() {                              \
    using Self_ = Type;                                                 \
    return std::tuple{VORNA_FOR_EACH(VORNA_FIELD_ENTRY_, __VA_ARGS__)}; \
  }
