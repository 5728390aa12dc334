/*
 * Keeps two fixed lists of icon names and tells whether a name belongs to the shorter one, whose
 * images the application draws itself. Both lists live in static storage, so the returned
 * references stay valid for the whole run.
 */
#include "core/Sources/DesignSystem/IconManager.hpp"

#include <algorithm>

namespace ZelCore {

const std::array<std::string_view, 69>& IconManager::projectIcons() {
  // The array size is part of the declared return type, so it changes together with the header. A
  // surplus name fails to compile, but a missing one would leave an empty name at the end.
  static constexpr std::array<std::string_view, 69> icons = {
      "heart.fill", "star.fill", "bolt.fill", "flame.fill", "moon.fill", "sun.max.fill", "beach.umbrella.fill",
      "basketball.fill", "dumbbell.fill", "figure.run", "folder.fill", "graduationcap.fill", "sparkle",
      "shield.righthalf.filled", "tray.fill", "book.closed.fill", "apple.terminal.fill", "lanyardcard.fill",
      "flag.pattern.checkered", "puzzlepiece.fill", "house.fill", "party.popper.fill", "tent.fill",
      "figure.surfing", "map.fill", "airplane", "pills.fill", "pawprint.fill", "cube.fill", "gamecontroller.fill",
      "globe", "globe.desk.fill", "staroflife.fill", "backpack.fill", "atom", "tag.fill", "medal.star.fill",
      "camera.fill", "gift.fill", "cart.fill", "paintbrush.fill", "balloon.2.fill", "chair.lounge.fill",
      "mountain.2.fill", "popcorn.fill", "headphones", "car.fill", "batteryblock.fill", "ladybug.fill",
      "music.note", "sailboat.fill", "movieclapper.fill", "carrot.fill", "banknote.fill", "screwdriver.fill", "tv",
      "waveform.path.ecg.rectangle.fill", "cup.and.heat.waves.fill", "water.waves", "externaldrive.fill",
      "briefcase.fill", "lamp.floor.fill", "shower.fill", "sofa.fill", "dpad.fill", "pencil", "server.rack",
      "bookmark.fill", "volleyball.fill"};
  return icons;
}

const std::array<std::string_view, 10>& IconManager::customIcons() {
  static constexpr std::array<std::string_view, 10> icons = {
      "calendar", "calendar.fill", "gear.fill", "person.fill", "planner", "planner.fill",
      "square.grid.2x2", "square.grid.2x2.fill", "star", "star.fill"};
  return icons;
}

// Only the custom list is searched. "star.fill" stands in both lists and so counts as custom,
// while "heart.fill" does not.
bool IconManager::isCustomIcon(std::string_view name) {
  const auto& icons = customIcons();
  return std::find(icons.begin(), icons.end(), name) != icons.end();
}

}  // namespace ZelCore
