#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Platform {

// Moves the items into the order given by `order`, where order[j] is the position of the item that
// belongs at j (a permutation of the positions), following the cycles in place: each item moves
// once, and no second list of the large items is made beside the first.
template <class T>
void moveIntoOrder(std::vector<T>& items, std::vector<std::size_t> order) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    T held = std::move(items[i]);
    std::size_t j = i;
    while (true) {
      const std::size_t from = order[j];
      order[j] = j;
      if (from == i) {
        items[j] = std::move(held);
        break;
      }
      items[j] = std::move(items[from]);
      j = from;
    }
  }
}

}  // namespace Platform
