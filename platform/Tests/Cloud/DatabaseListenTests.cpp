// Live queries and documents over the one listen stream: first events, remote changes, pending
// flags, drops and resumes, resets, existence filters, removal and cancellation.

#include "DatabaseFixture.hpp"
#include "FullDiskEnvironment.hpp"

#include <algorithm>
#include <map>

namespace {

using namespace Platform::CloudTesting;

// Keeps the snapshot's own order, so comparing the result with a list checks the order of the
// documents as well as which ones are there.
std::vector<std::string> ids(const QuerySnapshot& snapshot) {
  std::vector<std::string> out;
  for (const auto& document : snapshot.documents) {
    out.push_back(document.path.id);
  }
  return out;
}

// Reduces each change to its type and document id. Contents are dropped, so a test that cares
// about fields has to read the change itself.
std::vector<std::pair<DocumentChange::Type, std::string>> changes(const QuerySnapshot& snapshot) {
  std::vector<std::pair<DocumentChange::Type, std::string>> out;
  for (const auto& change : snapshot.changes) {
    out.emplace_back(change.type, change.document.path.id);
  }
  return out;
}

using Type = DocumentChange::Type;

// Adds nothing to the fixture: each test starts with an empty folder, a new fake service and a
// client signed in as "u1".
class DatabaseListenTests : public DatabaseFixture {};

// "b" is stored before "a" but expected after it, so the result follows the ids and not the order
// of writing. "x" belongs to "u2" and is kept out by the userID condition of the query.
TEST_F(DatabaseListenTests, TheFirstEventComesFromTheServerWithEveryDocumentAdded) {
  fake->putDocument(DocPath("tasks", "b"), task("u1", "B"));
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  fake->putDocument(DocPath("tasks", "x"), task("u2", "not mine"));
  // The callback keeps a plain pointer to this recorder, so the recorder has to live for as long
  // as callbacks can run.
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // The wait above ends as soon as one event is there. Settling lets the client catch up and runs
  // the queued callbacks, so a surplus second event would fail the exact count below.
  settle();
  ASSERT_EQ(events.count(), 1u);
  const auto first = events.last();
  EXPECT_FALSE(first.isFromCache);
  EXPECT_EQ(ids(first), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(changes(first), (std::vector<std::pair<Type, std::string>>{{Type::added, "a"}, {Type::added, "b"}}));
}

TEST_F(DatabaseListenTests, AnotherDevicesChangeIsModifiedAndItsDeleteRemovedWithLastContents) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A2"));
  settle();
  ASSERT_EQ(events.count(), 2u);
  EXPECT_EQ(changes(events.last()), (std::vector<std::pair<Type, std::string>>{{Type::modified, "a"}}));
  fake->deleteDocument(DocPath("tasks", "a"));
  settle();
  // One event each for the first result, the modification and the removal.
  ASSERT_EQ(events.count(), 3u);
  const auto removed = events.last();
  ASSERT_EQ(removed.changes.size(), 1u);
  EXPECT_EQ(removed.changes[0].type, Type::removed);
  // The document is gone from the snapshot's list, so the change is the only place its last
  // contents can still be read. They are those of the second write, "A2", not the "A" the listener
  // saw first.
  EXPECT_EQ(removed.changes[0].document.fields.at("title"), Value("A2"));
  EXPECT_TRUE(removed.documents.empty());
}

TEST_F(DatabaseListenTests, ARemoteChangeBesideAPendingWriteIsFlaggedPendingButItsOwnDocumentIsNot) {
  fake->putDocument(DocPath("tasks", "remote"), task("u1", "R"));
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // With commits held, the local write stays unacknowledged until the hold is lifted, yet awaiting
  // the set still returns: it does not wait for the service.
  fake->holdCommits(true);
  await(database->set(DocPath("tasks", "local"), task("u1", "L")));
  // This second event comes from the local write alone. Waiting for it here keeps it from merging
  // with the remote change that follows, which has to be the third.
  ASSERT_TRUE(eventually([&] { return events.count() == 2; }));
  fake->putDocument(DocPath("tasks", "remote"), task("u1", "R2"));
  settle();
  ASSERT_EQ(events.count(), 3u);
  const auto snapshot = events.last();
  EXPECT_TRUE(snapshot.hasPendingWrites);
  EXPECT_EQ(changes(snapshot), (std::vector<std::pair<Type, std::string>>{{Type::modified, "remote"}}));
  // The flag of the snapshot is true as soon as one document has a pending write, while the flag
  // of each document speaks for that document only.
  for (const auto& document : snapshot.documents) {
    EXPECT_EQ(document.hasPendingWrites, document.path.id == "local") << document.path.id;
  }
  fake->holdCommits(false);
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  settle();
  // The acknowledgment changes no contents, so the listener gets no fourth event for it.
  EXPECT_EQ(events.count(), 3u);
}

// This device's own acknowledged write to another collection, with the same owner field, never
// joins the query: the tasks of a user are not their profile.
TEST_F(DatabaseListenTests, AnAcknowledgedWriteJoinsOnlyTheQueriesOfItsOwnCollection) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // The profile carries the same userID the query asks for, so only its collection can keep it
  // out.
  await(database->set(DocPath("users", "u1"), task("u1", "profile")));
  await(database->set(DocPath("tasks", "b"), task("u1", "B")));
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A2"));  // a refresh after the acknowledgments
  settle();
  // Looks at every event, because a stray document could appear in one and be gone again by the
  // last.
  for (const auto& event : events.events()) {
    for (const auto& document : event.documents) EXPECT_EQ(document.path.collection, "tasks") << document.path.id;
  }
  EXPECT_EQ(ids(events.last()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DatabaseListenTests, AnEmptyResultGivesOneEmptyEventOnceCurrent) {
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // Another user's document raises the service's version, which gives the settling below something
  // to wait for, and it must not bring the listener a second event.
  fake->putDocument(DocPath("tasks", "other"), task("u2", "not mine"));
  settle();
  EXPECT_EQ(events.count(), 1u);
  EXPECT_TRUE(events.last().documents.empty());
  EXPECT_FALSE(events.last().isFromCache);
}

TEST_F(DatabaseListenTests, OfflineTheFirstEventComesFromTheCacheOrEmpty) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  (void)await(database->get(tasksOf("u1"), Source::server));  // fills the cache
  // The new client opens the same folder as the first, so it finds what the server read cached,
  // but its address never answers.
  database = open(unreachable());
  database->signIn(userOne());
  struct Row {
    const char* name;
    Query query;
    std::size_t documents;
  };
  Query nothingCached{.collection = "notes"};
  nothingCached.where("userID", Query::Operator::equal, "u1");
  // A query with nothing in the cache must still get an event, an empty one marked as coming from
  // the cache, rather than leave its listener waiting.
  const std::vector<Row> rows{{"with cache", tasksOf("u1"), 1}, {"without cache", nothingCached, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Recorder<QuerySnapshot> events;
    auto registration = database->listen(row.query, events.callback());
    ASSERT_TRUE(eventually([&] { return events.count() >= 1; }));
    EXPECT_TRUE(events.events()[0].isFromCache);
    EXPECT_EQ(events.events()[0].documents.size(), row.documents);
  }
}

TEST_F(DatabaseListenTests, AStreamDropResumesWithoutDuplicateAdds) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  fake->dropStreams();
  // Written after the drop, so the client has to pick up "b" through the stream it resumes.
  fake->putDocument(DocPath("tasks", "b"), task("u1", "B"));
  settle();
  ASSERT_TRUE(eventually([&] { return events.count() == 2; }));
  settle();
  // The first event added "a" and the second adds only "b". A resume that started over would
  // report "a" as added again.
  EXPECT_EQ(events.count(), 2u);
  EXPECT_EQ(changes(events.last()), (std::vector<std::pair<Type, std::string>>{{Type::added, "b"}}));
}

TEST_F(DatabaseListenTests, AServiceRestartOrAStreamCutMidwayLosesNoChange) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));

  fake->restart();  // same port, same documents
  await(database->set(DocPath("tasks", "b"), task("u1", "B")));
  // Time on the test clock moves only when the test advances it, so each poll pushes it on to let
  // a retry that waits on it come due.
  ASSERT_TRUE(eventually([&] {
    clock->advance(61s);
    return database->pendingWriteCount() == 0;
  }));
  fake->dropStreamsAfter(1);  // the next answer is cut after its first message
  fake->putDocument(DocPath("tasks", "c"), task("u1", "C"));
  ASSERT_TRUE(eventually([&] {
    clock->advance(61s);
    return !events.events().empty() && events.last().documents.size() == 3;
  }));
  fake->dropStreamsAfter(-1);
  settle();
  EXPECT_EQ(ids(events.last()), (std::vector<std::string>{"a", "b", "c"}));
  // Counts the additions over all events. Exactly one for each id shows both that no change was
  // lost and that no reconnection reported a known document as new.
  std::map<std::string, int> added;
  for (const auto& event : events.events()) {
    for (const auto& change : event.changes) {
      if (change.type == Type::added) {
        added[change.document.path.id] += 1;
      }
    }
  }
  EXPECT_EQ(added, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}}));
}

