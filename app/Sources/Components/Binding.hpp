#pragma once

#include <functional>
#include <utility>

namespace Vorna {

// A two-way binding to a value the owner keeps: controls read it and write through it.
template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(T)> set;

  static Binding constant(T value) {
    return {[value] { return value; }, [](T) {}};
  }
};

}  // namespace Vorna
