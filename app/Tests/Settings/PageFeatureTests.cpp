#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "app/Sources/Settings/DataAndSync/CloudSyncFeature.hpp"
#include "app/Sources/Settings/DataAndSync/DataAndSyncFeature.hpp"
#include "app/Sources/Settings/NotificationsSettings/DefaultEventNotificationChoices.hpp"
#include "app/Sources/Settings/NotificationsSettings/NotificationsSettingsFeature.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

using Vorna::CloudSyncFeature;
using Vorna::DataAndSyncFeature;
using Vorna::DefaultEventNotificationChoices;
using Vorna::EventNotificationType;
using Vorna::NotificationsSettingsFeature;
namespace SharedKeys = Vorna::SharedKeys;
using namespace std::chrono_literals;
using Kind = EventNotificationType::Kind;

namespace {

struct PageCalls {
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  // Hands over the entries and leaves an empty log, so a second take with no call in between
  // returns nothing.
  std::vector<std::string> take() { return std::exchange(*log, {}); }
};

struct PageTracker final : Vorna::AppTracker {
  PageCalls calls;
  // Events are dropped, so the exact comparison of the log covers screens alone.
  void trackEvent(Event, const Properties&) const override {}
  void trackScreen(View view) const override { calls.log->push_back("screen " + std::string(rawValue(view))); }
};

struct ScriptedModel final : Platform::LanguageModel {
  std::optional<std::string> answer;
  // The base class gets a closure that returns default settings; the answer comes from the test
  // and no model is contacted.
  explicit ScriptedModel(std::optional<std::string> model) : LanguageModel([] { return Settings{}; }), answer(std::move(model)) {}
  Platform::Async<std::optional<std::string>> availability() override { co_return answer; }
};

struct CountingNudges final : Vorna::EventNudgeScheduler {
  PageCalls calls;
  Platform::Async<void> refreshNudges() const override {
    calls.log->push_back("refreshNudges");
    co_return;
  }
};

// The two flags fail the two calls independently. Both calls are logged, while the remaining
// overrides do nothing and leave no trace in the log.
struct ScriptedSync final : Vorna::SyncManager {
  PageCalls calls;
  bool fails = false;
  bool uploadFails = false;
  Platform::Async<void> syncLocalChanges() override {
    // Logged before the throw, so a failed call still counts as made. The same holds for
    // performSync.
    calls.log->push_back("syncLocalChanges");
    if (uploadFails) throw std::runtime_error("No network.");
    co_return;
  }
  Platform::Async<void> performSync() override {
    calls.log->push_back("performSync");
    if (fails) throw std::runtime_error("The database refused the request.");
    co_return;
  }
  Platform::Async<void> refreshForegroundTaskGraph() override { co_return; }
  Platform::Async<void> refreshForegroundEvents() override { co_return; }
  Platform::Async<void> setMaintenanceActivityMode(Vorna::SyncMaintenanceActivityMode, std::uint64_t) override { co_return; }
  std::optional<Vorna::SyncMaintenanceActivityMode> maintenanceActivityMode() const override { return std::nullopt; }
};

// The account details are the same for each state, so a difference in outcome can come only from
// the state. The optional return type lets a table row hold either this or no account at all.
std::optional<Vorna::AuthState> auth(Vorna::AuthenticationState state) {
  return Vorna::AuthState(state, "Ada", "ada@example.com", "", std::nullopt, Vorna::UserInfo::blank());
}

std::optional<std::string> warningTitle() {
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  return warning ? std::optional(warning->title) : std::nullopt;
}

// The cloud set up through the local fake's address, so sync may be switched on.
struct FakeCloud {
  // The environment belongs to the whole process, so this object must exist before a feature state
  // that should find the cloud configured is built. The last argument, 1, overwrites a value
  // already set.
  FakeCloud() {
    ::setenv("VORNA_CLOUD_SERVICE", "http://127.0.0.1:9", 1);
    ::setenv("VORNA_CLOUD_DATABASE", "http://127.0.0.1:9", 1);
  }
  // Removes the variables, so a later case in the same process does not inherit the configuration.
  ~FakeCloud() {
    ::unsetenv("VORNA_CLOUD_SERVICE");
    ::unsetenv("VORNA_CLOUD_DATABASE");
  }
};

}  // namespace

