#pragma once

#include <filesystem>

namespace Platform {

// The program's folders. VORNA_HOME, when set, holds everything (tests always set it); otherwise the
// XDG base directories decide. Every call reads the environment anew, so a test that points
// VORNA_HOME elsewhere is followed at once. Nothing here creates a folder; writers do.
struct AppPaths {
  static std::filesystem::path dataDirectory();      // $VORNA_HOME, else $XDG_DATA_HOME/vorna
  static std::filesystem::path cacheDirectory();     // $VORNA_HOME/cache, else $XDG_CACHE_HOME/vorna
  static std::filesystem::path logDirectory();       // $VORNA_HOME/log, else $XDG_STATE_HOME/vorna/log
  static std::filesystem::path settingsFile();       // settings.json in the data folder
  static std::filesystem::path calendarsDirectory();  // $VORNA_CALENDARS, else calendars/ in data
  static std::filesystem::path calendarHistoryDirectory();  // calendar-history/ in the data folder
};

}  // namespace Platform
