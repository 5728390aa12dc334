/*
 * Runs the export, import and wipe behind the data page. An export takes two actions: the first
 * produces a file and parks it in pendingExport, the second copies it to the chosen place. Import
 * and wipe run as coroutines outside the reducer; the import answers with an action, while the
 * wipe reports through WarningHelper. Error and success lines in the state share one timer that
 * clears them.
 */
#include "app/Sources/Settings/DataAndSync/DataAndSyncFeature.hpp"

#include <chrono>
#include <filesystem>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {
using namespace std::chrono_literals;
using DataSend = Platform::Send<DataAndSyncFeature::Action>;
constexpr auto messageDuration = 2000ms;

const Platform::Logger& dataLogger() {
  static const Platform::Logger logger{"DataAndSync"};
  return logger;
}

// Sends exactly one of ImportFailed and ImportFinished once the read has ended; the reducer relies
// on that to reset isLoading. The arguments are taken by value because they must outlive each
// suspension.
Platform::Async<void> importing(DataSend send, DataManager data, std::filesystem::path file) {
  std::exception_ptr failure;
  try {
    auto reading = data.settingsDB->importData(file);
    co_await std::move(reading);
  } catch (...) {
    // Kept for later because co_await cannot be used inside a handler.
    failure = std::current_exception();
  }
  if (failure) {
    const std::string description = Platform::describeException(failure);
    dataLogger().error("Error importing app data: {}", Platform::priv(description));
    auto sending = send(DataAndSyncFeature::ImportFailed{description});
    co_await std::move(sending);
    co_return;
  }
  auto sending = send(DataAndSyncFeature::ImportFinished{});
  co_await std::move(sending);
}

// The wipe, in order, stopping at the first failed deletion; the event cache and the planner's
// events go in every case.
Platform::Async<void> deletingAllDeviceData(DataSend, DataManager data, std::shared_ptr<ModelActorDatabase> db,
                                            std::shared_ptr<const FirestoreClient> cloud, std::function<void()> clearUndo,
                                            std::shared_ptr<EventCacheManager> eventCache) {
  // Stands outside the try block, so sync stays off even if the wipe fails partway.
  Platform::Shared(SharedKeys::cloudSync).withLock([](bool& value) { value = false; });
  // No remote change may land while the records go.
  if (cloud) cloud->detachListeners();
  std::exception_ptr failure;
  try {
    // First in the sequence: if this throws, no record has been deleted yet.
    auto reminders = UserDatabase::removeStoredTaskReminders();
    co_await std::move(reminders);
    // A lambda coroutine reaches its captures through the lambda object, so that object must
    // outlive the task. Here both it and db live in this coroutine's frame until each save has
    // been awaited.
    const auto saved = [&db]() -> Platform::Async<void> {
      // The deletions stay pending in the store's context until saved: a quit would bring them back.
      auto saving = db->save();
      co_await std::move(saving);
    };
    // Each kind of record is deleted and saved before the next is touched. If deleting the
    // sections throws, tasks and projects are already gone for good, while areas, user info,
    // streaks and tags are still there.
    auto tasks = data.taskDB->deleteAllTasks();
    co_await std::move(tasks);
    auto savingTasks = saved();
    co_await std::move(savingTasks);
    auto projects = data.projectDB->deleteAllProjects();
    co_await std::move(projects);
    // Runs only after the projects were deleted without an error, and before that deletion is
    // saved.
    UserDatabase::publishBuiltInProjectsOnly();
    auto savingProjects = saved();
    co_await std::move(savingProjects);
    auto sections = data.sectionDB->deleteAllSections();
    co_await std::move(sections);
    auto savingSections = saved();
    co_await std::move(savingSections);
    auto areas = data.areaDB->deleteAllAreas();
    co_await std::move(areas);
    auto savingAreas = saved();
    co_await std::move(savingAreas);
    auto user = data.userDB->deleteUserInfo();
    co_await std::move(user);
    auto savingUser = saved();
    co_await std::move(savingUser);
    auto streaks = data.streakDB->deleteAllStreakData();
    co_await std::move(streaks);
    auto savingStreaks = saved();
    co_await std::move(savingStreaks);
    auto tags = data.tagDB->deleteAllTags();
    co_await std::move(tags);
    auto savingTags = saved();
    co_await std::move(savingTags);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The cause goes to the log alone; the warning below carries just a title.
    dataLogger().error("Error deleting all local data: {}", Platform::priv(Platform::describeException(failure)));
    WarningHelper::showWarning(DataAndSyncFeature::deleteFailedTitle, std::nullopt, WarningType::error);
  } else {
    WarningHelper::showWarning(DataAndSyncFeature::deletedTitle, std::nullopt, WarningType::success);
  }
  auto cache = eventCache->deleteCache();
  co_await std::move(cache);
  Platform::Shared(SharedKeys::allEvents).set({});
  // Undo steps are dropped after a failed wipe too, since some of the records they refer to may
  // already be gone. The callback belongs to the main window, hence the hop to the main actor.
  auto onMain = Platform::MainActor::run([clearUndo] {
    if (clearUndo) clearUndo();
  });
  co_await std::move(onMain);
}
}  // namespace

