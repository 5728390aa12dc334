// Reads from the server, the cache or both, and what a server result says has vanished.

#include "DatabaseFixture.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace Platform::CloudTesting;

// Runs the database against the fake server and checks what a read returns, which documents it
// lists as vanished and what the cache keeps afterwards. Each test arranges server state through
// `fake`, acts through `database`, and judges the snapshot or the CloudError that comes out of
// `await`. Where order matters, the fake holds a read or the commits until the test lets go, so
// the interleaving is fixed by the test and not by timing. Tests that need two things at once put
// the blocking call on a second thread and join it before looking at its result.
class DatabaseReadTests : public DatabaseFixture {};

// Compares the id alone, which is enough because each query here reads a single collection.
bool listed(const QuerySnapshot& snapshot, const std::string& id) {
  return std::any_of(snapshot.vanished.begin(), snapshot.vanished.end(),
                     [&](const DocumentSnapshot& document) { return document.path.id == id; });
}

bool returned(const QuerySnapshot& snapshot, const std::string& id) {
  return std::any_of(snapshot.documents.begin(), snapshot.documents.end(),
                     [&](const DocumentSnapshot& document) { return document.path.id == id; });
}

// The range is half open: with 1000 and 2000, a date of 1000 or 1500 matches and 2000 does not, so
// adjoining ranges share no document.
Query progressOf(const std::string& uid, std::int64_t from, std::int64_t to) {
  Query query{.collection = "dailyProgresses"};
  query.where("userID", Query::Operator::equal, uid)
      .where("date", Query::Operator::greaterThanOrEqual, Timestamp{from, 0})
      .where("date", Query::Operator::lessThan, Timestamp{to, 0});
  return query;
}

Map progress(std::int64_t date) { return Map{{"userID", "u1"}, {"date", Timestamp{date, 0}}}; }

TEST_F(DatabaseReadTests, AServerResultListsWhatVanishedByTheCachesLastKnowledge) {
  struct Row {
    const char* name;
    // Takes the fixture as an argument, so the table's lambdas need no captures. An ASSERT inside
    // one ends only that lambda; the row's checks still run.
    std::function<void(DatabaseReadTests&)> arrange;  // leaves document "d" in some state
    bool isReturned;
    bool isListed;
  };
  const auto query = progressOf("u1", 1000, 2000);
  const std::vector<Row> rows{
      {"read before, now gone",
       [&](DatabaseReadTests& t) {
         // The server read puts "d" in the cache. Without it the later absence would look just
         // like the "never known" row.
         t.fake->putDocument(DocPath("dailyProgresses", "d"), progress(1500));
         (void)t.await(t.database->get(query, Source::server));
         t.fake->deleteDocument(DocPath("dailyProgresses", "d"));
       },
       false, true},
      {"heard deleted by a listener first",
       [&](DatabaseReadTests& t) {
         t.fake->putDocument(DocPath("dailyProgresses", "d"), progress(1500));
         Recorder<QuerySnapshot> events;
         // The registration lives to the end of the lambda, so the listener is still active when
         // the deletion arrives.
         auto registration = t.database->listen(query, events.callback());
         ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
         t.fake->deleteDocument(DocPath("dailyProgresses", "d"));
         t.settle();
         // The second event proves the deletion was heard before the read under test starts.
         ASSERT_EQ(events.count(), 2u);
       },
       false, true},
      {"written here, acknowledged, deleted by another device",
       [&](DatabaseReadTests& t) {
         t.await(t.database->set(DocPath("dailyProgresses", "d"), progress(1500)));
         // Waits until the write has left the queue; a write still queued would be laid over the
         // server's answer, as in the "pending here" row.
         ASSERT_TRUE(t.await(t.database->waitForPendingWrites(std::chrono::seconds(30))));
         t.fake->deleteDocument(DocPath("dailyProgresses", "d"));
       },
       false, true},
      {"never known", [&](DatabaseReadTests&) {}, false, false},
      {"pending here",
       [&](DatabaseReadTests& t) {
         // The held commit keeps the write queued during the read, so the server does not know "d"
         // and yet the result must contain it.
         t.fake->holdCommits(true);
         t.await(t.database->set(DocPath("dailyProgresses", "d"), progress(1500)));
       },
       true, false},
      {"outside the date range",
       [&](DatabaseReadTests& t) {
         // 2500 lies outside 1000 to 2000, so the cache knows "d" only through the other range.
         // Its absence from this query's answer says nothing about whether it was deleted.
         t.fake->putDocument(DocPath("dailyProgresses", "d"), progress(2500));
         (void)t.await(t.database->get(progressOf("u1", 2000, 3000), Source::server));
         t.fake->deleteDocument(DocPath("dailyProgresses", "d"));
       },
       false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row uses the same id "d", so each needs a fresh fixture; otherwise one row's cache
    // would decide the next row's answer. The pair stays balanced because the framework has
    // already run SetUp and will run TearDown once more.
    TearDown();
    SetUp();
    row.arrange(*this);
    const auto result = await(database->get(query, Source::server));
    EXPECT_FALSE(result.isFromCache);
    EXPECT_EQ(returned(result, "d"), row.isReturned);
    EXPECT_EQ(listed(result, "d"), row.isListed);
    fake->holdCommits(false);
  }
}

// A slow read answers as of its read time: what the cache learnt after it (another computer's new
// document heard by a live listener, this computer's write acknowledged) is no evidence of a
// vanished document, and the cache keeps it.
TEST_F(DatabaseReadTests, ADocumentTheCacheLearntOfDuringASlowReadIsNotListed) {
  struct Row {
    const char* name;
    std::function<void(DatabaseReadTests&, const DocPath&)> duringTheRead;
  };
  const std::vector<Row> rows{
      {"made by another computer, heard by the listener",
       [](DatabaseReadTests& t, const DocPath& path) {
         t.fake->putDocument(path, progress(1500));
         t.settle();
       }},
      {"written here, acknowledged",
       [](DatabaseReadTests& t, const DocPath& path) {
         t.await(t.database->set(path, progress(1500)));
         ASSERT_TRUE(t.await(t.database->waitForPendingWrites(std::chrono::seconds(30))));
       }},
  };
  const auto query = progressOf("u1", 1000, 2000);
  // 1200 is inside the range, so "old" shows that the slow read really brought the server's
  // documents back.
  fake->putDocument(DocPath("dailyProgresses", "old"), progress(1200));
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(query, events.callback());
  // The listener must have its first snapshot before a read is held, or the first row's new
  // document could arrive as part of it.
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The pointer difference is the row's index, giving "new-0" and "new-1". The fixture is shared
    // by both rows, so a reused id would already be known in the second.
    const DocPath made("dailyProgresses", std::string("new-") + std::to_string(&row - rows.data()));
    fake->holdNextRead();
    QuerySnapshot result;
    // `await` blocks until the held read is released, so it runs on its own thread. `result` is
    // touched here only after the join.
    std::thread reader([&] { result = await(database->get(query, Source::server)); });
    ASSERT_TRUE(eventually([&] { return fake->readHeld(); }));
    row.duringTheRead(*this, made);
    fake->releaseRead();
    reader.join();
    EXPECT_TRUE(returned(result, "old"));
    EXPECT_FALSE(returned(result, made.id));
    EXPECT_FALSE(listed(result, made.id)) << "a document made during the read was listed as vanished";
    // Reading the cache afterwards shows that applying the older answer did not evict the newer
    // document.
    EXPECT_TRUE(returned(await(database->get(query, Source::cache)), made.id));
  }
}

