#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace Platform {

// Folds one value's hash into a running seed; records hash their fields in declaration order.
template <class T>
void hashCombine(std::size_t& seed, const T& value) {
  seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// An absent optional contributes a marker of its own, so absent and any present value differ.
template <class T>
void hashCombine(std::size_t& seed, const std::optional<T>& value) {
  hashCombine(seed, value.has_value());
  if (value) {
    hashCombine(seed, *value);
  }
}

template <class T>
void hashCombine(std::size_t& seed, const std::vector<T>& values) {
  hashCombine(seed, values.size());
  for (const T& value : values) {
    hashCombine(seed, value);
  }
}

}  // namespace Platform