DataAndSyncFeature::Effect DataAndSyncFeature::reduce(State& state, const Action& action) const {
  // All messages share one debounce id, so a newer one restarts the wait. With a message at 0 s
  // and another at 1.5 s, both lines are cleared at 3.5 s, not at 2 s.
  const auto expiring = [] { return Effect::send(MessageExpired{}).debounce(CancelID::message, messageDuration); };
  return std::visit(
      Platform::overloaded{
          [&](const ExportTapped&) {
            // Without a file there is no exception to describe, so a fixed text is shown and
            // pendingExport is left as it was.
            const auto file = dataManager().settingsDB->exportData();
            if (!file) {
              dataLogger().error("Error exporting app data because no export URL was produced");
              state.errorDescription = exportFailedText;
              return expiring();
            }
            state.pendingExport = *file;
            return Effect::none();
          },
          [&](const ExportDestinationChosen& chosen) {
            // Taking the path out clears it whether the user chose a place or cancelled, so a
            // second answer finds no export and writes nothing.
            const auto source = std::exchange(state.pendingExport, std::nullopt);
            if (!chosen.destination || !source) return Effect::none();  // cancelled: nothing written
            try {
              const auto contents = Platform::readFileIfExists(*source);
              // Turns a missing file into an exception, so that it is logged and shown by the same
              // handler as a failed write.
              if (!contents) throw std::runtime_error("The exported file is gone.");
              Platform::writeFileAtomically(*chosen.destination, *contents);
              // Replaces the permission bits instead of adding to them, leaving read and write for
              // the owner only. It follows the write because the file must exist by then.
              std::filesystem::permissions(*chosen.destination,
                                           std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                           std::filesystem::perm_options::replace);
            } catch (...) {
              const std::string description = Platform::describeException(std::current_exception());
              dataLogger().error("Error saving the exported app data: {}", Platform::priv(description));
              state.errorDescription = description;
              return expiring();
            }
            return Effect::none();
          },
          [&](const ImportFileChosen& chosen) {
            // A second file chosen while an import runs is dropped, not queued.
            if (state.isLoading) return Effect::none();
            state.isLoading = true;
            // Clears the previous result so that it does not stand beside the running import.
            state.errorDescription.reset();
            state.showSuccessMessage = false;
            return Effect::run(&importing, dataManager(), chosen.file);
          },
          [&](const ImportFinished&) {
            state.isLoading = false;
            state.showSuccessMessage = true;
            return expiring();
          },
          [&](const ImportFailed& failed) {
            state.isLoading = false;
            state.errorDescription = failed.description;
            return expiring();
          },
          [&](const MessageExpired&) {
            // Clears both lines, so the same action serves errors and successes.
            state.errorDescription.reset();
            state.showSuccessMessage = false;
            return Effect::none();
          },
          [&](const DeleteTapped&) {
            // Only opens the question; nothing is deleted before DeleteConfirmed arrives.
            state.showDeleteConfirmation = true;
            return Effect::none();
          },
          [&](const DeleteCancelled&) {
            state.showDeleteConfirmation = false;
            return Effect::none();
          },
          [&](const DeleteConfirmed&) {
            state.showDeleteConfirmation = false;
            // The dependencies are resolved here and handed over as arguments, in the order
            // deletingAllDeviceData lists them after its send parameter.
            return Effect::run(&deletingAllDeviceData, dataManager(), swiftData(), firestoreClient(), clearUndoHistory(),
                               eventCacheManager());
          },
      },
      action);
}

}  // namespace Vorna
