/*
 * Checks the text forms of a Google event's key, which is the account's address, a slash and
 * Google's own id, and the way back from key to id. A table covers the plain text functions; the
 * second test applies scoping to whole events and puts them in an array that tells its elements
 * apart by id. Scoping can be repeated without harm, since a key that already carries its
 * account's prefix is left alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Sources/Models/EventIdentity.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "core/Tests/CalendarModels/EventFixtures.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace ZelCore {
namespace {

using Fixtures::event;
using Fixtures::march1;

const auto ada = CalendarSource::googleCalendar("ada@example.com");
const auto bob = CalendarSource::googleCalendar("bob@example.com");

TEST(GoogleEventKey, TheKeyScopesGooglesIdByAccountAndGivesItBack) {
  struct Row {
    const char* name;
    std::string email, given, key, googleID;
  };
  // Just the account's own full address followed by a slash counts as a prefix. The other
  // account's key and the address cut short by one letter are therefore taken as whole ids and get
  // the prefix in front.
  const std::vector<Row> rows = {
      {"a bare id", "ada@example.com", "abc123", "ada@example.com/abc123", "abc123"},
      {"an instance id", "ada@example.com", "abc_20261215T090000Z", "ada@example.com/abc_20261215T090000Z",
       "abc_20261215T090000Z"},
      {"a key given again", "ada@example.com", "ada@example.com/abc", "ada@example.com/abc", "abc"},
      {"another account's key stays a whole id", "ada@example.com", "bob@example.com/abc",
       "ada@example.com/bob@example.com/abc", "bob@example.com/abc"},
      {"a prefix of the address is no scope", "ada@example.com", "ada@example.co/abc", "ada@example.com/ada@example.co/abc",
       "ada@example.co/abc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(googleEventKey(row.email, row.given), row.key);
    EXPECT_EQ(googleEventID(row.email, row.given), row.googleID);
    // Reading the built key must return the id that went in. Where the given text already was the
    // key, given still has the prefix, so the row's bare googleID is expected instead.
    EXPECT_EQ(googleEventID(row.email, row.key), row.given == row.key ? row.googleID : row.given);
  }
}

// One invitation in two accounts: Google gives both copies one id. Scoped, both are held, each
// is addressed by Google's id, and a record written with a bare id reads the same way.
TEST(GoogleEventKey, TwoAccountsCopiesOfOneInvitationAreTwoRecords) {
  Event adas = event("invite", "uid", march1, ada);
  Event bobs = event("invite", "uid", march1, bob);
  // The result tells whether the id was changed: true on the first call, false once the key is
  // scoped.
  EXPECT_TRUE(scopeGoogleEventKey(adas));
  EXPECT_TRUE(scopeGoogleEventKey(bobs));
  EXPECT_FALSE(scopeGoogleEventKey(adas)) << "a scoped key stays";
  const Platform::IdentifiedArray<Event> held({adas, bobs});
  EXPECT_EQ(held.size(), 2U);
  EXPECT_EQ(googleEventID(adas), "invite");
  EXPECT_EQ(googleEventID(bobs), "invite");
  EXPECT_FALSE(sameOccurrence(adas, bobs));

  // Scoping goes by the event's source, so an Apple calendar event keeps its id and reports no
  // change.
  Event local = event("local-key", "store-id", march1, CalendarSource::appleCalendar());
  EXPECT_FALSE(scopeGoogleEventKey(local));
  EXPECT_EQ(local.id, "local-key");
  EXPECT_EQ(googleEventID(local), "local-key") << "the key of any other event";
}

}  // namespace
}  // namespace ZelCore