// Pressing a choice that is present removes it, and pressing an absent one appends it. The order
// is that of the presses, not of the times: 15 minutes before, then start of event, stays in that
// order. The title joins the choices with a comma, and an empty list reads "None".
TEST(DefaultEventNotificationChoices, pressesAndTitles) {
  // 1200 is in seconds: the title shows it as 1200 / 60 = 20 minutes, with six decimals.
  const EventNotificationType custom = EventNotificationType::custom(1200);
  const struct {
    std::vector<EventNotificationType> before;
    EventNotificationType pressed;
    std::vector<EventNotificationType> after;
    const char* title;
  } cases[] = {
      {{Kind::tenMinutesBefore}, Kind::tenMinutesBefore, {}, "None"},
      {{}, Kind::fifteenMinutesBefore, {Kind::fifteenMinutesBefore}, "15 minutes before"},
      {{Kind::fifteenMinutesBefore}, Kind::startOfEvent, {Kind::fifteenMinutesBefore, Kind::startOfEvent},
       "15 minutes before, At start of event"},
      {{Kind::fiveMinutesBefore, custom, Kind::fiveMinutesBefore}, Kind::fiveMinutesBefore, {custom}, "Custom (20.000000 minutes before)"},
      {{custom}, Kind::tenMinutesBefore, {custom, Kind::tenMinutesBefore}, "Custom (20.000000 minutes before), 10 minutes before"},
  };
  for (const auto& c : cases) {
    // Removal takes out every equal entry, not just the first: five minutes, custom, five minutes
    // becomes custom alone when five minutes is pressed.
    const auto after = DefaultEventNotificationChoices::toggled(c.before, c.pressed);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(DefaultEventNotificationChoices::title(after), c.title);
  }
}

TEST(NotificationsSettingsFeature, theModelDecidesTheBlockAndSwitchingOnRefreshesTheNudges) {
  for (const bool available : {true, false}) {
    SCOPED_TRACE(available ? "a model answers" : "no model");
    // A new home for each run, so the defaults checked below hold again after the first run has
    // changed them.
    Platform::SharedTesting::TemporaryHome home;
    auto tracker = std::make_shared<PageTracker>();
    auto nudges = std::make_shared<CountingNudges>();
    auto model = std::make_shared<ScriptedModel>(available ? std::optional<std::string>("tiny") : std::nullopt);
    Platform::TestStore<NotificationsSettingsFeature> store{NotificationsSettingsFeature::State{}, [&](auto& values) {
                                                              values.template set<Vorna::AppTrackerKey>(tracker);
                                                              values.template set<Vorna::OnDeviceModelKey>(model);
                                                              values.template set<Vorna::EventNudgeSchedulerKey>(nudges);
                                                            }};
    EXPECT_TRUE(store.state().morningOverview.value());
    EXPECT_FALSE(store.state().personalizedNotifications.value());
    EXPECT_EQ(store.state().defaultEventNotifications.value(), std::vector<EventNotificationType>{Kind::tenMinutesBefore});
    store.send(NotificationsSettingsFeature::Appeared{});
    // The answer comes back as an action. "tiny" gives the available state with that name; no
    // answer gives the unavailable state with an empty name.
    store.receive(NotificationsSettingsFeature::ModelChecked{model->answer}, [&](auto& s) {
      s.model = available ? NotificationsSettingsFeature::Model::available : NotificationsSettingsFeature::Model::unavailable;
      s.modelName = model->answer.value_or("");
    });
    EXPECT_EQ(tracker->calls.take(), std::vector<std::string>{"screen Notification Settings"});

    store.send(NotificationsSettingsFeature::PersonalizedSwitched{true}, [](auto& s) { s.personalizedNotifications.set(true); });
    // The refresh sends no action back to receive, so the loop is run until idle before the log is
    // read. Both runs expect one refresh: it does not depend on whether a model answered.
    store.runUntilIdle();
    EXPECT_EQ(nudges->calls.take(), std::vector<std::string>{"refreshNudges"});
    store.send(NotificationsSettingsFeature::PersonalizedSwitched{false}, [](auto& s) { s.personalizedNotifications.set(false); });
    store.runUntilIdle();
    EXPECT_TRUE(nudges->calls.take().empty()) << "switching off starts nothing";

    store.send(NotificationsSettingsFeature::MorningOverviewSwitched{false}, [](auto& s) { s.morningOverview.set(false); });
    // The default of ten minutes before is still set, so the pressed choice is added after it.
    store.send(NotificationsSettingsFeature::ChoicePressed{Kind::startOfEvent},
               [](auto& s) { s.defaultEventNotifications.set({Kind::tenMinutesBefore, Kind::startOfEvent}); });
    // Read through a separate handle, which shows that the switch reached the shared value and not
    // just the feature's state.
    EXPECT_FALSE(Platform::Shared(SharedKeys::morningOverview).value());
  }
}