TEST_F(DatabaseListenTests, AForcedResetReportsTheOutagesDeletions) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  fake->putDocument(DocPath("tasks", "b"), task("u1", "B"));
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // The watch is paused before the delete so that the old stream cannot report it. The reset is
  // armed before the drop because it acts on the resume that the drop causes.
  fake->pauseWatch(true);
  fake->deleteDocument(DocPath("tasks", "a"));
  fake->forceResetOnResume();
  fake->dropStreams();
  fake->pauseWatch(false);
  settle();
  ASSERT_TRUE(eventually([&] { return events.count() == 2; }));
  // After a reset the client can tell that "a" is gone only by its absence from what is sent
  // again. "b" is sent again too, and must not show up as a change.
  EXPECT_EQ(changes(events.last()), (std::vector<std::pair<Type, std::string>>{{Type::removed, "a"}}));
  EXPECT_EQ(ids(events.last()), std::vector<std::string>{"b"});
}

// A resumed stream answers ADD, the change made while it was away, CURRENT with a new token, then
// the consistent point. Cut anywhere before that point, the change must still be heard: the token
// counts only with the snapshot it belongs to.
TEST_F(DatabaseListenTests, AChangeHeardOnAStreamCutBeforeItsConsistentPointIsHeardAgain) {
  struct Row {
    const char* name;
    int cutAfter;  // messages of the resumed stream before the cut
  };
  // The cut is given as a number of messages: 1 leaves only ADD, 2 adds the change and 3 adds
  // CURRENT, so the consistent point is missing in all three. -1 lets the stream run on.
  const std::vector<Row> rows{{"no cut", -1}, {"after ADD", 1}, {"after the change", 2}, {"after CURRENT", 3}};
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets an id of its own, such as "made-2", because the documents of earlier rows stay
    // in the result and would otherwise satisfy the wait.
    const auto id = "made-" + std::to_string(row.cutAfter);
    fake->pauseWatch(true);
    fake->putDocument(DocPath("tasks", id), task("u1", row.name));
    // Armed before the drop, so the cut falls on the resumed stream and not on the one being
    // dropped.
    fake->cutNextStreamAfter(row.cutAfter);
    fake->dropStreams();
    fake->pauseWatch(false);
    // An expectation rather than an assertion, so a row that fails does not keep the later cut
    // points from being tried.
    EXPECT_TRUE(eventually(
        [&] {
          const auto shown = ids(events.last());
          return std::find(shown.begin(), shown.end(), id) != shown.end();
        },
        10s))
        << "the other computer's change was never heard";
  }
}

