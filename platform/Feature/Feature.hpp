#pragma once

// A feature is a default-constructible struct with a State (a value with ==), an Action (a variant
// of case structs) and a reduce function; it may declare child features and a CancelID enum:
//
//   struct SearchFeature {
//     struct State { ...; bool operator==(const State&) const = default; VORNA_FIELDS(State, ...) };
//     struct QueryChanged { std::string text; };
//     using Action = std::variant<Platform::BindingAction<State>, QueryChanged, ...>;
//     using Effect = Platform::Effect<Action>;
//     enum class CancelID { search };
//     static auto children() { return Platform::steps(Platform::scope<...>(ChildFeature{})); }
//     Effect reduce(State& state, const Action& action) const;
//   };
//
// For every action the store runs, in order: the binding step (a BindingAction case is applied to
// the state), the children in their listed order, then the feature's own reduce; the effects of
// all three are merged, children's first.

#include <concepts>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/SharedValues.hpp"

namespace Platform {

template <class F>
concept Feature = std::default_initializable<F> && requires(const F feature, typename F::State& state,
                                                            const typename F::Action& action) {
  requires std::equality_comparable<typename F::State>;
  requires VariantType<typename F::Action>;
  { feature.reduce(state, action) } -> std::same_as<Effect<typename F::Action>>;
};

template <class F>
concept HasChildren = requires { F::children(); };

// A feature with its children, built once per store so that running an action never constructs a
// feature value.
template <Feature F>
struct Reducer {
  using State = typename F::State;
  using Action = typename F::Action;

  static auto makeChildren() {
    if constexpr (HasChildren<F>) {
      return F::children();
    } else {
      return std::tuple<>{};
    }
  }

  F feature{};
  decltype(makeChildren()) children = makeChildren();

  Effect<Action> run(State& state, const Action& action) const {
    if constexpr (HasCase<Action, BindingAction<State>>) {
      if (const auto* binding = std::get_if<BindingAction<State>>(&action)) {
        binding->apply(state);
      }
    }
    if constexpr (std::tuple_size_v<decltype(children)> == 0) {
      return feature.reduce(state, action);
    } else {
      Effect<Action> fromChildren = std::apply(
          [&](const auto&... step) { return Effect<Action>::merge(step.run(state, action)...); }, children);
      return Effect<Action>::merge(std::move(fromChildren), feature.reduce(state, action));
    }
  }
};

// The children of a feature, in the order they run.
template <class... Step>
auto steps(Step... step) {
  return std::tuple<Step...>(std::move(step)...);
}

}  // namespace Platform
