/*
 * Supplies the compiled parts behind the shared keys: the JSON coding of the user calendar, the
 * paths of the key files, and the single instance of each listed box and handle type. For a group
 * file, the one-argument function gathers the real folders and hands them to the three-argument
 * one, which picks the folder and copies an older file over when needed.
 */
#include "app/Sources/Data/Models/SharedKeys.hpp"

#include <system_error>

#include "app/Sources/Data/Models/AppGroupContainer.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Log/Logger.hpp"

void Platform::SharedCoding<ZelCore::UserCalendar>::encode(const ZelCore::UserCalendar& calendar, Json& out) {
  out = calendar.toJson();
}

ZelCore::UserCalendar Platform::SharedCoding<ZelCore::UserCalendar>::decode(const Json& in) {
  return ZelCore::UserCalendar::decode(in);
}

namespace Vorna::SharedKeys {

namespace fs = std::filesystem;

namespace {
const Platform::Logger& sharedStateLogger() {
  static const Platform::Logger logger("SharedState");
  return logger;
}
}  // namespace

fs::path appGroupFileURL(std::string_view name) {
  // The name is converted before the call, so the old and the new path end in the same file name.
  return appGroupFileURL(GoogleServiceSettings::dataFileName(name), Platform::AppPaths::dataDirectory(),
                         AppGroupContainer::url());
}

fs::path appGroupFileURL(std::string_view name, const fs::path& oldBase, const std::optional<fs::path>& container) {
  const fs::path base = container ? *container / "Application Support" : oldBase;
  std::error_code ignored;
  fs::create_directories(base, ignored);  // a failure shows up when the file is written

  const fs::path target = base / name;
  const fs::path oldFile = oldBase / name;
  // Without a container both paths are the same file, so there is nothing to copy.
  if (target == oldFile) return target;
  // An existing target wins over the older file. If the check itself fails, the target counts as
  // present and no copy is tried.
  if (std::error_code error; fs::exists(target, error) || error) return target;
  if (std::error_code error; !fs::exists(oldFile, error)) return target;

  // Copied, never moved: an older installation keeps its data where it was.
  std::error_code error;
  // With `none`, a target created since the check above is reported as an error instead of being
  // overwritten.
  fs::copy_file(oldFile, target, fs::copy_options::none, error);
  if (error) {
    sharedStateLogger().error("Failed to migrate support file {} to app group storage: {}",
                              Platform::priv(std::string(name)), Platform::priv(error.message()));
  }
  // Returned even after a failed copy; while the target is still missing, the next call tries
  // again.
  return target;
}

fs::path cachesFileURL(std::string_view name) {
  const fs::path folder = Platform::AppPaths::cacheDirectory();
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder / name;
}

}  // namespace Vorna::SharedKeys

// Variadic because a type such as `std::map<std::string, Platform::Date>` contains a comma, which
// would split it into two macro arguments.
#define VORNA_SHARED_BOX_INSTANCE(...)                        \
  template class Platform::detail::SharedBox<__VA_ARGS__>; \
  template class Platform::Shared<__VA_ARGS__>;
VORNA_SHARED_KEY_VALUE_TYPES(VORNA_SHARED_BOX_INSTANCE)
#undef VORNA_SHARED_BOX_INSTANCE
