#pragma once

// The three ways a parent runs a child feature, listed in the parent's children():
//
//   Platform::scope<&State::today, &TodayAction::action>(TodayFeature{})       // a child field
//   Platform::ifLet<&State::project, &ProjectAction::action>(ProjectFeature{})  // an optional child
//   Platform::ifLet<&State::editor, &EditorAction::id, &EditorAction::action>(EditorFeature{})  // named by id
//   Platform::forEach<&State::rows, &RowAction::id, &RowAction::action>(RowFeature{})  // a row each
//
// A child runs before its parent, on its part of the state, for every action of its case; its
// effects come back embedded in the parent's case, and its cancel ids are scoped to its place, so
// two rows (or a child and its parent) never cancel each other. An action for an absent optional
// child or an unknown row is dropped without complaint; every action still reaches the parent.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Describe.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Feature.hpp"
#include "platform/Feature/TypeName.hpp"

namespace Platform {

template <auto StateMember, auto ActionMember, Feature Child>
struct ScopeStep {
  Reducer<Child> child;

  template <class State, class Action>
  Effect<Action> run(State& state, const Action& action) const {
    using Path = ChildPath<Action, ActionMember>;
    const auto* childAction = Path::extract(action);
    if (childAction == nullptr) {
      return {};
    }
    Effect<typename Child::Action> effect = child.run(state.*StateMember, *childAction);
    if (effect.isNone()) {
      return {};
    }
    return std::move(effect).template map<Action>(&Path::embed, memberName<StateMember>());
  }
};

template <auto StateMember, auto ActionMember, Feature Child>
struct IfLetStep {
  Reducer<Child> child;

  template <class State, class Action>
  Effect<Action> run(State& state, const Action& action) const {
    using Path = ChildPath<Action, ActionMember>;
    const auto* childAction = Path::extract(action);
    auto& optionalChild = state.*StateMember;
    if (childAction == nullptr || !optionalChild) {
      return {};
    }
    Effect<typename Child::Action> effect = child.run(*optionalChild, *childAction);
    if (effect.isNone()) {
      return {};
    }
    return std::move(effect).template map<Action>(&Path::embed, memberName<StateMember>());
  }
};

// The scope of the cancel ids of the child named `id` at `member`: "rows[\"R1\"]".
template <class Id>
std::string identifiedScope(std::string_view member, const Id& id) {
  return std::string(member) + "[" + describe(id) + "]";
}

// An optional child named by its `id` field: the case carries the id of the child it was meant
// for, and an action for another child (a late answer of one replaced since) is dropped.
template <auto StateMember, auto IdMember, auto ActionMember, Feature Child>
struct IfLetIDStep {
  Reducer<Child> child;

  template <class State, class Action>
  Effect<Action> run(State& state, const Action& action) const {
    using Path = ElementPath<Action, IdMember, ActionMember>;
    const auto* element = Path::extract(action);
    auto& optionalChild = state.*StateMember;
    if (element == nullptr || !optionalChild || !(optionalChild->id == element->*IdMember)) {
      return {};
    }
    Effect<typename Child::Action> effect = child.run(*optionalChild, element->*ActionMember);
    if (effect.isNone()) {
      return {};
    }
    auto id = element->*IdMember;
    std::function<Action(typename Child::Action)> embed = [id](typename Child::Action childAction) {
      return Path::embed(id, std::move(childAction));
    };
    return std::move(effect).template map<Action>(embed, identifiedScope(memberName<StateMember>(), id));
  }
};

template <auto ArrayMember, auto IdMember, auto ActionMember, Feature Child>
struct ForEachStep {
  Reducer<Child> child;

  template <class State, class Action>
  Effect<Action> run(State& state, const Action& action) const {
    using Path = ElementPath<Action, IdMember, ActionMember>;
    const auto* element = Path::extract(action);
    if (element == nullptr) {
      return {};
    }
    auto* row = (state.*ArrayMember).findMutable(element->*IdMember);
    if (row == nullptr) {
      return {};
    }
    Effect<typename Child::Action> effect = child.run(*row, element->*ActionMember);
    if (effect.isNone()) {
      return {};
    }
    auto id = element->*IdMember;
    const std::string scope = identifiedScope(memberName<ArrayMember>(), id);
    std::function<Action(typename Child::Action)> embed = [id](typename Child::Action childAction) {
      return Path::embed(id, std::move(childAction));
    };
    return std::move(effect).template map<Action>(embed, scope);
  }
};

template <auto StateMember, auto ActionMember, Feature Child>
ScopeStep<StateMember, ActionMember, Child> scope(Child child = {}) {
  return {Reducer<Child>{std::move(child)}};
}

template <auto StateMember, auto ActionMember, Feature Child>
IfLetStep<StateMember, ActionMember, Child> ifLet(Child child = {}) {
  return {Reducer<Child>{std::move(child)}};
}

template <auto StateMember, auto IdMember, auto ActionMember, Feature Child>
IfLetIDStep<StateMember, IdMember, ActionMember, Child> ifLet(Child child = {}) {
  return {Reducer<Child>{std::move(child)}};
}

template <auto ArrayMember, auto IdMember, auto ActionMember, Feature Child>
ForEachStep<ArrayMember, IdMember, ActionMember, Child> forEach(Child child = {}) {
  return {Reducer<Child>{std::move(child)}};
}

}  // namespace Platform
