/*
 * Maps a settings page to its title key, its symbol name and its tile colour, with one switch for
 * each. The sidebar button reads all three when it paints its row, so a new page needs a case in
 * every switch here as well as an entry in the header's array.
 */
#include "app/Sources/Settings/SettingsPage.hpp"

#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;

std::string settingsPageTitle(SettingsPage page) {
  switch (page) {
    case SettingsPage::profile: return "Profile";
    case SettingsPage::general: return "General";
    case SettingsPage::notifications: return "Notifications";
    case SettingsPage::connections: return "Connections";
    case SettingsPage::appearance: return "Appearance";
    case SettingsPage::dataAndSync: return "Data and Sync";
    case SettingsPage::stats: return "Stats";
    case SettingsPage::about: return "About";
  }
  // The switch has no default, so a compiler with switch warnings on can point out a page that was
  // left out. A value outside the enum ends here with an empty title.
  return "";
}

std::string settingsPageIcon(SettingsPage page) {
  switch (page) {
    case SettingsPage::profile: return "person.fill";
    case SettingsPage::general: return "gear.fill";
    case SettingsPage::notifications: return "bell.badge.fill";
    case SettingsPage::connections: return "baseball.diamond.bases";
    case SettingsPage::appearance: return "swatchpalette.fill";
    case SettingsPage::dataAndSync: return "cloud.fill";
    case SettingsPage::stats: return "chart.xyaxis.line";
    case SettingsPage::about: return "info.circle.fill";
  }
  return "";
}

ZelCore::ThemedColor settingsPageTileColor(SettingsPage page) {
  switch (page) {
    case SettingsPage::profile: return DC::customAccent();
    case SettingsPage::general: return DC::yellow();
    case SettingsPage::notifications: return DC::red();
    case SettingsPage::connections: return DC::orange();
    case SettingsPage::appearance: return DC::pink();
    case SettingsPage::dataAndSync: return DC::orange();
    case SettingsPage::stats: return DC::green();
    case SettingsPage::about: return DC::gray();
  }
  // A value outside the enum gets the same gray tile as the about page.
  return DC::gray();
}

}  // namespace Vorna
