/*
 * Works out where the program keeps its files from environment variables and fixed names below
 * them. environmentPath reads a variable, homeFolder and xdgBase supply the defaults, and the
 * settings and calendar paths build on dataDirectory.
 */
#include "platform/Base/AppPaths.hpp"

#include <cstdlib>
#include <string>

namespace Platform {

namespace {

std::filesystem::path environmentPath(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so callers need to test only the path for emptiness.
  if (value == nullptr || *value == '\0') return {};
  return value;
}

std::filesystem::path homeFolder() {
  auto home = environmentPath("HOME");
  // Without HOME the defaults land below the system's temporary folder.
  return home.empty() ? std::filesystem::temp_directory_path() : home;
}

// An XDG variable if set to an absolute path (relative ones are invalid and ignored), else its
// default below the home folder.
std::filesystem::path xdgBase(const char* variable, const char* fallbackBelowHome) {
  auto value = environmentPath(variable);
  if (!value.empty() && value.is_absolute()) return value;
  return homeFolder() / fallbackBelowHome;
}

}  // namespace

std::filesystem::path AppPaths::dataDirectory() {
  if (auto home = environmentPath("VORNA_HOME"); !home.empty()) return home;
  return xdgBase("XDG_DATA_HOME", ".local/share") / "vorna";
}

std::filesystem::path AppPaths::cacheDirectory() {
  if (auto home = environmentPath("VORNA_HOME"); !home.empty()) return home / "cache";
  return xdgBase("XDG_CACHE_HOME", ".cache") / "vorna";
}

std::filesystem::path AppPaths::logDirectory() {
  if (auto home = environmentPath("VORNA_HOME"); !home.empty()) return home / "log";
  return xdgBase("XDG_STATE_HOME", ".local/state") / "vorna" / "log";
}

std::filesystem::path AppPaths::settingsFile() { return dataDirectory() / "settings.json"; }

std::filesystem::path AppPaths::calendarsDirectory() {
  // VORNA_CALENDARS is asked first, so it wins over VORNA_HOME, while calendarHistoryDirectory
  // stays in the data folder.
  if (auto calendars = environmentPath("VORNA_CALENDARS"); !calendars.empty()) return calendars;
  return dataDirectory() / "calendars";
}

std::filesystem::path AppPaths::calendarHistoryDirectory() {
  return dataDirectory() / "calendar-history";
}

}  // namespace Platform
