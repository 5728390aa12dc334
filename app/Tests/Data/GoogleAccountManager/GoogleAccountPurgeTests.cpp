/*
 * Checks what remains of the shared state, the event cache, the sync tokens and the stored
 * accounts once an account is removed or its data purged. The tests fill these places with data of
 * two Google accounts and of a local calendar, chosen so that ids collide across accounts, then
 * run the manager and compare what is left. Where removeAccount is used, the loop is drained
 * before the checks, so that work still queued when the operation ended is done as well.
 */
#include <gmock/gmock.h>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleAccountTestSupport.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using CalendarTesting::calendar;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZelCore::CalendarSource;

// The events share one pinned date, so only id, calendar and source tell them apart.
ZelCore::Event googleEvent(std::string id, std::string calendarID, CalendarSource source) {
  auto made = CalendarTesting::event(id, id, Platform::FeatureTest::pinnedDate);
  made.calendarID = std::move(calendarID);
  made.source = std::move(source);
  return made;
}

class GoogleAccountPurgeTest : public GoogleAccountTesting::GoogleAccountTest {
 protected:
  // Registers the very cache object the test reads from, so that what the manager deletes shows up
  // in cachedIDs().
  GoogleAccountPurgeTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<EventCacheManagerKey>(cache);
    Platform::DependencyValues::setProcessDefault(values);
  }

  // Sets the shared lists whole instead of adding to them, so a test can call it again to undo an
  // earlier purge. The default calendar is left to the caller.
  void showBothAccounts() {
    // Padded and in mixed case, so the account's data is found only if addresses are compared
    // after trimming and without regard to case.
    const auto ada = CalendarSource::googleCalendar(" Ada@Example.com\n");
    const auto bob = CalendarSource::googleCalendar("bob@example.com");
    Platform::Shared(SharedKeys::allCalendars)
        .set(Platform::IdentifiedArray<ZelCore::UserCalendar>{calendar("ada-work", ZelCore::AccessRole::owner, ada),
                                                              calendar("bob-home", ZelCore::AccessRole::owner, bob),
                                                              calendar("personal")});
    const std::vector<ZelCore::Event> events{
        googleEvent("ada-1", "ada-work", ada),
        googleEvent("ada-2", "not-listed", ada),  // its calendar is not shown: its source still names the account
        googleEvent("bob-1", "ada-work", bob),    // another account's calendar of the same id
        googleEvent("local-1", "ada-work", CalendarSource::appleCalendar()),
        googleEvent("bob-2", "bob-home", bob),
    };
    Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(events));
    run(cache->saveEvents(events));
    // Ada's two events are spread over the selection and the highlights, and both sets also hold
    // events that must survive. A purge that emptied a set would therefore fail as surely as one
    // that left it alone.
    Platform::Shared(SharedKeys::selectedEvents).set({"ada-1", "bob-1", "bob-2"});
    Platform::Shared(SharedKeys::highlightedEvents).set({"ada-2", "local-1"});
    Platform::Shared(SharedKeys::pendingGoogleEventCreations)
        .set({{"ada-1", Platform::FeatureTest::pinnedDate}, {"bob-2", Platform::FeatureTest::pinnedDate}});
  }

  static std::vector<std::string> calendarIDs() {
    return Platform::Shared(SharedKeys::allCalendars).value().ids();
  }
  static std::vector<std::string> eventIDs() { return Platform::Shared(SharedKeys::allEvents).value().ids(); }
  std::vector<std::string> cachedIDs() { return CalendarTesting::ids(run(cache->loadCachedEvents())); }

  std::shared_ptr<EventCacheManager> cache = std::make_shared<EventCacheManager>();
};

