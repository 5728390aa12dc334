/*
 * Drives ProfileFeature through a TestStore and checks saving the name, deleting the account and
 * signing out. The closure given to a send or receive writes the state change that step should
 * make; a step without one expects no change. The feature's outside effects land in two logs:
 * cloud uploads in `uploads`, requests to the auth client in `account->log`. Taking a log also
 * empties it, so each check sees only what happened since the last one. Time moves only through
 * `advance`, and the shared values are set before the send that should pick them up.
 */
#include "app/Tests/Settings/Account/ProfileTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Settings/Account/ProfileFeature.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::ProfileTesting {
namespace {

using namespace std::chrono_literals;
using Feature = ProfileFeature;
using Calls = std::vector<std::string>;

struct ProfileFeatureTest : Platform::FeatureTest {
  std::shared_ptr<RecordingAccount> account = std::make_shared<RecordingAccount>();
  std::shared_ptr<CallLog> uploads = std::make_shared<CallLog>();

  // Kept as a member so a test can mark records as edited in the same database the feature counts
  // from.
  std::shared_ptr<ModelActorDatabase> records = std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));

  // Clears the configuration problem, so the expected states start without one whatever the
  // computer's cloud settings are.
  Platform::TestStore<Feature> store(Feature::State initial = {}) {
    initial.configurationProblem.clear();
    return testStore<Feature>(std::move(initial), [this](auto& values) {
      installProfileDependencies(values, account, uploads);
      // Must follow installProfileDependencies, which sets a database of its own under this key;
      // the other way round, edits marked in `records` would never be counted.
      values.template set<SwiftDataKey>(records);
    });
  }
  // The shared values as they stand now (the saves publish the record meanwhile).
  static void current(Feature::State& state) {
    state.userInfo.set(Platform::Shared(SharedKeys::userInfo).value());
    state.unsentCloudChanges.set(Platform::Shared(SharedKeys::unsentCloudChanges).value());
  }
  static UserInfo user(std::string name, std::string nickname) {
    UserInfo info = UserInfo::blank();
    info.userName = std::move(name);
    info.nickname = std::move(nickname);
    return info;
  }
};

// The wait restarts with each edit: they come at 0, 200 and 400 ms, and the single save is due 300
// ms after the last, at 700 ms.
TEST_F(ProfileFeatureTest, QuickEditsAreSavedOnceWithTheLastNameAndTheNicknameKept) {
  Platform::Shared(SharedKeys::userInfo).set(user("", "adi"));
  auto s = store();
  s.send(Feature::UpdateUserStrings{}, [](auto& state) {
    current(state);
    state.userNickname = "adi";
  });
  s.send(Feature::UserNameChanged{"A"}, [](auto& state) { state.userName = "A"; });
  s.advance(200ms);
  s.send(Feature::UserNameChanged{"Ad"}, [](auto& state) { state.userName = "Ad"; });
  s.advance(200ms);
  s.send(Feature::UserNameChanged{"Ada"}, [](auto& state) { state.userName = "Ada"; });
  // 400 ms have passed since "A", longer than the wait, so an upload here would mean a later edit
  // had not put off the earlier save.
  EXPECT_EQ(uploads->take(), Calls{});
  s.advance(300ms);
  EXPECT_EQ(uploads->take().size(), 1u);
  // Read from the shared record, not from the store's state, to show that the save reached it.
  const UserInfo saved = Platform::Shared(SharedKeys::userInfo).value();
  EXPECT_EQ(saved.userName, "Ada");
  EXPECT_EQ(saved.nickname, "adi");

  // Showing the page again copies the record and saves nothing.
  s.send(Feature::UpdateUserStrings{}, [](auto& state) { current(state); });
  s.advance(1s);
  EXPECT_EQ(uploads->take(), Calls{});
}

// The record wins over what the field held: "Old" gives way to the empty name, and that change,
// not being typed, uploads nothing.
TEST_F(ProfileFeatureTest, UpdatingTheStringsEmptiesTheFieldForARecordWithoutAName) {
  Platform::Shared(SharedKeys::userInfo).set(user("", "nick"));
  Feature::State initial;
  initial.userName = "Old";
  auto s = store(initial);
  s.send(Feature::UpdateUserStrings{}, [](auto& state) {
    current(state);
    state.userName = "";
    state.userNickname = "nick";
  });
  s.advance(1s);
  EXPECT_EQ(uploads->take(), Calls{});
}

