// vorna-load-fixture [--heavy] <data folder>: loads the Today page's fixture workspace (or with
// --heavy a heavy user's: the start-up bench's), dated for now in this computer's zone, into the
// data folder through the workspace import and marks onboarding finished there, so that
// `VORNA_HOME=<data folder> vorna` opens on the Today page with it. A developer tool: the folder is
// meant to be a scratch one, and one that holds a workspace already is refused.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <future>
#include <string_view>
#include <system_error>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreUnavailableError.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Tools/FixtureLoader.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"

namespace {

constexpr std::string_view usage =
    "Usage: vorna-load-fixture [--heavy] DATA_FOLDER\n"
    "Loads the Today page's sample workspace (3 areas, 8 projects, about 200 tasks dated around now),\n"
    "a personal calendar and a short conversation of today with the assistant\n"
    "into DATA_FOLDER, which must hold no workspace yet, and marks onboarding finished there.\n"
    "  --heavy  a heavy user's workspace instead: 50,000 tasks (10,000 open) in 60 projects,\n"
    "           20,000 events in four calendars and a Google account's cache of 5,000 events\n"
    "Then: VORNA_HOME=DATA_FOLDER vorna\n";

// The load, run on the pool (the main actor is then a serial executor over it); its outcome goes to
// `ended`, so the task itself never ends with an error nobody would see.
Platform::Async<void> loadAndTell(std::promise<void>* ended, bool heavy) {
  try {
    auto loading = heavy ? Vorna::Tools::loadHeavyFixture(Platform::Date::now(), Platform::Calendar::current())
                         : Vorna::Tools::loadFixture(Platform::Date::now(), Platform::Calendar::current());
    co_await std::move(loading);
    ended->set_value();
  } catch (...) {
    ended->set_exception(std::current_exception());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(usage.data(), stdout);
    return EXIT_SUCCESS;
  }
  const bool heavy = argc == 3 && std::string_view(argv[1]) == "--heavy";
  const char* const given = argv[argc - 1];
  if ((argc != 2 && !heavy) || given[0] == '\0' || given[0] == '-') {
    std::fputs(usage.data(), stderr);
    return EXIT_FAILURE;
  }

  std::error_code error;
  const auto folder = std::filesystem::absolute(given, error);
  if (!error) std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "vorna-load-fixture: cannot create the data folder %s: %s\n", given,
                 error.message().c_str());
    return EXIT_FAILURE;
  }
  // Every path the program derives from its data folder follows: the store, the settings, the
  // pending reminders, the export's place.
  setenv("VORNA_HOME", folder.c_str(), 1);

  // The pools come first: statics end in the reverse order they were made, and the dependency
  // registry's values (the store, the reminders' centre) hold strands that need their pool's
  // services while they are released at exit. (The program's main actor makes them first too.)
  static_cast<void>(Platform::Executors::pool());

  // The store opens as the program opens it (a damaged one is moved aside, one that cannot be used
  // now is left untouched).
  try {
    static_cast<void>(Platform::Dependency<Vorna::SwiftDataKey>{}());
  } catch (const Vorna::StoreUnavailableError& failure) {
    std::fprintf(stderr, "vorna-load-fixture: %s\n", failure.what());
    Platform::Executors::shutdown();
    return EXIT_FAILURE;
  }

  // Released only after the pools' threads are joined.
  std::promise<void> ended;
  auto outcome = ended.get_future();
  Platform::spawn(Platform::Executors::pool(), loadAndTell(&ended, heavy));
  int status = EXIT_SUCCESS;
  try {
    outcome.get();
    std::printf("The fixture is in %s. Start Vorna on it: VORNA_HOME='%s' vorna\n", folder.c_str(), folder.c_str());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vorna-load-fixture: %s\n", failure.what());
    status = EXIT_FAILURE;
  } catch (...) {
    std::fputs("vorna-load-fixture: the load failed for an unknown reason\n", stderr);
    status = EXIT_FAILURE;
  }
  // The imported reminders are scheduled in the pending list, written in the background: finish
  // that write before the pools stop.
  Platform::Dependency<Vorna::NotificationManagerProvider>{}()->center()->flush();
  Platform::Executors::shutdown();
  return status;
}