// A RESET forgets the target's membership until the resend completes at a consistent point. Cut
// short, or overtaken by a local write, it must not read as every document removed.
TEST_F(DatabaseListenTests, AResetCutShortOrOvertakenByALocalWriteRemovesNothing) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  fake->putDocument(DocPath("tasks", "b"), task("u1", "B"));
  struct Row {
    const char* name;
    bool cut;  // else held after the RESET while this computer writes
  };
  for (const auto& row : {Row{"cut after the RESET", true}, Row{"a local write after the RESET", false}}) {
    SCOPED_TRACE(row.name);
    // The rows share one service, so each writes its own document. The second row starts with "a",
    // "b" and "local-cut", which is why the wait below asks for at least two documents and not
    // exactly two.
    const std::string local = row.cut ? "local-cut" : "local-held";
    Recorder<QuerySnapshot> events;
    auto registration = database->listen(tasksOf("u1"), events.callback());
    ASSERT_TRUE(eventually([&] { return events.count() == 1 && events.last().documents.size() >= 2; }));
    const auto before = events.count();
    fake->forceResetOnResume();
    if (row.cut) {
      fake->cutNextStreamAfter(2);  // ADD, RESET, cut
    } else {
      // Stops at the same place as the cut, after ADD and RESET, but keeps the stream open so that
      // the local write falls into the gap.
      fake->holdNextStreamAfter(2);
    }
    fake->dropStreams();
    if (row.cut) {
      fake->putDocument(DocPath("tasks", local), task("u1", "after the cut"));
    } else {
      // The write must not start before the stream is held, or it could be over before the RESET
      // arrives and the case would go untested.
      ASSERT_TRUE(eventually([&] { return fake->streamHeld(); }));
      await(database->set(DocPath("tasks", local), task("u1", "written meanwhile")));
      ASSERT_TRUE(await(database->waitForPendingWrites(30s)));
      // The event for the local write has to come while the stream is still held, since that is
      // when a forgotten membership could read as removals.
      ASSERT_TRUE(eventually([&] { return events.count() > before; }));
      fake->releaseStream();
    }
    ASSERT_TRUE(eventually([&] {
      const auto shown = ids(events.last());
      return std::find(shown.begin(), shown.end(), local) != shown.end() && !fake->streamHeld();
    }));
    settle();
    // The last snapshot alone would not do: documents removed in one event and added back in the
    // next would look right at the end.
    for (const auto& event : events.events()) {
      for (const auto& change : event.changes) {
        EXPECT_NE(change.type, Type::removed) << change.document.path.id;
      }
    }
    const auto shown = ids(events.last());
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), "a") != shown.end());
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), "b") != shown.end());
  }
}