// A read answered after another user signed in belongs to the user it was started for: it fails as
// cancelled, and the second user's store holds nothing of it.
TEST_F(DatabaseReadTests, AReadAnsweredAfterAnotherUserSignedInFailsAsCancelledAndCachesNothing) {
  struct Row {
    const char* name;
    std::function<void(DatabaseReadTests&)> read;
    std::function<bool(DatabaseReadTests&)> cachedForTheSecondUser;
  };
  const std::vector<Row> rows{
      {"a query", [](DatabaseReadTests& t) { (void)t.await(t.database->get(tasksOf("u1"), Source::server)); },
       [](DatabaseReadTests& t) { return !t.await(t.database->get(tasksOf("u1"), Source::cache)).documents.empty(); }},
      {"a document", [](DatabaseReadTests& t) { (void)t.await(t.database->get(DocPath("tasks", "a"), Source::server)); },
       [](DatabaseReadTests& t) { return t.await(t.database->get(DocPath("tasks", "a"), Source::cache)).exists; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    fake->putDocument(DocPath("tasks", "a"), task("u1", "the first user's"));
    fake->holdNextRead();
    // Stays empty when the read succeeds, and an empty optional equals no code, so the check below
    // also fails if nothing was thrown.
    std::optional<CloudError::Code> failure;
    std::thread reader([&] {
      // Caught inside the thread, since an exception leaving a thread's function ends the whole
      // process.
      try {
        row.read(*this);
      } catch (const CloudError& error) {
        failure = error.code();
      }
    });
    // The read must have reached the server as the first user before the switch; otherwise it
    // could start under the second.
    ASSERT_TRUE(eventually([&] { return fake->readHeld(); }));
    database->signIn(user("u2"));
    fake->releaseRead();
    reader.join();
    EXPECT_EQ(failure, CloudError::Code::cancelled);
    EXPECT_FALSE(row.cachedForTheSecondUser(*this)) << "the first user's read was cached for the second";
  }
}

TEST_F(DatabaseReadTests, UnreachableServerFallsBackToTheCacheAndServerOnlyFails) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  (void)await(database->get(tasksOf("u1"), Source::server));
  (void)await(database->get(DocPath("tasks", "a"), Source::server));
  // The reads above filled the cache; the same user signs in again, so the reopened database finds
  // that store.
  database = open(unreachable());
  database->signIn(userOne());

  // With no source named, the read may fall back to the cache, and `isFromCache` tells the caller
  // that it did.
  const auto standard = await(database->get(tasksOf("u1")));
  EXPECT_TRUE(standard.isFromCache);
  EXPECT_EQ(standard.documents.size(), 1u);
  const auto document = await(database->get(DocPath("tasks", "a")));
  EXPECT_TRUE(document.exists);
  EXPECT_TRUE(document.isFromCache);
  try {
    (void)await(database->get(tasksOf("u1"), Source::server));
    ADD_FAILURE() << "a server read without a server succeeded";
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), CloudError::Code::unavailable);
  }
}

