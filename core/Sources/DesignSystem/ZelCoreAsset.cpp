/*
 * Holds the colour table and resolves names against it. findColor leaves a missing name to its
 * caller, while ZelCoreColors::color replaces it with a transparent colour and logs it.
 */
#include "core/Sources/DesignSystem/ZelCoreAsset.hpp"

#include <mutex>
#include <set>

#include "platform/Log/Logger.hpp"

namespace ZelCore {

namespace ZelCoreAsset {

const std::vector<ColorAsset>& colors() {
  // A calm desktop look: white and soft greys by day, deep greys by night, one blue accent.
  static const std::vector<ColorAsset> catalogue = {
      {accentColor, "3E95FF", "4A9DFF"},
      {background, "FFFFFF", "1C1C1E"},
      {border, "E2E2E6", "3A3A3E"},
      {darkGray, "48484A", "AEAEB2"},
      {gray, "8E8E93", "98989D"},
      {lightGray, "BCBCC0", "6C6C70"},
      {neutral, "1D1D1F", "F2F2F4"},
      {secondaryBackground, "F4F4F6", "2A2A2D"},
      {sidebarBackground, "EFEFF2", "232326"},
  };
  return catalogue;
}

// Scans the table in order and parses the hex texts on each call; the comparison is
// case-sensitive.
std::optional<ThemedColor> findColor(std::string_view name) {
  for (const auto& asset : colors()) {
    if (asset.name == name) return ThemedColor{Color::fromHex(asset.light), Color::fromHex(asset.dark)};
  }
  return std::nullopt;
}

}  // namespace ZelCoreAsset

ThemedColor ZelCoreColors::color() const {
  if (auto found = ZelCoreAsset::findColor(name_)) return *found;
  // The set of reported names is shared by all instances and threads, hence the lock. A name that
  // is found returns before reaching it.
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::scoped_lock lock(mutex);
  // The insertion succeeds only for a name not seen before, which limits the log to one line per
  // name.
  if (reported.insert(name_).second) {
    static const Platform::Logger logger("DesignSystem");
    logger.error("Unable to load color asset named {}.", Platform::pub(name_));
  }
  const Color clear{0, 0, 0, 0};
  return {clear, clear};
}

}  // namespace ZelCore
