#pragma once

// Actions are variants of small case structs. This header gives them names, an ordered catalogue,
// and case paths (embed a case into the action, extract it back) without any macro.
//
//   struct QueryChanged { std::string text; };                 // a case with a payload
//   using SearchTapped = Platform::Tag<"searchTapped">;        // a case without one
//   struct Child { ChildFeature::Action action; };             // a child's actions
//   using Action = std::variant<QueryChanged, SearchTapped, Child>;
//
//   Platform::caseName<QueryChanged>()          == "queryChanged"
//   Platform::Cases<Action>::names              == {"queryChanged", "searchTapped", "child"}
//   Platform::ChildPath<Action, &Child::action>::embed(childAction)

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/Feature/TypeName.hpp"

namespace Platform {

// A case without payload, named by its argument.
template <FixedString Name>
struct Tag {
  static constexpr std::string_view caseName = Name.view();
  bool operator==(const Tag&) const = default;
};

template <class State>
class BindingAction;

template <class T>
struct IsVariant : std::false_type {};
template <class... C>
struct IsVariant<std::variant<C...>> : std::true_type {};
template <class T>
concept VariantType = IsVariant<T>::value;

template <class T>
struct IsBindingAction : std::false_type {};
template <class S>
struct IsBindingAction<BindingAction<S>> : std::true_type {};

// The case's name: Tag's argument, "binding" for a binding action, otherwise the struct's name with
// its first letter lowered.
template <class C>
consteval std::string_view caseName() {
  if constexpr (IsBindingAction<C>::value) {
    return "binding";
  } else if constexpr (requires { C::caseName; }) {
    return C::caseName;
  } else {
    return loweredTypeName<C>();
  }
}

template <class Action, class Case>
struct HasCaseT : std::false_type {};
template <class Case, class... C>
struct HasCaseT<std::variant<C...>, Case> : std::bool_constant<(std::is_same_v<Case, C> || ...)> {};
template <class Action, class Case>
concept HasCase = HasCaseT<Action, Case>::value;

// The ordered catalogue of an action's cases.
template <class Action>
struct Cases;
template <class... C>
struct Cases<std::variant<C...>> {
  static constexpr std::size_t count = sizeof...(C);
  static constexpr std::array<std::string_view, sizeof...(C)> names{caseName<C>()...};

  // Calls fn.template operator()<Case>() for each case, in declaration order.
  template <class Fn>
  static void forEach(Fn&& fn) {
    (fn.template operator()<C>(), ...);
  }
  static std::string_view nameOf(const std::variant<C...>& action) { return names[action.index()]; }
  template <class Case>
  static constexpr std::size_t indexOf() {
    constexpr std::array<bool, sizeof...(C)> hits{std::is_same_v<Case, C>...};
    for (std::size_t i = 0; i < hits.size(); ++i) {
      if (hits[i]) {
        return i;
      }
    }
    return sizeof...(C);
  }
};

// The case path of one case: embed builds the action, extract reads the case back (or nullptr).
template <class Action, class Case>
  requires HasCase<Action, Case>
struct CasePath {
  static Action embed(Case value) { return Action{std::in_place_type<Case>, std::move(value)}; }
  static const Case* extract(const Action& action) { return std::get_if<Case>(&action); }
  static Case* extract(Action& action) { return std::get_if<Case>(&action); }
};

template <class M>
struct MemberPointer;
template <class C, class T>
struct MemberPointer<T C::*> {
  using Class = C;
  using Type = T;
};

// The path to a child feature's action through a child case's member (&TodayAction::action).
template <class Action, auto Member>
struct ChildPath {
  using Case = typename MemberPointer<decltype(Member)>::Class;
  using ChildAction = typename MemberPointer<decltype(Member)>::Type;
  static_assert(HasCase<Action, Case>, "the member's struct must be a case of the action");

  static Action embed(ChildAction child) {
    if constexpr (std::is_default_constructible_v<Case>) {
      Case value{};
      value.*Member = std::move(child);
      return Action{std::in_place_type<Case>, std::move(value)};
    } else {
      // A child action without a default (its first case carries a value): the case holds only it.
      return Action{std::in_place_type<Case>, Case{std::move(child)}};
    }
  }
  static const ChildAction* extract(const Action& action) {
    const Case* value = std::get_if<Case>(&action);
    return value ? &(value->*Member) : nullptr;
  }
};

// The path to one row's action in a forEach case ({id, action}).
template <class Action, auto IdMember, auto ActionMember>
struct ElementPath {
  using Case = typename MemberPointer<decltype(ActionMember)>::Class;
  using ChildAction = typename MemberPointer<decltype(ActionMember)>::Type;
  using Id = typename MemberPointer<decltype(IdMember)>::Type;
  static_assert(std::is_same_v<Case, typename MemberPointer<decltype(IdMember)>::Class>);
  static_assert(HasCase<Action, Case>, "the members' struct must be a case of the action");

  static Action embed(Id id, ChildAction child) {
    if constexpr (std::is_default_constructible_v<Case>) {
      Case value{};
      value.*IdMember = std::move(id);
      value.*ActionMember = std::move(child);
      return Action{std::in_place_type<Case>, std::move(value)};
    } else {
      // A child action without a default: the case holds the id, then the action.
      return Action{std::in_place_type<Case>, Case{std::move(id), std::move(child)}};
    }
  }
  static const Case* extract(const Action& action) { return std::get_if<Case>(&action); }
};

// std::visit helper: overloaded{[](const A&) {...}, [](const B&) {...}}.
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

// A catch-all for several cases in one visitor arm: [](const OneOf<A, B> auto&) { ... }.
template <class T, class... C>
concept OneOf = (std::is_same_v<std::remove_cvref_t<T>, C> || ...);

}  // namespace Platform
