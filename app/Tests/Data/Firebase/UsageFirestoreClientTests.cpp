/*
 * Checks how the monthly token counter is stored and synced, against a fake document store and a
 * clock fixed at `now`. The tests put a usage document under the signed-in user, run `syncUsage`
 * or `startListening`, and then compare the returned counter, the shared `premiumUsage` value and
 * the store's commits. The fixture's `SetUp` has to install the fixed date before a client call,
 * because expected counters are compared with `now` exactly.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/FirestoreClients/UsageDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UsageFirestoreClient.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna::CloudTesting {
namespace {

using Platform::Cloud::Timestamp;

struct UsageClientTest : CloudAccountFixture {
  std::shared_ptr<UsageFirestoreClient> client = UsageFirestoreClient::live();
  // Noon on the 15th, so a month either side is a plain calendar step.
  Platform::Date now = *Platform::Calendar::current().dateFrom([] {
    Platform::DateComponents parts;
    parts.year = 2026, parts.month = 12, parts.day = 15, parts.hour = 12;
    return parts;
  }());

  void SetUp() override {
    CloudAccountFixture::SetUp();
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(now));
    Platform::DependencyValues::setProcessDefault(values);
  }
  Map usageDocument(Platform::Date lastReset, std::int64_t tokens) const {
    // `lastReset` also fills `updatedAt`, so in the reset cases a stored `updatedAt` equal to
    // `now` can only come from the client's own write.
    return UsageDocument{tokens, lastReset, uid, uid, lastReset}.encode();
  }
  Platform::Date monthsAgo(int months) const {
    // The count is negated, so a negative argument goes forward: `monthsAgo(-1)` is 15 January
    // 2027.
    return *Platform::Calendar::current().dateByAdding(Platform::Calendar::Component::month, -months, now);
  }
};

TEST(UsageDocumentFormat, GoldenDocumentPassesBothWays) {
  const Map golden{{"tokensUsed", std::int64_t{1200}},
                   {"lastReset", Timestamp{1'764'547'200, 0}},
                   {"userID", "u1"},
                   {"id", "u1"},
                   {"updatedAt", Timestamp{1'765'000'000, 500'000'000}}};
  EXPECT_EQ(UsageDocument::decode(golden).encode(), golden);
  Map missing = golden;
  missing.erase("updatedAt");
  EXPECT_THROW((void)UsageDocument::decode(missing), Platform::JsonError);
}

// The counter starts afresh in another calendar month (a year earlier counts, and a later month);
// in the same month nothing is written.
TEST_F(UsageClientTest, SyncResetsOnlyInAnotherMonth) {
  const struct {
    const char* name;
    Platform::Date lastReset;
    bool reset;
  } cases[] = {
      {"earlier this month", now.addingTimeInterval(-86400 * 10), false},
      {"last month", monthsAgo(1), true},
      {"this month a year ago", monthsAgo(12), true},
      {"a later month", monthsAgo(-1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    documents.putDocument(DocPath("usage", uid), usageDocument(c.lastReset, 900));
    // Read after the document is put in place, so that only commits made by `syncUsage` count.
    const int commits = documents.commitCalls();
    const auto counter = run(client->syncUsage());
    // The reset may still be queued when `syncUsage` returns; without this wait the commit count
    // and the stored document could be read too early.
    ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
    // From 5 December the 900 tokens and their date stay; from 15 November the result is 0 tokens
    // dated `now`.
    const auto expected = c.reset ? PremiumUsage{0, now} : PremiumUsage{900, c.lastReset};
    EXPECT_EQ(counter, expected);
    EXPECT_EQ(Platform::Shared{SharedKeys::premiumUsage}.value(), expected);
    EXPECT_EQ(documents.commitCalls() > commits, c.reset);
    if (c.reset) {
      const auto stored = UsageDocument::decode(*documents.document(DocPath("usage", uid)));
      EXPECT_EQ(stored.tokensUsed, 0);
      EXPECT_EQ(stored.updatedAt, now);
    }
  }
}

TEST_F(UsageClientTest, WithoutADocumentPublishesZeroAndCreatesNone) {
  EXPECT_EQ(run(client->syncUsage()), (PremiumUsage{0, now}));
  EXPECT_FALSE(documents.document(DocPath("usage", uid)));

  signOut();
  EXPECT_FALSE(run(client->startListening()));
  try {
    (void)run(client->syncUsage());
    ADD_FAILURE() << "no error";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "User ID is nil or empty");
  }
}

TEST_F(UsageClientTest, ListenerPublishesTheCounterAnotherDeviceWrote) {
  auto registration = run(client->startListening());
  ASSERT_TRUE(registration);
  documents.putDocument(DocPath("usage", uid), usageDocument(now, 4321));
  // Polls, since the listener publishes at a time the test does not control.
  EXPECT_TRUE(eventually([] { return Platform::Shared{SharedKeys::premiumUsage}.value().tokensUsed == 4321; }));
}

}  // namespace
}  // namespace Vorna::CloudTesting
