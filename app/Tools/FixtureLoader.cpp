/*
 * Loads one of two sample workspaces into the program's data folder. Both loads keep the same
 * order: refuse a store with records, refuse calendar folders that exist, import the workspace,
 * then write the calendars and the remaining data. The refusals come first because every later
 * step writes. The import travels through a temporary export file and marks onboarding finished
 * once it has succeeded.
 */
#include "app/Tools/FixtureLoader.hpp"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/ExportedData.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/SwiftData/ExportedDataV1.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Tests/Today/TodayFixture.hpp"
#include "app/Tools/ChatThreadFixture.hpp"
#include "app/Tools/CompletedHistoryFixture.hpp"
#include "app/Tools/FixtureLoaderError.hpp"
#include "app/Tools/HeavyWorkspaceFixture.hpp"
#include "app/Tools/PersonalCalendarFixture.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Persistence/ModelContext.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Tools {

namespace {

// The records of the kinds an import writes, counted in one turn of the store.
Platform::Async<std::size_t> storedRecordCount(const std::shared_ptr<ModelActorDatabase>& db) {
  return db->run([](Platform::ModelContext& context) {
    return context.fetchCount<SDArea>() + context.fetchCount<SDProject>() +
           context.fetchCount<SDProjectSection>() + context.fetchCount<SDTaskDo>();
  });
}

// Joins the Today page's sample with the completed history, both made for the same now and
// calendar so their dates agree.
ExportedData fixtureWorkspace(Platform::Date now, const Platform::Calendar& calendar) {
  const auto fixture = Testing::TodayFixture::make(now, calendar);
  ExportedData data;
  data.areas = fixture.areas.elements();
  data.projects = fixture.projects.elements();
  data.tasks = fixture.tasks.elements();
  // A year of finished work, for the statistics page.
  for (auto& done : CompletedHistoryFixture::make(now, calendar)) data.tasks.push_back(std::move(done));
  return data;
}

// Refuses a store that holds any record an import writes.
Platform::Async<void> requireEmptyWorkspace() {
  // Held in this coroutine's frame because storedRecordCount takes the pointer by reference and
  // the result is awaited after that call has returned.
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto counting = storedRecordCount(db);
  // A single record of the four kinds is enough to refuse; the count and the folder go into the
  // message.
  if (const auto stored = co_await std::move(counting); stored > 0) {
    throw FixtureLoaderError(FixtureLoaderError::Code::workspaceNotEmpty,
                             fmt::format("{} records in {}", stored, Platform::AppPaths::dataDirectory().string()));
  }
}

// Imports the workspace through a data export, removed again whatever the outcome, and marks
// onboarding finished as its last step stores it.
Platform::Async<void> importWorkspace(ExportedData data) {
  const auto file = GeneralSettingsDatabase::writeExport(ExportedDataV1::fromCoreValues(data));
  // Holds an import error until the file has been removed, so removal is written once for both
  // outcomes and the caller still gets the original exception.
  std::exception_ptr failure;
  try {
    auto importing = GeneralSettingsDatabase::live().importData(file);
    co_await std::move(importing);
  } catch (...) {
    failure = std::current_exception();
  }
  // Passing an error code keeps a failed removal from throwing and hiding the import's own
  // failure.
  std::error_code ignored;  // a file left behind is replaced by the next export
  std::filesystem::remove(file, ignored);
  if (failure) std::rethrow_exception(failure);
  // Reached after a successful import alone, since a failure has been rethrown above.
  Platform::Shared finished{SharedKeys::finishedOnboarding};
  finished.withLock([](bool& value) { value = true; });
}

}  // namespace

Platform::Async<void> loadFixture(Platform::Date now, Platform::Calendar calendar) {
  auto checking = requireEmptyWorkspace();
  co_await std::move(checking);

  // The sample calendar joins no calendar of the same name.
  const auto calendars = Platform::CalendarStore::defaultRoot();
  // Looked at before the import, so a refusal leaves the store empty and the load can be tried
  // again elsewhere.
  if (std::filesystem::exists(calendars / "personal")) {
    throw FixtureLoaderError(FixtureLoaderError::Code::calendarExists, (calendars / "personal").string());
  }

  // The task is named first and then awaited, as with the check above; the import has to complete
  // before the calendars are written.
  auto importing = importWorkspace(fixtureWorkspace(now, calendar));
  co_await std::move(importing);

  PersonalCalendarFixture::write(calendars, now, calendar);
  // The sample is made again from the same now and calendar, because the first one went into the
  // import. The completed history is left out here: the thread needs open tasks.
  ChatThreadFixture::write(Testing::TodayFixture::make(now, calendar).tasks.elements(), now);
}

Platform::Async<void> loadHeavyFixture(Platform::Date now, Platform::Calendar calendar) {
  auto checking = requireEmptyWorkspace();
  co_await std::move(checking);
  const auto calendars = Platform::CalendarStore::defaultRoot();
  // Covers every folder that writeCalendars will create, not just the first.
  HeavyWorkspaceFixture::refuseExistingCalendars(calendars);  // before anything is written
  auto importing = importWorkspace(HeavyWorkspaceFixture::workspace(now, calendar));
  co_await std::move(importing);
  HeavyWorkspaceFixture::writeCalendars(calendars, now, calendar);
  // These events do not pass through the import: the event cache's own encoder makes the file, so
  // it has the form the cache uses.
  Platform::writeFileAtomically(SharedKeys::appGroupFileURL("allEvents.json"),
                                EventCacheManager::encodeCacheFile(HeavyWorkspaceFixture::googleEvents(now, calendar)));
}

}  // namespace Vorna::Tools