// The rows vary one condition at a time around the single one that permits sync: an authenticated
// user and a configured cloud. A sign-in still under way does not count.
TEST(CloudSyncFeature, onlyASignedInUserOfAConfiguredCloudMaySwitchItOn) {
  using State = Vorna::AuthenticationState;
  const struct {
    std::optional<Vorna::AuthState> auth;
    bool configured;
    bool canEnable;
  } cases[] = {{std::nullopt, true, false},
               {auth(State::authenticating), true, false},
               {auth(State::unauthenticated), true, false},
               {auth(State::authenticated), true, true},
               {auth(State::authenticated), false, false}};
  for (const auto& c : cases) {
    // Optional, so that only configured rows set the environment. It is destroyed at the end of
    // each pass, which leaves the last row without a configuration.
    std::optional<FakeCloud> cloud;
    if (c.configured) cloud.emplace();
    Platform::SharedTesting::TemporaryHome home;
    Platform::Shared(SharedKeys::authState).set(c.auth);
    // Switched on beforehand, so that forcing it off on appearance is a visible change.
    Platform::Shared(SharedKeys::cloudSync).set(true);
    // Built after the environment, the account and the switch are in place, because the checks
    // below depend on all three.
    const CloudSyncFeature::State state;
    EXPECT_EQ(state.canEnableCloudSync(), c.canEnable);
    // The problem text concerns the configuration alone: it is empty for a signed-out user of a
    // configured cloud, although sync cannot be enabled there.
    EXPECT_EQ(state.configurationProblem.empty(), c.configured);
    auto sync = std::make_shared<ScriptedSync>();
    Platform::TestStore<CloudSyncFeature> store{state, [&](auto& values) { values.template set<Vorna::SyncManagerKey>(sync); }};
    // Shown without a usable account, sync is forced off; with one it stays as it was.
    store.send(CloudSyncFeature::Appeared{}, [&](auto& s) {
      if (!c.canEnable) s.cloudSync.set(false);
    });
    if (!c.canEnable) {
      // No closure, so the state must stay as it is: the request is refused in the feature itself,
      // and the sync manager is not called.
      store.send(CloudSyncFeature::Switched{true});
      store.runUntilIdle();
      EXPECT_TRUE(sync->calls.take().empty());
      EXPECT_FALSE(Platform::Shared(SharedKeys::cloudSync).value());
    }
  }
  // Here no row's configuration is in force, so the result depends on where the test runs. An
  // empty problem is accepted; otherwise the text has to mention a "cloud." setting.
  if (const std::string problem = CloudSyncFeature::currentConfigurationProblem(); !problem.empty()) {
    EXPECT_NE(problem.find("cloud."), std::string::npos) << problem;
  }
}