TEST_F(DatabaseListenTests, AWrongExistenceFilterCountConverges) {
  fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
  fake->wrongExistenceFilterOnce();
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  // Only a lower bound, since resolving the wrong count may bring further events. What matters is
  // where the listener ends up and that nothing is removed on the way.
  ASSERT_TRUE(eventually([&] { return events.count() >= 1; }));
  fake->putDocument(DocPath("tasks", "b"), task("u1", "B"));
  settle();
  ASSERT_TRUE(eventually([&] { return events.last().documents.size() == 2; }));
  EXPECT_EQ(ids(events.last()), (std::vector<std::string>{"a", "b"}));
  for (const auto& event : events.events()) {
    for (const auto& change : event.changes) {
      EXPECT_NE(change.type, Type::removed);
    }
  }
}

// A resumed target answered ADD, a wrong count, CURRENT and a consistent point, then the removal
// and the new listen the client asked for. The CURRENT belongs to the listen the count refuted:
// taken, the consistent point applies an empty membership and every document reads as removed,
// and a cut right after resumes from its token with nothing resent.
TEST_F(DatabaseListenTests, AWrongExistenceFilterOnAResumedTargetRemovesNothing) {
  struct Row {
    const char* name;
    int cutAfter;  // messages of the resumed stream before the cut
    int streams;   // listen streams opened after the drop before another computer writes
  };
  // Four messages are ADD, the wrong count, CURRENT and the consistent point. That cut forces
  // another connection, so the second row waits for two new listen streams where the first waits
  // for one.
  for (const auto& row : {Row{"no cut", -1, 1}, Row{"cut after the consistent point that follows the filter", 4, 2}}) {
    SCOPED_TRACE(row.name);
    // Starts each row with a new service and an empty folder, since "c" left over from the row
    // before would already be in the first result.
    TearDown();
    SetUp();
    fake->putDocument(DocPath("tasks", "a"), task("u1", "A"));
    fake->putDocument(DocPath("tasks", "b"), task("u1", "B"));
    Recorder<QuerySnapshot> events;
    auto registration = database->listen(tasksOf("u1"), events.callback());
    ASSERT_TRUE(eventually([&] { return events.count() == 1 && events.last().documents.size() == 2; }));
    const auto listens = [&] { return fake->calls(Platform::CloudTest::CloudTestDatabase::Method::listen); };
    // Read before the drop, so that the streams opened because of it are the ones counted.
    const auto opened = listens();
    fake->wrongExistenceFilterOnce();
    fake->cutNextStreamAfter(row.cutAfter);
    fake->dropStreams();
    // Holding back the write of "c" until the streams have reopened makes it arrive after the cut,
    // where a client that resumed with an empty membership would show "c" without "a" and "b".
    ASSERT_TRUE(eventually([&] { return listens() >= opened + row.streams; }));
    fake->putDocument(DocPath("tasks", "c"), task("u1", "C"));
    ASSERT_TRUE(eventually([&] {
      clock->advance(61s);
      const auto shown = ids(events.last());
      return std::find(shown.begin(), shown.end(), "c") != shown.end();
    }));
    settle();
    for (const auto& event : events.events()) {
      for (const auto& change : event.changes) {
        EXPECT_NE(change.type, Type::removed) << change.document.path.id;
      }
    }
    EXPECT_EQ(ids(events.last()), (std::vector<std::string>{"a", "b", "c"}));
    // The recorder ends with this row but the client lives on until the next teardown, so the
    // listener has to go first.
    registration.remove();
  }
}