// Both of Ada's events go because of their source, even the one whose calendar is not listed.
// "bob-1" and "local-1" stay although their calendar id is "ada-work", so the calendar id alone
// must not decide.
TEST_F(GoogleAccountPurgeTest, ARemovedAccountTakesOnlyItsOwnCalendarsAndEventsAlong) {
  showBothAccounts();
  // The account has to be stored as well, since the last check expects the keyring list to have
  // lost it.
  run(manager->upsertAccount(GoogleAccountTesting::account("ada@example.com")));
  Platform::Shared(SharedKeys::defaultCalendarID).set("ada-work");

  run(manager->removeAccount("ADA@example.com", true));
  loop.runUntilIdle();

  EXPECT_THAT(calendarIDs(), ElementsAre("bob-home", "personal"));
  EXPECT_THAT(eventIDs(), ElementsAre("bob-1", "local-1", "bob-2"));
  EXPECT_THAT(Platform::Shared(SharedKeys::selectedEvents).value(), ElementsAre("bob-1", "bob-2"));
  EXPECT_THAT(Platform::Shared(SharedKeys::highlightedEvents).value(), ElementsAre("local-1"));
  const auto pending = Platform::Shared(SharedKeys::pendingGoogleEventCreations).value();
  EXPECT_EQ(pending.size(), 1U);
  EXPECT_TRUE(pending.contains("bob-2"));
  EXPECT_EQ(Platform::Shared(SharedKeys::defaultCalendarID).value(), std::nullopt);
  // Compared without order, unlike the shared list above, where the remaining events must also
  // keep their sequence.
  EXPECT_THAT(cachedIDs(), ::testing::UnorderedElementsAre("bob-1", "local-1", "bob-2"));
  // Removing the last account leaves an empty list in the item, not a missing item.
  EXPECT_EQ(item(), "[]");
}

TEST_F(GoogleAccountPurgeTest, TheDefaultCalendarIsClearedOnlyWhenItWasOneOfTheAccounts) {
  struct Row {
    const char* name;
    std::optional<std::string> before, after;
  };
  const Row rows[] = {
      {"the account's", "ada-work", std::nullopt},
      {"another account's", "bob-home", "bob-home"},
      {"a local one", "personal", "personal"},
      {"none", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The previous row's purge took Ada's calendars away, so they are put back before the default
    // is set again.
    showBothAccounts();
    Platform::Shared(SharedKeys::defaultCalendarID).set(row.before);
    // Purging works on local data alone: no account was stored in this test. The loop is not
    // drained either, so the default must be settled by the time the operation ends.
    run(manager->purgeAccountData("ada@example.com"));
    EXPECT_EQ(Platform::Shared(SharedKeys::defaultCalendarID).value(), row.after);
  }
}

// Carol was never stored and owns nothing shown. Her removal must end without an error and leave
// the snapshots taken here equal to what is read afterwards.
TEST_F(GoogleAccountPurgeTest, PurgingAnAccountThatShowsNothingChangesNothing) {
  showBothAccounts();
  const auto calendars = calendarIDs();
  const auto events = eventIDs();
  const auto selected = Platform::Shared(SharedKeys::selectedEvents).value();
  const auto cached = cachedIDs();

  run(manager->removeAccount("carol@example.com", true));
  loop.runUntilIdle();

  EXPECT_EQ(calendarIDs(), calendars);
  EXPECT_EQ(eventIDs(), events);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value(), selected);
  EXPECT_EQ(cachedIDs(), cached);
  // No account was stored in this test, and none may appear through the removal. storedEmails()
  // reads a missing item as an empty list.
  EXPECT_THAT(storedEmails(), IsEmpty());
}

TEST_F(GoogleAccountPurgeTest, TheRemovedAccountsSyncTokensAreForgottenAndOnlyThose) {
  // Tokens are kept by account and calendar. Ada's are written under two spellings of her address,
  // removed under a third and looked up in lower case, so all of them must lead to the same
  // account.
  const auto tokens = Platform::Dependency<SyncTokenStoreKey>{}();
  run(tokens->setToken("a1", "Ada@Example.com", "ada-work"));
  run(tokens->setToken("a2", "ada@example.com", "primary"));
  run(tokens->setToken("b1", "bob@example.com", "bob-home"));
  run(manager->upsertAccount(GoogleAccountTesting::account("ada@example.com")));

  run(manager->removeAccount(" ADA@example.com", true));
  loop.runUntilIdle();

  EXPECT_EQ(run(tokens->token("ada@example.com", "ada-work")), std::nullopt);
  EXPECT_EQ(run(tokens->token("ada@example.com", "primary")), std::nullopt);
  // Shows that the removal picked out one account's tokens and did not simply empty the store.
  EXPECT_EQ(run(tokens->token("bob@example.com", "bob-home")), "b1");
}

}  // namespace
}  // namespace Vorna