// The two failures end differently. If the upload fails, the switch goes back off and the full
// sync is not tried; if the full sync fails afterwards, the switch stays on and a warning is
// shown.
TEST(CloudSyncFeature, switchingOnUploadsFirstAndAFailedUploadTurnsItOffAgain) {
  enum class Outcome { good, uploadFails, syncFails };
  for (const Outcome outcome : {Outcome::good, Outcome::uploadFails, Outcome::syncFails}) {
    FakeCloud cloud;
    Platform::SharedTesting::TemporaryHome home;
    Platform::Shared(SharedKeys::authState).set(auth(Vorna::AuthenticationState::authenticated));
    auto sync = std::make_shared<ScriptedSync>();
    // At most one of the two flags is set in a pass, so each failure is seen on its own.
    sync->fails = outcome == Outcome::syncFails;
    sync->uploadFails = outcome == Outcome::uploadFails;
    Platform::TestStore<CloudSyncFeature> store{CloudSyncFeature::State{},
                                                [&](auto& values) { values.template set<Vorna::SyncManagerKey>(sync); }};
    // The switch shows as on at once, before the upload has finished; a failed upload has to take
    // that back.
    store.send(CloudSyncFeature::Switched{true}, [](auto& s) { s.cloudSync.set(true); });
    switch (outcome) {
      case Outcome::good:
        // Success sends no action back, so there is nothing to receive and the loop is just run
        // until idle.
        store.runUntilIdle();
        EXPECT_EQ(warningTitle(), std::nullopt);
        break;
      case Outcome::uploadFails:
        // The action carries the text of the exception, which then becomes the description of the
        // warning.
        store.receive(CloudSyncFeature::EnableFailed{"No network."}, [](auto& s) { s.cloudSync.set(false); });
        EXPECT_EQ(warningTitle(), "Cloud sync could not be turned on");
        EXPECT_EQ(Platform::Shared(SharedKeys::warning).value()->description, "No network.");
        break;
      case Outcome::syncFails:
        // No closure: this action changes nothing in the state, and the only sign of the failure
        // is the warning.
        store.receive(CloudSyncFeature::SyncFailed{"The database refused the request."});
        EXPECT_EQ(warningTitle(), "Cloud sync failed");
        EXPECT_TRUE(Platform::Shared(SharedKeys::cloudSync).value()) << "the upload went through: sync stays on";
        break;
    }
    // The upload is awaited before the full sync starts; a failed upload runs no sync.
    const std::vector<std::string> expected =
        outcome == Outcome::uploadFails ? std::vector<std::string>{"syncLocalChanges"}
                                        : std::vector<std::string>{"syncLocalChanges", "performSync"};
    EXPECT_EQ(sync->calls.take(), expected);

    SCOPED_TRACE("switching off calls nothing");
    // After a failed upload the switch is already off, and sending this again must still start no
    // call.
    store.send(CloudSyncFeature::Switched{false}, [](auto& s) { s.cloudSync.set(false); });
    store.runUntilIdle();
    EXPECT_TRUE(sync->calls.take().empty());
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    store.finish();
  }
}

namespace {
// A data manager whose export and import are scripted; the stores are the live ones.
struct DataFixture {
  // Members are built in this order and destroyed in reverse. The home comes first so that it
  // exists before the store's state reads the settings, and the store comes last because its
  // closures use the members above it.
  Platform::SharedTesting::TemporaryHome home;
  // The process id in the name keeps two test processes running at once out of each other's
  // folder.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vorna-data-page-" + std::to_string(::getpid()));
  // Empty stands for an export that makes no file.
  std::optional<std::filesystem::path> exported;
  // Null lets the import succeed; a test sets it to make later imports fail with that exception.
  std::exception_ptr importFailure;
  std::vector<std::filesystem::path> imported;
  Platform::TestStore<DataAndSyncFeature> store;

  DataFixture()
      : store{DataAndSyncFeature::State{}, [this](auto& values) {
                // Starts from the live manager and replaces only its settings database, so its
                // other parts stay the live ones.
                Vorna::DataManager data = Vorna::DataManager::live();
                auto transfer = std::make_shared<Vorna::GeneralSettingsDatabase>();
                // Reads the member at the time of the call through the captured fixture, so a test
                // can change the outcome between two taps.
                transfer->exportData = [this] { return exported; };
                transfer->importData = [this](std::filesystem::path file) -> Platform::Async<void> {
                  // Recorded before the failure is thrown, so the list holds failed attempts too.
                  imported.push_back(file);
                  if (importFailure) std::rethrow_exception(importFailure);
                  co_return;
                };
                data.settingsDB = transfer;
                values.template set<Vorna::DataManagerKey>(data);
              }} {
    std::filesystem::create_directories(folder);
  }
  // Takes the copies made by the tests along with the export, since both lie in this folder.
  ~DataFixture() { std::filesystem::remove_all(folder); }

  std::filesystem::path writeExport(const std::string& text) {
    const auto file = folder / "AppData.json";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the path is handed out.
    std::ofstream(file) << text;
    exported = file;
    return file;
  }
};
}  // namespace

