#include "app/Sources/Data/Models/Panel.hpp"

std::size_t std::hash<Vorna::Panel>::operator()(const Vorna::Panel& panel) const noexcept {
  const auto position = static_cast<std::size_t>(panel.kind);
  if (panel.kind != Vorna::Panel::Kind::project) return std::hash<std::size_t>{}(position);
  const std::size_t id = std::hash<std::string>{}(panel.id);
  return position ^ (id + 0x9e3779b97f4a7c15ULL + (position << 6) + (position >> 2));
}
