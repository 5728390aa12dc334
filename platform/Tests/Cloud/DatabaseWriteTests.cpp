// Writes: queued durably, shown at once as pending, sent in order, retried or refused one by one.

#include "DatabaseFixture.hpp"
#include "FullDiskEnvironment.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace Platform::CloudTesting;

class DatabaseWriteTests : public DatabaseFixture {};

TEST_F(DatabaseWriteTests, ALocalChangeIsSeenPendingAndItsAcknowledgementRaisesNoEvent) {
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  EXPECT_TRUE(events.last().documents.empty());
  EXPECT_FALSE(events.last().isFromCache);

  // A nanosecond date: cut to the microsecond before queueing, so the acknowledged copy is equal.
  auto fields = task("u1", "Plan");
  fields["due"] = Timestamp{1'766'000'000, 123'456'789};
  await(database->set(DocPath("tasks", "t1"), fields));
  ASSERT_TRUE(eventually([&] { return events.count() >= 2; }));
  const auto pending = events.events()[1];
  ASSERT_EQ(pending.documents.size(), 1u);
  EXPECT_TRUE(pending.hasPendingWrites);
  EXPECT_TRUE(pending.documents[0].hasPendingWrites);
  EXPECT_EQ(pending.changes.at(0).type, DocumentChange::Type::added);

  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  settle();
  EXPECT_EQ(events.count(), 2u) << "the acknowledgement or its echo raised an event";
  EXPECT_EQ(fake->document(DocPath("tasks", "t1"))->at("due"), Value(Timestamp{1'766'000'000, 123'456'000}));
  EXPECT_EQ(database->pendingWriteCount(), 0u);
}

TEST_F(DatabaseWriteTests, WithCommitsHeldAQueryByUserAndIdFindsTheNewDocument) {
  fake->holdCommits(true);
  await(database->set(DocPath("tasks", "t9"), Map{{"userID", "u1"}, {"id", "t9"}}));
  ASSERT_TRUE(eventually([&] { return fake->heldCommits() == 1; }));
  auto query = tasksOf("u1");
  query.where("id", Query::Operator::equal, "t9");
  const auto found = await(database->get(query, Source::cache));
  ASSERT_EQ(found.documents.size(), 1u);
  EXPECT_TRUE(found.documents[0].hasPendingWrites);
  fake->holdCommits(false);
  EXPECT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
}

TEST_F(DatabaseWriteTests, OneRefusedWriteAmongFiftyIsTheOnlyOneDropped) {
  fake->putDocument(DocPath("tasks", "theirs"), task("u2", "Not yours"));
  std::mutex mutex;
  std::vector<std::string> rejected;
  auto subscription = database->onWriteRejected([&](const WriteRejection& rejection) {
    std::lock_guard lock(mutex);
    rejected.push_back(rejection.path.id);
    EXPECT_EQ(rejection.error.code(), CloudError::Code::permissionDenied);
  });
  fake->holdCommits(true);  // so that all fifty go in one batch
  for (int i = 0; i < 50; ++i) {
    const auto id = i == 25 ? std::string("theirs") : "t" + std::to_string(i);
    await(database->set(DocPath("tasks", id), task("u1", "Task " + std::to_string(i))));
  }
  fake->holdCommits(false);
  fake->releaseOneCommit();
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(60))));
  database->drainDeliveries();
  EXPECT_EQ(rejected, std::vector<std::string>{"theirs"});
  for (int i = 0; i < 50; ++i) {
    if (i != 25) {
      EXPECT_TRUE(fake->document(DocPath("tasks", "t" + std::to_string(i)))) << i;
    }
  }
  EXPECT_EQ(fake->document(DocPath("tasks", "theirs"))->at("userID"), Value("u2"));
  // The overlay of the refused write is gone too.
  const auto theirs = await(database->get(DocPath("tasks", "theirs"), Source::cache));
  EXPECT_FALSE(theirs.hasPendingWrites);
}

// The count of what waits is of documents, not of writes: a task typed letter by letter while the
// service does not answer waits as many writes, and is one record.
TEST_F(DatabaseWriteTests, ThePendingCountNamesTheDocumentsWaitingNotTheirWrites) {
  std::atomic<std::size_t> reported = 99;
  auto subscription = database->onPendingDocumentCountChange([&](std::size_t count) { reported = count; });
  fake->holdCommits(true);
  for (const auto* title : {"R", "Re", "Ren", "Rene"}) await(database->set(DocPath("tasks", "t1"), task("u1", title)));
  await(database->set(DocPath("tasks", "t2"), task("u1", "Other")));
  ASSERT_TRUE(eventually([&] { return fake->heldCommits() == 1; }));
  database->drainDeliveries();
  EXPECT_EQ(reported.load(), 2u);
  fake->holdCommits(false);
  fake->releaseOneCommit();
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  database->drainDeliveries();
  EXPECT_EQ(reported.load(), 0u);
  EXPECT_EQ(fake->document(DocPath("tasks", "t1"))->at("title"), Value("Rene"));
}

// The count follows the store that is open: a sign-out leaves nothing waiting here, and a sign-in
// reports what the reopened store still holds. Before, the count stayed as the closed store left
// it, so the next account's sign-out asked about a record it never had.
TEST_F(DatabaseWriteTests, ThePendingCountFollowsTheSignedInUsersStore) {
  std::atomic<std::size_t> reported = 99;
  auto subscription = database->onPendingDocumentCountChange([&](std::size_t count) { reported = count; });
  fake->holdCommits(true);
  await(database->set(DocPath("tasks", "t1"), task("u1", "Rent")));
  ASSERT_TRUE(eventually([&] { return fake->heldCommits() == 1; }));
  database->drainDeliveries();
  ASSERT_EQ(reported.load(), 1u);
  database->signOut();
  database->drainDeliveries();
  EXPECT_EQ(reported.load(), 0u) << "signed out, the count kept the closed store's writes";
  database->signIn(user("u2"));
  database->drainDeliveries();
  EXPECT_EQ(reported.load(), 0u) << "another user's store holds nothing";
  database->signIn(userOne());
  database->drainDeliveries();
  EXPECT_EQ(reported.load(), 1u) << "the reopened store's waiting write was not counted";
  fake->holdCommits(false);
}

// A write the service took whose acknowledgement the full disk refused is not sent again: another
// computer's later write of the document stays in the cloud, and the acknowledgement is kept once
// the disk has room. Before, the write stayed queued and went again after the back-off, over the
// other computer's write.
TEST_F(DatabaseWriteTests, AnAcknowledgementTheDiskRefusedSendsTheWriteNoMore) {
  FullDiskEnvironment disk;
  database = std::make_unique<Database>(DatabaseSettings{fake->url(), projectID, root, &disk}, clock);
  database->signIn(userOne());
  fake->holdCommits(true);
  await(database->set(DocPath("tasks", "a"), task("u1", "mine")));
  ASSERT_TRUE(eventually([&] { return fake->heldCommits() == 1; }));
  disk.fill();
  fake->holdCommits(false);
  fake->releaseOneCommit();
  ASSERT_TRUE(eventually([&] { return fake->heldCommits() == 0 && disk.refusals() > 0; }));
  fake->putDocument(DocPath("tasks", "a"), task("u1", "theirs"));
  const int commits = fake->commitCalls();
  for (int backOff = 0; backOff < 5; ++backOff) {
    clock->advance(61s);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(fake->commitCalls(), commits) << "the acknowledged write was sent again";
  EXPECT_EQ(fake->document(DocPath("tasks", "a"))->at("title"), Value("theirs"));
  disk.free();
  EXPECT_TRUE(eventually([&] {
    clock->advance(61s);
    return database->pendingWriteCount() == 0;
  })) << "the acknowledgement was never kept";
  EXPECT_EQ(fake->document(DocPath("tasks", "a"))->at("title"), Value("theirs"));
  database.reset();  // before the file system it runs on goes
}

TEST_F(DatabaseWriteTests, UnavailableThreeTimesThenOkDeliversOnceInOrder) {
  fake->failNext(Platform::CloudTest::CloudTestDatabase::Method::commit, CloudError::Code::unavailable, 3);
  await(database->set(DocPath("tasks", "a"), task("u1", "first")));
  await(database->set(DocPath("tasks", "a"), task("u1", "second")));
  // Each failure backs off on the injected clock; move it on until the batch lands.
  ASSERT_TRUE(eventually([&] {
    clock->advance(61s);
    return database->pendingWriteCount() == 0;
  }));
  EXPECT_EQ(fake->document(DocPath("tasks", "a"))->at("title"), Value("second"));
  EXPECT_EQ(fake->commitCalls(), 4);
}

// A service that cannot be reached is told to the subscribers once, and again once it answers,
// so the writes waiting meanwhile can be shown as waiting.
TEST_F(DatabaseWriteTests, SubscribersHearWhenTheServiceCannotBeReachedAndWhenItAnswersAgain) {
  std::mutex mutex;
  std::vector<bool> heard;
  const auto subscription = database->onReachabilityChange([&](bool reachable) {
    const std::lock_guard lock(mutex);
    heard.push_back(reachable);
  });
  const auto heardSoFar = [&] {
    const std::lock_guard lock(mutex);
    return heard;
  };
  fake->failNext(Platform::CloudTest::CloudTestDatabase::Method::commit, CloudError::Code::unavailable, 3);
  await(database->set(DocPath("tasks", "a"), task("u1", "first")));
  ASSERT_TRUE(eventually([&] { return !heardSoFar().empty(); }));
  EXPECT_FALSE(database->isOnline());
  EXPECT_EQ(database->pendingWriteCount(), 1u);
  ASSERT_TRUE(eventually([&] {
    clock->advance(61s);
    return database->pendingWriteCount() == 0;
  }));
  database->drainDeliveries();
  EXPECT_EQ(heardSoFar(), (std::vector<bool>{false, true}));
}

// Every status a commit can fail with: a transient one keeps the write and sends it again after
// the backoff (UNAUTHENTICATED after a forced token refresh); only the others drop it, and the
// rejection names it.
TEST_F(DatabaseWriteTests, EachFailureCodeEitherRetriesTheWriteOrDropsItAsRefused) {
  using C = CloudError::Code;
  const std::vector<std::pair<C, bool>> rows{
      {C::cancelled, true},          {C::unknown, true},          {C::invalidArgument, false},
      {C::deadlineExceeded, true},   {C::notFound, false},        {C::alreadyExists, false},
      {C::permissionDenied, false},  {C::resourceExhausted, true}, {C::failedPrecondition, false},
      {C::aborted, true},            {C::outOfRange, false},      {C::unimplemented, false},
      {C::internal, true},           {C::unavailable, true},      {C::dataLoss, false},
      {C::unauthenticated, true},
  };
  std::atomic<int> refreshes = 0;
  database->signIn({"u1", [&](bool force) {
                      refreshes += force ? 1 : 0;
                      return std::string("token-u1");
                    }});
  std::mutex mutex;
  std::vector<std::pair<std::string, C>> rejected;
  auto subscription = database->onWriteRejected([&](const WriteRejection& rejection) {
    std::lock_guard lock(mutex);
    rejected.emplace_back(rejection.path.id, rejection.error.code());
  });
  for (const auto& [code, retried] : rows) {
    const auto id = "code" + std::to_string(static_cast<int>(code));
    SCOPED_TRACE(id);
    refreshes = 0;
    fake->failNext(Platform::CloudTest::CloudTestDatabase::Method::commit, code, 1);
    await(database->set(DocPath("tasks", id), task("u1", id)));
    ASSERT_TRUE(eventually([&] {
      clock->advance(61s);
      return database->pendingWriteCount() == 0;
    }));
    database->drainDeliveries();
    EXPECT_EQ(fake->document(DocPath("tasks", id)).has_value(), retried);
    std::lock_guard lock(mutex);
    const bool refused = std::find(rejected.begin(), rejected.end(), std::pair{id, code}) != rejected.end();
    EXPECT_EQ(refused, !retried);
    EXPECT_EQ(refreshes.load(), code == C::unauthenticated ? 1 : 0);
  }
}

// A wait for the queue says what became of the writes queued before it: all answered (naming those
// the service refused), or the store closed first (a sign-out, a switch of account), or the
// deadline passed.
TEST_F(DatabaseWriteTests, AWaitForPendingWritesTellsRefusedWritesAndAStoreClosedFirstApart) {
  using Kind = PendingWritesOutcome::Kind;
  fake->putDocument(DocPath("tasks", "theirs"), task("u2", "Not yours"));
  struct Row {
    const char* name;
    std::function<void(DatabaseWriteTests&)> meanwhile;  // while the commit is held
    Kind kind;
    std::vector<std::string> refused;
  };
  const std::vector<Row> rows{
      {"every write taken", [](DatabaseWriteTests& t) { t.fake->holdCommits(false); }, Kind::answered, {}},
      {"one refused", [](DatabaseWriteTests& t) { t.fake->holdCommits(false); }, Kind::answered, {"theirs"}},
      {"signed out first", [](DatabaseWriteTests& t) { t.database->signOut(); }, Kind::storeClosed, {}},
      {"another user signed in first",
       [](DatabaseWriteTests& t) { t.database->signIn(DatabaseWriteTests::user("u2")); }, Kind::storeClosed, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    fake->putDocument(DocPath("tasks", "theirs"), task("u2", "Not yours"));
    fake->holdCommits(true);
    await(database->set(DocPath("tasks", "mine"), task("u1", "Mine")));
    for (const auto& id : row.refused) {
      await(database->set(DocPath("tasks", id), task("u1", "Taken over")));
    }
    ASSERT_TRUE(eventually([&] { return fake->heldCommits() == 1; }));
    PendingWritesOutcome outcome;
    auto wait = database->waitForPendingWrites(std::chrono::seconds(60));
    std::thread waiting([&] { outcome = await(std::move(wait)); });
    row.meanwhile(*this);
    waiting.join();
    fake->holdCommits(false);
    EXPECT_EQ(outcome.kind, row.kind);
    EXPECT_EQ(static_cast<bool>(outcome), row.kind == Kind::answered);
    std::vector<std::string> refused;
    for (const auto& rejection : outcome.refused) {
      refused.push_back(rejection.path.id);
      EXPECT_EQ(rejection.error.code(), CloudError::Code::permissionDenied);
    }
    EXPECT_EQ(refused, row.refused);
  }
}

TEST_F(DatabaseWriteTests, QueuedWritesSurviveAReopenInOrder) {
  database = open(unreachable());
  database->signIn(userOne());
  await(database->set(DocPath("tasks", "a"), task("u1", "one")));
  await(database->set(DocPath("tasks", "b"), task("u1", "two")));
  await(database->set(DocPath("tasks", "a"), task("u1", "three")));
  database.reset();

  database = open(fake->url());
  database->signIn(userOne());
  EXPECT_EQ(database->pendingWriteCount(), 3u);
  ASSERT_TRUE(eventually([&] {
    clock->advance(61s);
    return database->pendingWriteCount() == 0;
  }));
  EXPECT_EQ(fake->document(DocPath("tasks", "a"))->at("title"), Value("three"));
  EXPECT_EQ(fake->document(DocPath("tasks", "b"))->at("title"), Value("two"));
}

TEST_F(DatabaseWriteTests, AnOfflineDeleteIsStillQueuedLeavesTheViewAtOnceAndLandsOnReconnect) {
  await(database->set(DocPath("tasks", "gone"), task("u1", "Old")));
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  database = open(unreachable());
  database->signIn(userOne());
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  EXPECT_EQ(events.last().documents.size(), 1u);
  EXPECT_TRUE(events.last().isFromCache);

  auto removing = database->remove(DocPath("tasks", "gone"), std::chrono::seconds(5));
  // The deadline runs on the injected clock: move it on until the outcome is in.
  std::atomic<bool> done = false;
  std::thread advancer([&] {
    eventually([&] {
      clock->advance(1s);
      return done.load();
    });
  });
  const auto outcome = await(std::move(removing));
  done = true;
  advancer.join();
  EXPECT_EQ(outcome.kind, DeleteOutcome::Kind::stillQueued);
  ASSERT_TRUE(eventually([&] { return events.count() == 2; }));
  EXPECT_TRUE(events.last().documents.empty());
  ASSERT_EQ(events.last().changes.size(), 1u);
  EXPECT_EQ(events.last().changes[0].type, DocumentChange::Type::removed);
  registration.remove();
  database.reset();

  database = open(fake->url());
  database->signIn(userOne());
  ASSERT_TRUE(eventually([&] { return database->pendingWriteCount() == 0; }));
  EXPECT_FALSE(fake->document(DocPath("tasks", "gone")));
}

TEST_F(DatabaseWriteTests, EncodingErrorsThrowAndQueueNothing) {
  std::string big(1024 * 1024, 'x');
  EXPECT_THROW(await(database->set(DocPath("tasks", "big"), Map{{"userID", "u1"}, {"text", big}})), CloudError);
  EXPECT_THROW(await(database->set(DocPath("tasks", "m"), task("u1", "x"), SetOptions{true, {"a..b"}})), CloudError);
  EXPECT_EQ(database->pendingWriteCount(), 0u);
  for (const auto* id : {"", ".", "..", "a/b"}) {
    EXPECT_THROW(DocPath("tasks", id), CloudError) << id;
  }
}

TEST_F(DatabaseWriteTests, AMergeKeepsOtherFieldsAndDeletesNamedOnesOnTheServer) {
  await(database->set(DocPath("users", "u1"),
                      Map{{"userID", "u1"}, {"badges", Map{{"a", false}, {"b", true}}}, {"summary", "old"}}));
  await(database->set(DocPath("users", "u1"), Map{{"badges", Map{{"a", true}}}}, SetOptions{true, {"summary"}}));
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  EXPECT_EQ(*fake->document(DocPath("users", "u1")),
            (Map{{"userID", "u1"}, {"badges", Map{{"a", true}, {"b", true}}}}));
  const auto cached = await(database->get(DocPath("users", "u1"), Source::cache));
  EXPECT_EQ(cached.fields, *fake->document(DocPath("users", "u1")));
}

// A write that its document must exist changes a document the service holds, and of one gone by
// the time it lands (deleted by another device) the service keeps nothing: the write is refused as
// not found, named as such, and until then the local view shows no document it would make.
TEST_F(DatabaseWriteTests, AWriteThatItsDocumentMustExistChangesOnlyAHeldDocument) {
  const SetOptions mustExist{.merge = true, .mustExist = true};
  std::mutex mutex;
  std::vector<WriteRejection> rejected;
  auto subscription = database->onWriteRejected([&](const WriteRejection& rejection) {
    std::lock_guard lock(mutex);
    rejected.push_back(rejection);
  });

  await(database->set(DocPath("tasks", "held"), task("u1", "Plan")));
  await(database->set(DocPath("tasks", "held"), Map{{"index", 3}, {"userID", "u1"}}, mustExist));
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  EXPECT_EQ(fake->document(DocPath("tasks", "held")), (Map{{"userID", "u1"}, {"title", "Plan"}, {"index", 3}}));

  // Known here, deleted by another device before the write lands.
  fake->putDocument(DocPath("tasks", "gone"), task("u1", "Gone"));
  ASSERT_TRUE(await(database->get(DocPath("tasks", "gone"), Source::server)).exists);
  fake->deleteDocument(DocPath("tasks", "gone"));
  await(database->set(DocPath("tasks", "gone"), Map{{"index", 4}, {"userID", "u1"}}, mustExist));
  // Never known here: the local view shows nothing of it while it waits.
  fake->holdCommits(true);
  await(database->set(DocPath("tasks", "never"), Map{{"index", 5}, {"userID", "u1"}}, mustExist));
  EXPECT_FALSE(await(database->get(DocPath("tasks", "never"), Source::cache)).exists);
  for (const auto& document : await(database->get(tasksOf("u1"), Source::cache)).documents) {
    EXPECT_NE(document.path.id, "never") << "the local view made the document";
  }
  fake->holdCommits(false);
  const auto outcome = await(database->waitForPendingWrites(std::chrono::seconds(30)));
  ASSERT_TRUE(outcome);
  std::vector<std::string> refused;
  for (const auto& rejection : outcome.refused) {
    refused.push_back(rejection.path.id);
    EXPECT_EQ(rejection.error.code(), CloudError::Code::notFound);
    EXPECT_TRUE(rejection.mustExist);
  }
  EXPECT_EQ(refused, (std::vector<std::string>{"gone", "never"}));
  EXPECT_FALSE(fake->document(DocPath("tasks", "gone"))) << "the write made a document of the deleted one";
  EXPECT_FALSE(fake->document(DocPath("tasks", "never")));
  database->drainDeliveries();
  std::lock_guard lock(mutex);
  EXPECT_EQ(rejected.size(), 2u);
}

}  // namespace
