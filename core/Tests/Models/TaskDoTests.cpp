/*
 * Pins how a TaskDo is filled, stored, compared and sealed. The tests start from one sample task,
 * or from small JSON documents where decoding is the subject, and change only the fields they are
 * about. Task equality, which includes hadChanges, carries many of the checks: the round trip
 * through JSON, the untouched state after a failed decryption and the return to plain text. The
 * freshness tests decide which of two copies of one task is older, and they depend on how Date
 * cuts instants to microseconds.
 */
#include "core/Sources/Models/TaskDo.hpp"

#include <gmock/gmock.h>

#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Base/Json.hpp"

namespace {

using Platform::Date;
using Platform::Json;
using ZelCore::Attachment;
using ZelCore::AttachmentKind;
using ZelCore::TaskDo;

// Leaves updatedAt, startDate, priority and the beforeDone fields unset, because tests below check
// the defaults or set these themselves. The two attachments differ in kind on purpose: encryption
// treats the url of a link and that of an image differently.
TaskDo sampleTask() {
  TaskDo::Fields fields;
  fields.creationDate = Date(100);
  fields.id = "T1";
  fields.notes = "call the bank";
  fields.projectID = "P1";
  fields.sectionID = "S1";
  fields.title = "Plan trip";
  fields.attachments = {
      Attachment{"A1", AttachmentKind::link, "Site", "https://a.example", {}, {}, {}, Date(5)},
      Attachment{"A2", AttachmentKind::image, "Photo", "users/u/a2", "a.png", 10, "image/png",
                 Date(6)},
  };
  return TaskDo(fields);
}

// Collects the keys in the order the JSON object iterates them, so that comparing the vectors
// checks the order of the record as well as its content.
std::vector<std::string> recordKeys(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

// The beforeDone fields were not set, so they take the values of projectID and sectionID.
TEST(TaskDoRecord, InitialiserDefaults) {
  const TaskDo task = sampleTask();
  EXPECT_EQ(task.beforeDoneProjectID, "P1");
  EXPECT_EQ(task.beforeDoneSectionID, "S1");
  EXPECT_TRUE(task.hadChanges);
  EXPECT_EQ(task.priority, 1);
  EXPECT_EQ(task.isRepeating, false);
  EXPECT_EQ(task.coins, 1);
}

TEST(TaskDoRecord, EncodesTheFixedKeysInOrder) {
  TaskDo task = sampleTask();
  task.hadChanges = false;
  const Json json = task.toJson();
  // The keys are alphabetical except for attachments, which comes last. Fields the sample never
  // set, such as tags and userID, are still written, while hadChanges and an unset updatedAt are
  // not.
  EXPECT_EQ(recordKeys(json),
            (std::vector<std::string>{"beforeDoneProjectID", "beforeDoneSectionID", "coins",
                                      "creationDate", "done", "endDateIncludesTime", "id",
                                      "index", "isEncrypted", "isRepeating", "notes", "priority",
                                      "projectID", "reminderIsAlarm", "sectionID",
                                      "startDateIncludesTime", "tags", "title", "userID",
                                      "attachments"}));
  // An empty string and an unset optional are stored differently: notes stays in the record as "",
  // while isRepeating and priority lose their keys.
  task.notes = "";
  task.isRepeating.reset();
  task.priority.reset();
  task.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
  task.deadline = Date(7);
  const Json second = task.toJson();
  EXPECT_EQ(second.at("notes"), "");
  EXPECT_FALSE(second.contains("isRepeating"));
  EXPECT_FALSE(second.contains("priority"));
  EXPECT_FALSE(second.contains("hadChanges"));
  EXPECT_TRUE(second.contains("recurrence"));
  // An optional key takes its alphabetical place instead of being appended: deadline follows
  // creationDate, which is at index 3.
  EXPECT_EQ(recordKeys(second)[4], "deadline");

  // Round trip: equal except hadChanges (true again) and priority (1 again).
  const TaskDo back = TaskDo::decode(second);
  TaskDo expected = task;
  expected.hadChanges = true;
  expected.priority = 1;
  EXPECT_EQ(back, expected);
  // Equal tasks must hash alike, or a hashed container would fail to find a decoded copy.
  EXPECT_EQ(std::hash<TaskDo>{}(back), std::hash<TaskDo>{}(expected));
}

TEST(TaskDoRecord, DecodingFillsDefaultsAndNamesTheFailingKey) {
  // A null priority counts as absent and becomes 1, and the stored hadChanges is ignored. An empty
  // sectionID is accepted, since the key only has to be present and hold a string.
  const Json minimal = Json{{"id", "T"}, {"projectID", "P"}, {"sectionID", ""},
                            {"priority", nullptr}, {"hadChanges", false}};
  const TaskDo task = TaskDo::decode(minimal);
  EXPECT_EQ(task.beforeDoneProjectID, "P");
  EXPECT_EQ(task.beforeDoneSectionID, "");
  EXPECT_EQ(task.priority, 1);
  EXPECT_EQ(task.coins, 1);
  EXPECT_EQ(task.index, 0);
  EXPECT_FALSE(task.done);
  // Decoding leaves an absent isRepeating unset, whereas the initialiser gives false.
  EXPECT_FALSE(task.isRepeating.has_value());
  EXPECT_FALSE(task.creationDate.has_value());
  EXPECT_TRUE(task.hadChanges);

  struct Case {
    const char* name;
    Json document;
    std::string key;
    Platform::JsonError::Kind kind;
  };
  // Required keys tell a missing value from a null one. In the case with two bad ids the error
  // names projectID, so it is read before id. Errors inside nested values carry the full path,
  // such as attachments[0].kind. A string outside the known set, like "Link" or "hourly", is
  // reported as wrongType even though its JSON type is right.
  const std::vector<Case> cases = {
      {"no id", Json{{"projectID", "P"}, {"sectionID", "S"}, {"title", "x"}}, "id",
       Platform::JsonError::Kind::missing},
      {"null section", Json{{"id", "T"}, {"projectID", "P"}, {"sectionID", nullptr}}, "sectionID",
       Platform::JsonError::Kind::null},
      {"done as text", Json{{"id", "T"}, {"projectID", "P"}, {"sectionID", "S"}, {"done", "true"}},
       "done", Platform::JsonError::Kind::wrongType},
      {"bad rule first", Json{{"id", 5}, {"projectID", 1}, {"sectionID", "S"}}, "projectID",
       Platform::JsonError::Kind::wrongType},
      {"attachment kind", Json{{"id", "T"}, {"projectID", "P"}, {"sectionID", "S"},
                               {"attachments", Json::array({Json{{"id", "A"}, {"kind", "Link"},
                                                                 {"name", ""}, {"url", ""},
                                                                 {"createdAt", 1.0}}})}},
       "attachments[0].kind", Platform::JsonError::Kind::wrongType},
      {"rule type", Json{{"id", "T"}, {"projectID", "P"}, {"sectionID", "S"},
                         {"recurrence", Json{{"frequency", "hourly"}}}},
       "recurrence.frequency", Platform::JsonError::Kind::wrongType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TaskDo::decode(c.document);
      // Reached only if decoding did not throw; without it a document that is wrongly accepted
      // would pass the case.
      ADD_FAILURE() << "decoded";
    } catch (const Platform::JsonError& error) {
      EXPECT_EQ(error.key(), c.key);
      EXPECT_EQ(error.kind(), c.kind);
    }
  }
}

// Two copies that differ only in hadChanges are unequal, so a comparison meant to look at content
// alone has to align that flag first, as the round trip above does.
TEST(TaskDoRecord, EqualityCoversHadChanges) {
  TaskDo a = sampleTask();
  TaskDo b = a;
  b.hadChanges = false;
  EXPECT_NE(a, b);
  EXPECT_NE(std::hash<TaskDo>{}(a), std::hash<TaskDo>{}(b));
}

// A copy without a date is older than a dated one with the same id.
TEST(TaskDoRecord, FreshnessTest) {
  TaskDo mine = sampleTask();
  TaskDo theirs = mine;
  EXPECT_FALSE(mine.isOlderVersion(theirs));  // neither has a date
  theirs.updatedAt = Date(10);
  EXPECT_TRUE(mine.isOlderVersion(theirs));
  EXPECT_FALSE(theirs.isOlderVersion(mine));
  mine.updatedAt = Date(10);
  EXPECT_FALSE(mine.isOlderVersion(theirs));  // equal: the incoming copy wins
  mine.updatedAt = Date(9);
  EXPECT_TRUE(mine.isOlderVersion(theirs));
  // Age is only compared between copies of one task, so a different id gives false even though the
  // dates still differ.
  theirs.id = "other";
  EXPECT_FALSE(mine.isOlderVersion(theirs));
}

// The cloud keeps stamps to the microsecond: a copy read back from it is the copy sent, and two
// stamps within one microsecond are one moment, which the cloud's own order settles.
TEST(TaskDoRecord, FreshnessIsTestedToTheMicrosecondTheCloudKeeps) {
  const auto second = Date::fromMicrosecondsSince1970(1'797'838'441'000'000);
  struct Case {
    const char* name;
    Date mine;
    Date theirs;
    bool mineOlder;
    bool theirsOlder;
  };
  // Adding a microsecond as a fraction of a second may leave the instant slightly off a whole
  // microsecond. The copy rebuilt from its microsecond count must still count as neither older nor
  // newer.
  const Date lifted = Date::fromMicrosecondsSince1970(1'797'838'441'000'001).addingTimeInterval(0.000001);
  // The stamps at 0.2 and 0.7 microseconds are both cut down to the same count. Rounding to the
  // nearest would lift the second one into the next microsecond and make the first look older.
  const Case cases[] = {
      {"a stamp and its copy in the cloud", lifted, Date::fromMicrosecondsSince1970(lifted.microsecondsSince1970()), false,
       false},
      {"two stamps of one microsecond", second.addingTimeInterval(0.0000002), second.addingTimeInterval(0.0000007), false,
       false},
      {"the microsecond before", second, second.nextMicrosecond(), true, false},
      {"a second apart", second, second.addingTimeInterval(1), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TaskDo mine = sampleTask();
    TaskDo theirs = mine;
    mine.updatedAt = c.mine;
    theirs.updatedAt = c.theirs;
    // Both directions are tested, because false one way alone does not tell equal from newer.
    EXPECT_EQ(mine.isOlderVersion(theirs), c.mineOlder);
    EXPECT_EQ(theirs.isOlderVersion(mine), c.theirsOlder);
  }
}

// The next microsecond is after the instant's own in the cloud too, whatever fraction of a
// microsecond the instant carries.
TEST(TaskDoRecord, TheNextMicrosecondIsLaterWhereverTheCloudCutsTheStamp) {
  Date stamp = Date::fromMicrosecondsSince1970(1'797'838'441'000'000);
  for (int i = 0; i < 2000; ++i) {
    const Date next = stamp.nextMicrosecond();
    ASSERT_EQ(next.microsecondsSince1970(), stamp.microsecondsSince1970() + 1) << i;
    ASSERT_EQ(Date::fromMicrosecondsSince1970(next.microsecondsSince1970()), next) << i;
    // Every third step continues from the exact next microsecond; the others add 0, 0.4, 0.8, 1.2
    // or 1.6 microseconds, so the stamps start from varying fractions.
    stamp = i % 3 == 0 ? next : next.addingTimeInterval(0.0000004 * (i % 5));
  }
}

TEST(TaskDoRecord, EffectiveStartDate) {
  TaskDo task = sampleTask();
  const Date reference(1000);
  EXPECT_FALSE(task.effectiveStartDate(reference).has_value());
  // Three days before the reference. A start without a time of day that has passed is moved up to
  // the reference, while one with a time keeps its own instant.
  task.startDate = Date(1000 - 3 * 86400);
  EXPECT_EQ(task.effectiveStartDate(reference), reference);
  task.startDateIncludesTime = true;
  EXPECT_EQ(task.effectiveStartDate(reference), task.startDate);
  task.startDateIncludesTime = false;
  // The project id "completed" is special: a task there keeps its real start date instead of
  // moving along with the reference.
  task.projectID = "completed";
  EXPECT_EQ(task.effectiveStartDate(reference), task.startDate);
}

TEST(TaskDoEncryption, SealsExactlyTheTextFieldsAllOrNothing) {
  const TaskDo plain = sampleTask();
  TaskDo task = plain;
  task.encryptFields("code");
  EXPECT_TRUE(task.isEncrypted);
  EXPECT_NE(task.title, plain.title);
  EXPECT_NE(task.notes, plain.notes);
  EXPECT_NE(task.attachments[0].url, plain.attachments[0].url);  // a link's url
  EXPECT_NE(task.attachments[1].name, plain.attachments[1].name);
  EXPECT_EQ(task.attachments[1].url, plain.attachments[1].url);  // an image's url stays
  EXPECT_EQ(task.attachments[1].fileName, plain.attachments[1].fileName);

  const TaskDo sealed = task;
  task.encryptFields("code");  // already sealed: nothing happens
  EXPECT_EQ(task, sealed);

  // A failure on the second attachment leaves everything as it was.
  TaskDo broken = sealed;
  // The space makes this text invalid Base64, so opening it raises CryptoError, not the cipher's
  // own error. The title, notes and first attachment are still properly sealed, so a version that
  // wrote fields back one by one would leave the task half open.
  broken.attachments[1].name = "not sealed";
  const TaskDo before = broken;
  EXPECT_THROW(broken.decryptFields("code"), ZelCore::CryptoError);
  EXPECT_EQ(broken, before);

  task.decryptFields("code");
  // Equality covers hadChanges too, so sealing and opening must leave that flag as it was.
  EXPECT_EQ(task, plain);
  task.decryptFields("code");  // plain: nothing happens
  EXPECT_EQ(task, plain);
}

}  // namespace