TEST(DataAndSyncFeature, exportIsCopiedWhereTheUserSavesItAndNowhereOnCancel) {
  DataFixture f;
  const auto source = f.writeExport(R"({"version":1})");
  // The fixture does not make the "Documents" folder, so the save has to create the missing parent
  // as well.
  const auto destination = f.folder / "Documents" / "AppData.json";

  f.store.send(DataAndSyncFeature::ExportTapped{}, [&](auto& s) { s.pendingExport = source; });
  // No path means that the user cancelled. The pending export is dropped, but the source file must
  // survive, since the next round copies it again.
  f.store.send(DataAndSyncFeature::ExportDestinationChosen{std::nullopt}, [](auto& s) { s.pendingExport.reset(); });
  EXPECT_FALSE(std::filesystem::exists(destination)) << "cancel writes nothing";

  f.store.send(DataAndSyncFeature::ExportTapped{}, [&](auto& s) { s.pendingExport = source; });
  f.store.send(DataAndSyncFeature::ExportDestinationChosen{destination}, [](auto& s) { s.pendingExport.reset(); });
  ASSERT_TRUE(std::filesystem::exists(destination));
  std::ifstream in(destination);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"version":1})");
  // The copy is readable and writable by its owner alone, mode 0600. The mask limits the
  // comparison to the permission bits of owner, group and others.
  EXPECT_EQ(std::filesystem::status(destination).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  SCOPED_TRACE("a copy that fails shows its reason in the red line, which goes 2 s later");
  f.store.send(DataAndSyncFeature::ExportTapped{}, [&](auto& s) { s.pendingExport = source; });
  // Removed between the tap and the choice of a destination, so the copy finds no source. The
  // pending export is cleared in this case too.
  std::filesystem::remove(source);
  f.store.send(DataAndSyncFeature::ExportDestinationChosen{destination}, [](auto& s) {
    s.pendingExport.reset();
    s.errorDescription = "The exported file is gone.";
  });
  f.store.advance(2000ms);
  f.store.receive(DataAndSyncFeature::MessageExpired{}, [](auto& s) { s.errorDescription.reset(); });

  SCOPED_TRACE("an export that makes no file");
  // Now the error appears at the tap itself, and no pending export is set, so there is no
  // destination to choose.
  f.exported.reset();
  f.store.send(DataAndSyncFeature::ExportTapped{}, [](auto& s) { s.errorDescription = "Error exporting data: url not found."; });
  f.store.advance(2000ms);
  f.store.receive(DataAndSyncFeature::MessageExpired{}, [](auto& s) { s.errorDescription.reset(); });
}

// Both outcomes clear the loading flag and leave a message, which goes after 2000 ms on the test
// clock, with no real waiting.
TEST(DataAndSyncFeature, importShowsTheLoaderThenTheOutcome) {
  DataFixture f;
  // This file is not created: the scripted import records the path without opening it.
  const auto file = f.folder / "chosen.json";
  f.store.send(DataAndSyncFeature::ImportFileChosen{file}, [](auto& s) { s.isLoading = true; });
  f.store.receive(DataAndSyncFeature::ImportFinished{}, [](auto& s) {
    s.isLoading = false;
    s.showSuccessMessage = true;
  });
  f.store.advance(2000ms);
  f.store.receive(DataAndSyncFeature::MessageExpired{}, [](auto& s) { s.showSuccessMessage = false; });

  // Set after the first import, and read when the next one runs, so the same store sees a success
  // and then a failure.
  f.importFailure = std::make_exception_ptr(std::runtime_error("The file is not a Vorna export."));
  f.store.send(DataAndSyncFeature::ImportFileChosen{file}, [](auto& s) { s.isLoading = true; });
  f.store.receive(DataAndSyncFeature::ImportFailed{"The file is not a Vorna export."}, [](auto& s) {
    s.isLoading = false;
    s.errorDescription = "The file is not a Vorna export.";
  });
  f.store.advance(2000ms);
  f.store.receive(DataAndSyncFeature::MessageExpired{}, [](auto& s) { s.errorDescription.reset(); });
  // Two entries, one for each attempt: the failed import was also started, and with the same path.
  EXPECT_EQ(f.imported, (std::vector<std::filesystem::path>{file, file}));

  SCOPED_TRACE("the confirmation: cancel changes nothing");
  // The switch serves as the witness: a confirmed delete turns sync off, so finding it still on
  // shows that no wipe began.
  Platform::Shared(SharedKeys::cloudSync).set(true);
  f.store.send(DataAndSyncFeature::DeleteTapped{}, [](auto& s) { s.showDeleteConfirmation = true; });
  f.store.send(DataAndSyncFeature::DeleteCancelled{}, [](auto& s) { s.showDeleteConfirmation = false; });
  EXPECT_TRUE(Platform::Shared(SharedKeys::cloudSync).value());
}