TEST_F(ProfileFeatureTest, ADeletionSignsOutOnlyWhenTheAccountWentAndAFailureStaysInTheConfirmation) {
  struct Case {
    const char* name;
    bool deletes;
  };
  for (const Case c : {Case{"deleted", true}, Case{"refused", false}}) {
    SCOPED_TRACE(c.name);
    // The same account serves both rounds, so its answer is set before the store of this round
    // starts.
    account->deletes = c.deletes;
    auto s = store();
    s.send(Feature::DeleteButtonTapped{}, [](auto& state) { state.showAccountDeletionAlert = true; });
    // No password: nothing starts.
    s.send(Feature::DeleteAlertButtonTapped{""});
    s.send(Feature::DeleteAlertButtonTapped{"secret"}, [](auto& state) { state.isDeleting = true; });
    // While it runs the confirmation cannot be closed.
    s.send(Feature::SetDeletionAlert{false});
    if (c.deletes) {
      s.receive(Feature::DeletionFinished{true, std::nullopt}, [](auto& state) {
        state.isDeleting = false;
        state.showAccountDeletionAlert = false;
      });
      // The feature sends this to itself after a successful deletion, which is why the test
      // receives it rather than sending it.
      s.receive(Feature::SignOutAnywayTapped{});
      s.runUntilIdle();
      // The extra parentheses keep the comma inside the braces from splitting the macro's
      // arguments.
      EXPECT_EQ(account->log->take(), (Calls{"deleteAccount secret", "signOut"}));
    } else {
      // The text is the warning RecordingAccount shows on a refusal; the confirmation stays open
      // and no sign-out follows.
      s.receive(Feature::DeletionFinished{false, "The password is invalid."}, [](auto& state) {
        state.isDeleting = false;
        state.deletionFailure = "The password is invalid.";
      });
      EXPECT_EQ(account->log->take(), Calls{"deleteAccount secret"});
      // Cancel closes it, forgets the failure and, as every change of the flag, saves the name.
      s.send(Feature::SetDeletionAlert{false}, [](auto& state) {
        state.showAccountDeletionAlert = false;
        state.deletionFailure.reset();
      });
      s.advance(300ms);
      EXPECT_EQ(uploads->take().size(), 1u);
      // The save has published a new record meanwhile, so the state is brought up to it before the
      // store is finished.
      s.send(Feature::UpdateUserStrings{}, [](auto& state) { current(state); });
    }
    s.finish();
  }
}

// Records changed here that never entered the queue (sync off, the session ended) are counted
// too, with the writes still queued when there are more of those.
TEST_F(ProfileFeatureTest, SignOutCountsTheRecordsChangedHereThatNeverReachedTheQueue) {
  // The larger of the two numbers is shown: with two records marked below, 0 queued gives 2, and 5
  // queued gives 5, not 7.
  const struct {
    std::uint64_t queued;
    std::uint64_t counted;
  } rows[] = {{0, 2}, {5, 5}};
  records->editMarks().edited("project", "P1", Platform::Date(800'000'000));
  records->editMarks().edited("task", "T1", Platform::Date(800'000'000));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.queued);
    Platform::Shared(SharedKeys::unsentCloudChanges).set(row.queued);
    auto s = store();
    s.send(Feature::SignOutButtonTapped{}, [](auto& state) {
      current(state);
      state.isCountingUnsent = true;
    });
    s.receive(Feature::UnsentRecordsCounted{row.counted}, [&](auto& state) {
      state.isCountingUnsent = false;
      state.unsentRecords = row.counted;
      state.showUnsentChangesAlert = true;
    });
    s.runUntilIdle();
    // The question is still open, so nothing has been asked of the account.
    EXPECT_EQ(account->log->take(), Calls{});
  }
}

TEST_F(ProfileFeatureTest, SignOutAsksFirstWhileChangesAreUnsent) {
  auto s = store();
  s.send(Feature::SignOutButtonTapped{}, [](auto& state) { state.isCountingUnsent = true; });
  s.receive(Feature::UnsentRecordsCounted{0}, [](auto& state) {
    state.isCountingUnsent = false;
    // Counts the sign-outs that went ahead without a question; the confirmed one at the end of
    // this test leaves it at 1.
    state.unquestionedSignOuts = 1;
  });
  s.runUntilIdle();
  EXPECT_EQ(account->log->take(), Calls{"signOut"});

  Platform::Shared(SharedKeys::unsentCloudChanges).set(2);
  s.send(Feature::SignOutButtonTapped{}, [](auto& state) {
    current(state);
    state.isCountingUnsent = true;
  });
  // A second tap while counting starts nothing.
  s.send(Feature::SignOutButtonTapped{});
  s.receive(Feature::UnsentRecordsCounted{2}, [](auto& state) {
    state.isCountingUnsent = false;
    state.unsentRecords = 2;
    state.showUnsentChangesAlert = true;
  });
  s.send(Feature::SignOutCancelled{}, [](auto& state) { state.showUnsentChangesAlert = false; });
  s.runUntilIdle();
  EXPECT_EQ(account->log->take(), Calls{});
  s.send(Feature::SignOutButtonTapped{}, [](auto& state) { state.isCountingUnsent = true; });
  // `unsentRecords` is not set here because cancelling left it at 2, so only the two flags change.
  s.receive(Feature::UnsentRecordsCounted{2}, [](auto& state) {
    state.isCountingUnsent = false;
    state.showUnsentChangesAlert = true;
  });
  s.send(Feature::SignOutAnywayTapped{}, [](auto& state) { state.showUnsentChangesAlert = false; });
  s.runUntilIdle();
  EXPECT_EQ(account->log->take(), Calls{"signOut"});
}

}  // namespace
}  // namespace Vorna::ProfileTesting
