#include <gtest/gtest.h>

#include <algorithm>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"

namespace Vorna::CloudTesting {
namespace {

using Platform::Cloud::Array;
using Platform::Cloud::Timestamp;
using Platform::Cloud::Value;
using ZelCore::TaskDo;

TaskDo makeTask(const std::string& id, const std::string& title, double updatedAt = 800'000'000) {
  TaskDo::Fields fields;
  fields.id = id;
  fields.title = title;
  fields.notes = "notes of " + title;
  fields.projectID = "inbox";
  fields.sectionID = "";
  fields.creationDate = Platform::Date(799'000'000);
  fields.updatedAt = Platform::Date(updatedAt);
  fields.tags = {"tag-1"};
  return TaskDo(fields);
}

struct TaskClientTest : CloudAccountFixture {
  std::shared_ptr<TaskFirestoreClient> client = TaskFirestoreClient::live();

  void seedLocal(const TaskDo& task) {
    run(store->addTask(task));
    Platform::Shared{SharedKeys::allTasks}.upsert(task);
  }
  std::optional<TaskDo> local(const std::string& id) { return run(store->fetchTask(id)); }
  bool shared(const std::string& id) { return Platform::Shared{SharedKeys::allTasks}.value().find(id) != nullptr; }
  // A task document as another device writes it, sealed under `code`.
  void putRemote(TaskDo task, const std::string& code = recoveryCode) {
    task.encryptFields(code);
    task.userID = uid;
    documents.putDocument(DocPath("tasks", task.id), TaskDocument::encode(task));
  }
  void flush() { ASSERT_TRUE(run(database->waitForPendingWrites(10s))); }
};

// A golden document from another device reads and writes back key for key: timestamps stay
// timestamps, counts integers, absent optionals absent, no "hadChanges".
TEST(TaskDocumentFormat, GoldenDocumentPassesBothWays) {
  const Map golden{
      {"beforeDoneProjectID", "P1"},
      {"beforeDoneSectionID", "S1"},
      {"coins", std::int64_t{3}},
      {"creationDate", Timestamp{1'700'000'000, 0}},
      {"deadline", Timestamp{1'700'086'400, 500'000'000}},
      {"done", false},
      {"endDateIncludesTime", false},
      {"id", "T1"},
      {"index", std::int64_t{4}},
      {"isEncrypted", true},
      {"isRepeating", true},
      {"notes", "c2VhbGVkIG5vdGVz"},
      {"priority", std::int64_t{2}},
      {"projectID", "P1"},
      {"recurrence", Map{{"frequency", "weekly"},
                         {"interval", std::int64_t{2}},
                         {"weeklyDays", Array{"Monday"}},
                         {"type", "weekly"},
                         {"periodicity", std::int64_t{2}},
                         {"days", Array{"Monday"}}}},
      {"reminderIsAlarm", true},
      {"sectionID", "S1"},
      {"startDate", Timestamp{1'700'000'000, 0}},
      {"startDateIncludesTime", true},
      {"tags", Array{"a", "b"}},
      {"title", "c2VhbGVkIHRpdGxl"},
      {"updatedAt", Timestamp{1'700'000'100, 123'000}},
      {"userID", "u1"},
      {"attachments", Array{Map{{"id", "A1"},
                                {"kind", "file"},
                                {"name", "c2VhbGVk"},
                                {"url", "https://files.example/o/a.pdf"},
                                {"fileName", "a.pdf"},
                                {"fileSize", std::int64_t{2048}},
                                {"mimeType", "application/pdf"},
                                {"createdAt", Timestamp{1'700'000'050, 0}}}}},
  };
  const auto task = TaskDocument::decode(golden);
  EXPECT_TRUE(task.hadChanges);
  EXPECT_EQ(task.priority, 2);
  EXPECT_EQ(TaskDocument::encode(task), golden);
  EXPECT_FALSE(TaskDocument::encode(task).contains("hadChanges"));

  Map bare{{"id", "T2"}, {"projectID", "inbox"}, {"sectionID", ""}};
  const auto plain = TaskDocument::decode(bare);
  EXPECT_FALSE(plain.isEncrypted);
  EXPECT_EQ(plain.beforeDoneProjectID, "inbox");
  for (const char* required : {"id", "projectID", "sectionID"}) {
    Map missing = bare;
    missing.erase(required);
    EXPECT_THROW((void)TaskDocument::decode(missing), Platform::JsonError) << required;
  }
  Map mistyped = bare;
  mistyped["title"] = std::int64_t{5};
  EXPECT_THROW((void)TaskDocument::decode(mistyped), Platform::JsonError);
  Map numberDate = bare;
  numberDate["deadline"] = 700'000'000.0;  // a date is a timestamp, never a number
  EXPECT_THROW((void)TaskDocument::decode(numberDate), Platform::JsonError);
}

// The gate, the user and the recovery code, in that order: each operation's answer, and whether
// anything was written.
TEST_F(TaskClientTest, GateUserAndCodeRules) {
  enum class State { gateOff, noUser, noCode };
  enum class Answer { nothing, cloudSyncDisabled, userIDNotFound, noRecoveryCode };
  using Operation = std::function<void(TaskFirestoreClient&)>;
  const std::pair<const char*, Operation> operations[] = {
      {"upload", [](TaskFirestoreClient& c) { Platform::Testing::run(c.uploadTask(makeTask("T1", "one"))); }},
      {"fetch one", [](TaskFirestoreClient& c) { EXPECT_FALSE(Platform::Testing::run(c.fetchTask("T0"))); }},
      {"fetch all", [](TaskFirestoreClient& c) { (void)Platform::Testing::run(c.fetchTasks()); }},
      {"delete", [](TaskFirestoreClient& c) { Platform::Testing::run(c.deleteTask("T0")); }},
      {"pull", [](TaskFirestoreClient& c) { Platform::Testing::run(c.syncTasks()); }},
  };
  // Rows: operation; columns: gate off, no user, no code.
  const Answer expected[][3] = {
      {Answer::nothing, Answer::nothing, Answer::noRecoveryCode},
      {Answer::nothing, Answer::nothing, Answer::nothing},  // T0 has no document: no code is asked for
      {Answer::cloudSyncDisabled, Answer::userIDNotFound, Answer::noRecoveryCode},
      {Answer::nothing, Answer::nothing, Answer::nothing},
      {Answer::nothing, Answer::userIDNotFound, Answer::noRecoveryCode},
  };
  seedLocal(makeTask("L1", "kept"));
  for (std::size_t row = 0; row < std::size(operations); ++row) {
    for (const State state : {State::gateOff, State::noUser, State::noCode}) {
      SCOPED_TRACE(std::string(operations[row].first) + " / " + std::to_string(static_cast<int>(state)));
      setCloudSync(state != State::gateOff);
      if (state == State::noUser) signOut();
      else publishSignIn(state == State::noCode ? "" : recoveryCode);
      const int commits = documents.commitCalls();
      Answer answer = Answer::nothing;
      try {
        operations[row].second(*client);
      } catch (const std::exception& error) {  // errors cross the test runner as their text
        const std::string text = error.what();
        answer = text == FirestoreError(FirestoreError::Code::cloudSyncDisabled).what() ? Answer::cloudSyncDisabled
                 : text == FirestoreError(FirestoreError::Code::userIDNotFound).what()  ? Answer::userIDNotFound
                 : text == FirestoreError(FirestoreError::Code::noRecoveryCode).what()  ? Answer::noRecoveryCode
                                                                                          : Answer::nothing;
        EXPECT_NE(answer, Answer::nothing) << text;
      }
      EXPECT_EQ(answer, expected[row][static_cast<int>(state)]);
      EXPECT_EQ(documents.commitCalls(), commits);
      EXPECT_TRUE(local("L1"));  // no failed or closed pull deletes anything
    }
  }
}

// The upload seals the texts, keeps the rest plain, and stamps the uploader's id; the caller's
// value is untouched.
TEST_F(TaskClientTest, UploadSealsTextsAndFetchOpensThem) {
  auto task = makeTask("T1", "Buy milk");
  task.userID = "someone-else";
  task.attachments.push_back(ZelCore::Attachment{"A1", ZelCore::AttachmentKind::link, "Recipe",
                                                 "https://example.com/recipe", std::nullopt, std::nullopt,
                                                 std::nullopt, Platform::Date(799'500'000)});
  run(client->uploadTask(task));
  flush();
  EXPECT_EQ(task.title, "Buy milk");
  const auto stored = *documents.document(DocPath("tasks", "T1"));
  EXPECT_EQ(stored.at("isEncrypted"), Value(true));
  EXPECT_EQ(stored.at("userID"), Value(uid));
  EXPECT_EQ(stored.at("tags"), Value(Array{"tag-1"}));
  EXPECT_FALSE(stored.contains("hadChanges"));
  EXPECT_EQ(ZelCore::CryptoUtils::decryptString(*stored.at("title").get<std::string>(), recoveryCode), "Buy milk");
  const auto& link = *stored.at("attachments").get<Array>()->front().get<Map>();
  EXPECT_NE(link.at("url"), Value("https://example.com/recipe"));

  const auto fetched = run(client->fetchTask("T1"));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->title, "Buy milk");
  EXPECT_EQ(fetched->attachments.front().url, "https://example.com/recipe");
  EXPECT_FALSE(fetched->isEncrypted);
}

// The pull deletes a local task only on the server's word that its document is gone; a task the
// cloud never knew is kept and uploaded, one that does not open is neither applied nor deleted.
TEST_F(TaskClientTest, PullDeletesOnlyOnEvidenceAndUploadsWhatTheCloudNeverKnew) {
  auto registration = run(client->startListening());  // this device hears every document
  putRemote(makeTask("R1", "remote"));
  putRemote(makeTask("GONE", "deleted on the laptop"));
  putRemote(makeTask("ALIEN", "sealed under another code"), "another code entirely");
  settle(*database);
  ASSERT_TRUE(eventually([&] { return local("GONE").has_value(); }));
  registration.reset();  // as if this device's listener could not apply the removal
  documents.deleteDocument(DocPath("tasks", "GONE"));
  seedLocal(makeTask("ALIEN", "local copy"));
  setCloudSync(false);
  seedLocal(makeTask("OFFLINE", "made while sync was off"));
  setCloudSync(true);

  run(client->syncTasks());
  flush();
  EXPECT_FALSE(local("GONE"));
  EXPECT_FALSE(shared("GONE"));
  EXPECT_EQ(local("R1")->title, "remote");
  EXPECT_EQ(local("ALIEN")->title, "local copy");
  EXPECT_TRUE(local("OFFLINE"));
  EXPECT_TRUE(documents.document(DocPath("tasks", "OFFLINE")));
}

// One document no reader takes (a wrong-typed field) is skipped with a line naming it and counts
// as present, so its local copy is neither deleted nor uploaded over it; a field of a kind no task
// holds is ignored; a local task too large for one document is reported once. The pull goes on
// past all three, at every pull.
TEST_F(TaskClientTest, PullGoesOnPastAnUnreadableDocumentAndATaskTooLargeToUpload) {
  Platform::LogRecorder logs;
  putRemote(makeTask("R1", "remote"));
  const Map unreadable{{"id", "BAD"}, {"projectID", std::int64_t{5}}, {"sectionID", ""}, {"userID", uid}};
  documents.putDocument(DocPath("tasks", "BAD"), unreadable);
  auto odd = makeTask("ODD", "written by another client");
  odd.encryptFields(recoveryCode);
  odd.userID = uid;
  auto oddFields = TaskDocument::encode(odd);
  oddFields.emplace("attachmentThumb", Platform::Cloud::Bytes{"\x89PNG"});
  oddFields.emplace("place", Platform::Cloud::GeoPoint{48.1, 11.6});
  documents.putDocument(DocPath("tasks", "ODD"), oddFields);
  seedLocal(makeTask("BAD", "the local copy"));
  auto big = makeTask("BIG", "long notes");
  big.notes = std::string(800'000, 'n');  // over a document once sealed
  seedLocal(big);

  for (int pull = 0; pull < 2; ++pull) {
    SCOPED_TRACE(pull);
    ASSERT_NO_THROW(run(client->syncTasks()));
    flush();
    EXPECT_EQ(local("R1")->title, "remote");
    ASSERT_TRUE(local("ODD"));
    EXPECT_EQ(local("ODD")->title, "written by another client");
    EXPECT_EQ(local("BAD")->title, "the local copy");
    EXPECT_EQ(documents.document(DocPath("tasks", "BAD")), unreadable);
    EXPECT_TRUE(local("BIG"));
    EXPECT_FALSE(documents.document(DocPath("tasks", "BIG")));
  }
  EXPECT_TRUE(logged(logs, "Skipped the unreadable Firestore task BAD"));
  const auto entries = logs.entries();
  EXPECT_EQ(std::ranges::count_if(entries, [](const auto& entry) {
              return entry.message.starts_with("The task BIG is too large to upload");
            }),
            1);
}

TEST_F(TaskClientTest, PullOfflineFailsAndDeletesNothing) {
  seedLocal(makeTask("L1", "local"));
  documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery,
                     Platform::Cloud::CloudError::Code::unavailable, 100);
  EXPECT_THROW(run(client->syncTasks()), Platform::Cloud::CloudError);
  EXPECT_TRUE(local("L1"));
  EXPECT_TRUE(shared("L1"));
}

// A task written here but not yet confirmed counts as present in the pull: it is not deleted.
TEST_F(TaskClientTest, TaskQueuedThenPulledStays) {
  documents.holdCommits(true);
  const auto task = makeTask("Q1", "queued");
  seedLocal(task);
  run(client->uploadTask(task));
  run(client->syncTasks());
  EXPECT_TRUE(local("Q1"));
  documents.holdCommits(false);
  flush();
}

// Another device's change in a snapshot that also carries this device's pending write is applied;
// a removal deletes the local task whatever its date.
TEST_F(TaskClientTest, ListenerAppliesRemoteChangesBesideAPendingWrite) {
  auto registration = run(client->startListening());
  ASSERT_TRUE(registration);
  documents.holdCommits(true);
  run(client->uploadTask(makeTask("MINE", "mine, not yet confirmed")));
  putRemote(makeTask("THEIRS", "from the laptop"));
  EXPECT_TRUE(eventually([&] { return local("THEIRS").has_value() && shared("THEIRS"); }));
  documents.holdCommits(false);
  flush();

  auto newer = makeTask("THEIRS", "edited here later", 900'000'000);
  run(store->updateTask(newer, false));
  documents.deleteDocument(DocPath("tasks", "THEIRS"));
  EXPECT_TRUE(eventually([&] { return !local("THEIRS").has_value() && !shared("THEIRS"); }));

  setCloudSync(false);
  EXPECT_FALSE(run(client->startListening()));
}

// A wrong count on the listener's resumed target, then a cut right after the consistent point that
// follows it: the service removed no task, so the listener keeps both.
TEST_F(TaskClientTest, ListenerKeepsEveryTaskThroughAWrongExistenceFilterAndACut) {
  auto registration = run(client->startListening());
  ASSERT_TRUE(registration);
  putRemote(makeTask("A", "one"));
  putRemote(makeTask("B", "two"));
  ASSERT_TRUE(eventually([&] { return local("A") && local("B"); }));
  const auto listens = [&] { return documents.calls(Platform::CloudTest::CloudTestDatabase::Method::listen); };
  const auto opened = listens();
  documents.wrongExistenceFilterOnce();
  documents.cutNextStreamAfter(4);  // ADD, the count, CURRENT, the consistent point
  documents.dropStreams();
  ASSERT_TRUE(eventually([&] { return listens() >= opened + 2; }));
  putRemote(makeTask("C", "three"));
  ASSERT_TRUE(eventually([&] { return local("C").has_value(); }));
  EXPECT_TRUE(local("A") && shared("A"));
  EXPECT_TRUE(local("B") && shared("B"));
}

// Two documents carrying one task id are both deleted; nothing is left queued.
TEST_F(TaskClientTest, DeleteRemovesEveryDocumentOfTheTask) {
  putRemote(makeTask("T1", "one"));
  auto copy = makeTask("T1", "a stray copy");
  copy.encryptFields(recoveryCode);
  copy.userID = uid;
  documents.putDocument(DocPath("tasks", "T1-copy"), TaskDocument::encode(copy));
  run(client->deleteTask("T1"));
  EXPECT_FALSE(documents.document(DocPath("tasks", "T1")));
  EXPECT_FALSE(documents.document(DocPath("tasks", "T1-copy")));
}

}  // namespace
}  // namespace Vorna::CloudTesting
