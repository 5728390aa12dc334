#pragma once

#include <array>
#include <string>

#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna {

// The pages of the settings window, in the sidebar's order.
enum class SettingsPage { profile, general, notifications, connections, appearance, dataAndSync, stats, about };

inline constexpr std::array<SettingsPage, 8> allSettingsPages{
    SettingsPage::profile,    SettingsPage::general,     SettingsPage::notifications, SettingsPage::connections,
    SettingsPage::appearance, SettingsPage::dataAndSync, SettingsPage::stats,         SettingsPage::about};

// The page's title key, its symbol and the colour of its tile.
std::string settingsPageTitle(SettingsPage page);
std::string settingsPageIcon(SettingsPage page);
ZelCore::ThemedColor settingsPageTileColor(SettingsPage page);

}  // namespace Vorna
