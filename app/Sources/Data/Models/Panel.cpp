/*
 * Hashes a page by its kind and adds the id only for a project, so equal panels hash alike.
 */
#include "app/Sources/Data/Models/Panel.hpp"

#include "core/Sources/Utils/Hashing.hpp"

std::size_t std::hash<Vorna::Panel>::operator()(const Vorna::Panel& panel) const noexcept {
  const auto position = static_cast<std::size_t>(panel.kind);
  if (panel.kind != Vorna::Panel::Kind::project) return std::hash<std::size_t>{}(position);
  std::size_t seed = position;
  ZelCore::hashCombine(seed, panel.id);
  return seed;
}
