#pragma once

// A two-way edit of one field of a state, named by its path of member pointers:
//
//   store.send(Binding::set<&State::showTimePicker>(false));
//   if (binding.is<&State::task, &TaskDo::reminderIsAlarm>()) { ... }   // in the reducer
//
// The id a reducer tests is the address of a static descriptor made once per path, so comparing it
// costs a pointer comparison; the path's text ("task.reminderIsAlarm") is joined at compile time.

#include <any>
#include <stdexcept>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Describe.hpp"
#include "platform/Feature/TypeName.hpp"

namespace Platform {

namespace detail {

template <class Root, auto... Path>
struct BindingPath;

template <class Root, auto Member>
struct BindingPath<Root, Member> {
  using Traits = MemberPointer<decltype(Member)>;
  static_assert(std::is_same_v<typename Traits::Class, Root>,
                "each member of a binding path must belong to the previous member's type");
  using Leaf = typename Traits::Type;
  static Leaf& at(Root& root) { return root.*Member; }
};

template <class Root, auto Member, auto Next, auto... Rest>
struct BindingPath<Root, Member, Next, Rest...> {
  using Traits = MemberPointer<decltype(Member)>;
  static_assert(std::is_same_v<typename Traits::Class, Root>,
                "each member of a binding path must belong to the previous member's type");
  using Inner = BindingPath<typename Traits::Type, Next, Rest...>;
  using Leaf = typename Inner::Leaf;
  static Leaf& at(Root& root) { return Inner::at(root.*Member); }
};

template <auto... Path>
struct JoinedPath {
  static constexpr std::size_t size = ((memberName<Path>().size() + 1) + ...) - 1;
  static constexpr auto chars = [] {
    std::array<char, size + 1> out{};
    std::size_t at = 0;
    auto append = [&](std::string_view part) {
      if (at != 0) {
        out[at++] = '.';
      }
      for (const char c : part) {
        out[at++] = c;
      }
    };
    (append(memberName<Path>()), ...);
    return out;
  }();
  static constexpr std::string_view value{chars.data(), size};
};

}  // namespace detail

template <class State>
class BindingAction {
 public:
  template <auto... Path>
  using Leaf = typename detail::BindingPath<State, Path...>::Leaf;

  struct Descriptor {
    std::string_view path;
    void (*apply)(State&, const std::any&);
    bool (*equal)(const std::any&, const std::any&);
    std::string (*describe)(const std::any&);
  };

  template <auto... Path>
    requires(sizeof...(Path) > 0)
  static BindingAction set(Leaf<Path...> value) {
    return BindingAction(&descriptor<Path...>, std::any(std::move(value)));
  }

  template <auto... Path>
  bool is() const {
    return desc_ == &descriptor<Path...>;
  }

  // The new value, when this binding writes the given path.
  template <auto... Path>
  const Leaf<Path...>* value() const {
    return is<Path...>() ? std::any_cast<Leaf<Path...>>(&value_) : nullptr;
  }

  std::string_view path() const { return desc_->path; }
  void apply(State& state) const { desc_->apply(state, value_); }

  // "task.title = \"Milk\"".
  std::string description() const { return std::string(desc_->path) + " = " + desc_->describe(value_); }

  friend bool operator==(const BindingAction& a, const BindingAction& b) {
    return a.desc_ == b.desc_ && a.desc_->equal(a.value_, b.value_);
  }

 private:
  BindingAction(const Descriptor* desc, std::any value) : desc_(desc), value_(std::move(value)) {}

  // The value a descriptor's own binding holds; its type is the descriptor's leaf by construction.
  template <class Leaf>
  static const Leaf& held(const std::any& value) {
    const Leaf* leaf = std::any_cast<Leaf>(&value);
    if (leaf == nullptr) {
      throw std::logic_error("a binding holds a value of another type than its path");
    }
    return *leaf;
  }

  template <auto... Path>
  static constexpr Descriptor descriptor{
      detail::JoinedPath<Path...>::value,
      [](State& state, const std::any& value) {
        detail::BindingPath<State, Path...>::at(state) = held<Leaf<Path...>>(value);
      },
      [](const std::any& a, const std::any& b) {
        return Platform::equal(held<Leaf<Path...>>(a), held<Leaf<Path...>>(b));
      },
      [](const std::any& value) { return Platform::describeValue(held<Leaf<Path...>>(value)); },
  };

  const Descriptor* desc_;
  std::any value_;
};

}  // namespace Platform