TEST_F(DatabaseReadTests, AResultIsServerDocumentsWithPendingWritesInQueueOrder) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  fake->putDocument(DocPath("tasks", "b"), task("u1", "B"));
  // Held so that all three local changes are still queued when the server read is answered.
  fake->holdCommits(true);
  await(database->set(DocPath("tasks", "a"), task("u1", "A local")));
  await(database->set(DocPath("tasks", "c"), task("u1", "C local")));
  auto removing = database->remove(DocPath("tasks", "b"), std::chrono::nanoseconds(0));
  std::atomic<bool> done = false;
  // The remove's deadline runs on the injected clock, which moves only when told, so a second
  // thread advances it until the outcome is in.
  std::thread advancer([&] { eventually([&] { clock->advance(1s); return done.load(); }); });
  EXPECT_EQ(await(std::move(removing)).kind, DeleteOutcome::Kind::stillQueued);
  done = true;
  advancer.join();
  const auto result = await(database->get(tasksOf("u1"), Source::server));
  // The server holds a and b. The queue rewrites a, adds c and deletes b, which leaves a and c.
  ASSERT_EQ(result.documents.size(), 2u);
  EXPECT_EQ(result.documents[0].fields.at("title"), Value("A local"));
  EXPECT_EQ(result.documents[1].path.id, "c");
  EXPECT_TRUE(result.hasPendingWrites);
  EXPECT_FALSE(listed(result, "b")) << "a document deleted here is pending, not vanished";
  fake->holdCommits(false);
}

// A merge acknowledged over a stale cache is this device's reckoning; the server's next answer
// under the same update time still replaces it, and a second read of unchanged documents keeps it.
TEST_F(DatabaseReadTests, TheServersAnswerReplacesAReckonedMergeOfTheSameUpdateTime) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  (void)await(database->get(tasksOf("u1"), Source::server));
  auto elsewhere = task("u1", "A");
  elsewhere["notes"] = Value("from another device");
  // No listener is running, so the cache still holds the copy without notes.
  fake->putDocument(DocPath("tasks", "a"), elsewhere);
  // Only the title is sent. The server ends with title and notes, while the cache works out its
  // own copy from the old one, without notes.
  await(database->set(DocPath("tasks", "a"), Map{{"title", "A here"}}, SetOptions{.merge = true}));
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  const auto reckoned = await(database->get(DocPath("tasks", "a"), Source::cache));
  EXPECT_FALSE(reckoned.fields.contains("notes")) << "the cache had not heard the other device";

  // The first pass must replace the cached copy; the second, with nothing changed on the server,
  // must not bring the older one back.
  for (int read = 0; read < 2; ++read) {
    SCOPED_TRACE(read);
    const auto served = await(database->get(tasksOf("u1"), Source::server));
    ASSERT_EQ(served.documents.size(), 1u);
    const auto cached = await(database->get(DocPath("tasks", "a"), Source::cache));
    EXPECT_EQ(cached.fields.at("title"), Value("A here"));
    EXPECT_EQ(cached.fields.at("notes"), Value("from another device"));
  }
}

TEST_F(DatabaseReadTests, AnotherUsersDocumentIsRefused) {
  fake->putDocument(DocPath("tasks", "theirs"), task("u2", "T"));
  try {
    (void)await(database->get(DocPath("tasks", "theirs"), Source::server));
    ADD_FAILURE() << "read another user's document";
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), CloudError::Code::permissionDenied);
  }
  // A document that does not exist is an ordinary answer with `exists` false, not an error like
  // the refusal above.
  const auto missing = await(database->get(DocPath("tasks", "none"), Source::server));
  EXPECT_FALSE(missing.exists);
}

}  // namespace