// A change heard while the disk is full cannot be cached: its consistent point is not applied, so
// the stream hears it again once the disk has room, beside the change made after.
TEST_F(DatabaseListenTests, AChangeHeardWhileTheDiskIsFullIsShownOnceItHasRoom) {
  FullDiskEnvironment disk;
  // Replaces the fixture's client with one whose files go through the disk that the test can fill.
  database = std::make_unique<Database>(DatabaseSettings{fake->url(), projectID, root, &disk}, clock);
  database->signIn(userOne());
  Recorder<QuerySnapshot> events;
  auto registration = database->listen(tasksOf("u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // Filled only after the first event, so the listener is already established and just the later
  // change meets the full disk.
  disk.fill();
  fake->putDocument(DocPath("tasks", "a"), task("u1", "while full"));
  const auto listens = fake->calls(Platform::CloudTest::CloudTestDatabase::Method::listen);
  // Either sign will do: the client has reached the service's version, or it has opened another
  // listen stream. Freeing the disk sooner could let the change be cached at the first try, and
  // nothing would be tested.
  ASSERT_TRUE(eventually([&] {
    clock->advance(1s);
    return database->heardVersion() >= fake->version() ||
           fake->calls(Platform::CloudTest::CloudTestDatabase::Method::listen) > listens;
  })) << "the change was never heard, nor listened to again";
  disk.free();
  fake->putDocument(DocPath("tasks", "b"), task("u1", "after"));
  EXPECT_TRUE(eventually([&] {
    clock->advance(61s);
    // "b" alone would mean that the client moved past the change it could not store.
    return ids(events.last()) == std::vector<std::string>{"a", "b"};
  })) << "the listener shows " << ids(events.last()).size() << " documents";
  for (const auto& event : events.events()) {
    for (const auto& change : event.changes) EXPECT_NE(change.type, Type::removed) << change.document.path.id;
  }
  registration.remove();
  database.reset();  // before the file system it runs on goes
}

TEST_F(DatabaseListenTests, ADocumentListenerSaysWhetherItExistsAndStopsAtRemove) {
  Recorder<DocumentSnapshot> events;
  auto registration = database->listen(DocPath("users", "u1"), events.callback());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // A missing document still gives a first event, so a listener can tell "does not exist" from
  // "not heard yet".
  EXPECT_FALSE(events.last().exists);
  fake->putDocument(DocPath("users", "u1"), Map{{"userID", "u1"}, {"name", "Ada"}});
  settle();
  ASSERT_TRUE(eventually([&] { return events.count() == 2; }));
  EXPECT_TRUE(events.last().exists);
  EXPECT_EQ(events.last().fields.at("name"), Value("Ada"));
  registration.remove();
  fake->putDocument(DocPath("users", "u1"), Map{{"userID", "u1"}, {"name", "Grace"}});
  // Settling runs the queued callbacks, so the unchanged count below is not just an early look.
  settle();
  EXPECT_EQ(events.count(), 2u);
}

TEST_F(DatabaseListenTests, SigningOutCancelsEveryListenerOnce) {
  Recorder<QuerySnapshot> tasks;
  Recorder<DocumentSnapshot> profile;
  auto one = database->listen(tasksOf("u1"), tasks.callback());
  auto two = database->listen(DocPath("users", "u1"), profile.callback());
  // Both listeners must have had their first event, so that signing out meets two that are
  // established.
  ASSERT_TRUE(eventually([&] { return tasks.count() == 1 && profile.count() == 1; }));
  database->signOut();
  database->drainDeliveries();
  // Comparing the whole list checks the number as well as the code: one cancellation for each
  // listener, and no other error.
  EXPECT_EQ(tasks.errors(), std::vector<CloudError::Code>{CloudError::Code::cancelled});
  EXPECT_EQ(profile.errors(), std::vector<CloudError::Code>{CloudError::Code::cancelled});
}

TEST_F(DatabaseListenTests, AQueryReachingAnotherUsersDocumentsEndsWithOneError) {
  Recorder<QuerySnapshot> events;
  // The client is signed in as "u1" but asks for the tasks of "u2", which the service refuses. The
  // refusal reaches the callback as an error without a snapshot.
  auto registration = database->listen(tasksOf("u2"), events.callback());
  ASSERT_TRUE(eventually([&] { return !events.errors().empty(); }));
  // Runs the callbacks still queued, so a second error would be in the list before it is compared.
  database->drainDeliveries();
  EXPECT_EQ(events.errors(), std::vector<CloudError::Code>{CloudError::Code::permissionDenied});
}

}  // namespace
