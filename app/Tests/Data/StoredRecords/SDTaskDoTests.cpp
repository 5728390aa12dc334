/*
 * Checks the stored form of a task against ZelCore::TaskDo, an in-memory store and JSON. A fully
 * filled task is converted to a record, saved, fetched and decoded from JSON, and each path must
 * lead back to the same expected task. The other cases start from sparse or unreadable input and
 * fix which values are filled in, which are kept as they are and which make decoding throw.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Persistence/ModelContext.hpp"

using namespace Vorna;
using Platform::Date;
using Platform::Json;

namespace {

// Ids, dates and numbers get distinct values, such as p0 and p1 for the two project ids, so a
// dropped or swapped field shows up as an inequality.
ZelCore::TaskDo fullTask() {
  ZelCore::TaskDo::Fields f;
  f.beforeDoneProjectID = "p0";
  f.beforeDoneSectionID = "s0";
  f.coins = 4;
  f.creationDate = Date(700000000.25);
  f.completionDate = Date(700000100.5);
  f.deadline = Date(700086400.0);
  f.deletionDate = Date(700000200.0);
  f.done = true;
  f.endDate = Date(700003600.0);
  f.endDateIncludesTime = true;
  f.endRepeatDate = Date(710000000.0);
  f.id = "T-1";
  f.index = 7;
  f.isEncrypted = true;
  f.isRepeating = true;
  f.lastRepeatDate = Date(700000000.0);
  f.notes = "notes";
  f.priority = 3;
  f.projectID = "p1";
  f.recurrence = ZelCore::Recurrence::fromStoredText("RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE");
  f.reminder = Date(699999000.0);
  f.reminderIsAlarm = true;
  f.sectionID = "s1";
  f.startDate = Date(699990000.0);
  f.startDateIncludesTime = true;
  f.tags = {"t1", "t2"};
  f.title = "title";
  // The fraction is finer than a millisecond, so a store or JSON step that rounded dates would
  // break the later comparisons.
  f.updatedAt = Date(700000300.123456789);
  f.userID = "user";
  ZelCore::Attachment link;
  link.id = "A";
  link.kind = ZelCore::AttachmentKind::link;
  link.name = "site";
  link.url = "https://example.org";
  link.createdAt = Date(1.5);
  ZelCore::Attachment file = link;
  file.id = "B";
  file.kind = ZelCore::AttachmentKind::file;
  file.fileName = "a.pdf";
  // Needs more than 32 bits (4,294,967,295 at most), so a narrower size field would lose it.
  file.fileSize = 1234567890123;
  file.mimeType = "application/pdf";
  f.attachments = {link, file};
  ZelCore::TaskDo task(f);
  task.hadChanges = false;
  return task;
}

}  // namespace

TEST(SDTaskDoRecord, RoundTripsThroughConversionStoreAndJson) {
  const auto task = fullTask();
  auto expected = task;
  // The user id does not survive the conversion back, and hadChanges comes out true although
  // fullTask cleared it.
  expected.userID = "";
  expected.hadChanges = true;

  auto record = SDTaskDo::initFromTaskDo(task);
  EXPECT_EQ(record.repeatInterval, task.recurrence->rruleString());
  EXPECT_EQ(record.toTaskDo(), expected);

  auto container = Platform::ModelContainer(Platform::Schema{{1, 0, 0}, {SDTaskDo::entitySchema()}},
                                            Platform::ModelConfiguration::inMemory());
  Platform::ModelContext context(container);
  context.insert(record);
  context.save();
  const auto fetched = context.fetch<SDTaskDo>(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == "T-1"));
  // Stops on a wrong count, because the lines below index the first element.
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0], record);
  EXPECT_EQ(fetched[0].toTaskDo(), expected);
  // The moving conversion, as the store's task reads make it, gives the same task.
  auto moved = fetched[0];
  // fetched is const, so the rvalue conversion needs a copy of its own to move from.
  EXPECT_EQ(std::move(moved).toTaskDo(), expected);
  const auto converted = context.fetchConverted(Platform::FetchDescriptor<SDTaskDo>(),
                                                [](SDTaskDo&& stored) { return std::move(stored).toTaskDo(); });
  EXPECT_EQ(converted, std::vector<ZelCore::TaskDo>{expected});

  const auto json = record.toJson();
  EXPECT_EQ(json.size(), 29u);
  EXPECT_EQ(json.begin().key(), "beforeDoneProjectID");
  // The keys keep the order in which they were written; sorted by name, attachmentsJSON would come
  // first.
  EXPECT_EQ((--json.end()).key(), "attachmentsJSON");
  const auto decoded = SDTaskDo::decode(Platform::parseJson(json.dump()));
  // Two records with the same content can still be unequal, so a decoded record is compared
  // through its JSON and its task instead.
  EXPECT_NE(decoded, record);
  EXPECT_EQ(decoded.toJson(), json);
  EXPECT_EQ(decoded.toTaskDo(), expected);
}

TEST(SDTaskDoRecord, ConversionEdges) {
  ZelCore::TaskDo::Fields f;
  f.id = "x";
  f.projectID = "inbox";
  f.sectionID = "inbox";
  ZelCore::TaskDo bare(f);
  // Without these two values the record must take the current time and priority 1.
  bare.creationDate.reset();
  bare.priority.reset();
  const auto before = Date::now();
  auto record = SDTaskDo::initFromTaskDo(bare);
  EXPECT_GE(record.creationDate, before);
  EXPECT_EQ(record.priority, 1);
  // A task without attachments stores no text at all, not an empty list.
  EXPECT_FALSE(record.attachmentsJSON);
  EXPECT_FALSE(record.repeatInterval);
  const auto back = record.toTaskDo();
  EXPECT_EQ(back.isRepeating, false);
  EXPECT_FALSE(back.recurrence);
  EXPECT_EQ(back.priority, 1);

  struct Case {
    std::optional<std::string> attachmentsJSON;
    std::size_t expected;
  };
  // Text that does not decode as a whole gives no attachments: in the fifth case the first entry
  // is valid, but the incomplete second one brings the count to 0, not 1.
  const std::vector<Case> texts{{std::nullopt, 0},
                                {"[]", 0},
                                {"not json", 0},
                                {R"([{"id":"a","kind":"link","name":"n","url":"u","createdAt":1}])", 1},
                                {R"([{"id":"a","kind":"link","name":"n","url":"u","createdAt":1},{"id":"b"}])", 0},
                                {R"({"id":"a"})", 0}};
  for (const auto& c : texts) {
    record.attachmentsJSON = c.attachmentsJSON;
    EXPECT_EQ(record.toTaskDo().attachments.size(), c.expected) << c.attachmentsJSON.value_or("absent");
  }

  // A rule text this version cannot read: repeating without a rule, and kept when saved again.
  record.repeatInterval = "RRULE:FREQ=FORTNIGHTLY;X-NEW=1";
  EXPECT_TRUE(record.hasUnreadableRepeatRule());
  const auto unread = record.toTaskDo();
  EXPECT_EQ(unread.isRepeating, true);
  EXPECT_FALSE(unread.recurrence);
  // The task still repeats but carries no rule, so update must leave the stored text alone;
  // overwriting it would lose the rule.
  record.update(unread);
  EXPECT_EQ(record.repeatInterval, "RRULE:FREQ=FORTNIGHTLY;X-NEW=1");
  auto stopped = unread;
  stopped.isRepeating = false;  // the user turned repeating off
  record.update(stopped);
  EXPECT_FALSE(record.repeatInterval);

  // update copies the id too, and refreshes a missing creation date.
  auto other = bare;
  other.id = "y";
  record.update(other);
  EXPECT_EQ(record.id, "y");
}

TEST(SDTaskDoRecord, JsonDefaultsAndFailures) {
  const auto before = Date::now();
  // Only the id is given: missing keys fall back to defaults and the unknown key is ignored.
  const auto minimal = SDTaskDo::decode(Platform::parseJson(R"({"id":"only","unknown":5})"));
  EXPECT_EQ(minimal.projectID, "inbox");
  EXPECT_EQ(minimal.sectionID, "inbox");
  EXPECT_EQ(minimal.beforeDoneProjectID, "inbox");
  EXPECT_EQ(minimal.beforeDoneSectionID, "inbox");
  EXPECT_EQ(minimal.coins, 1);
  EXPECT_EQ(minimal.priority, 1);
  EXPECT_EQ(minimal.index, 0);
  EXPECT_FALSE(minimal.hadChanges);
  EXPECT_FALSE(minimal.done);
  EXPECT_TRUE(minimal.title.empty() && minimal.notes.empty() && minimal.tags.empty());
  EXPECT_GE(minimal.creationDate, before);
  EXPECT_FALSE(minimal.deadline || minimal.repeatInterval || minimal.attachmentsJSON || minimal.updatedAt);
  EXPECT_TRUE(minimal.toJson()["deadline"].is_null());

  // In order: no id, a null id, then a wrong type for done, tags and index. A present value of the
  // wrong type throws instead of falling back to its default.
  const std::vector<std::string> failing{R"({})", R"({"id":null})", R"({"id":"a","done":"yes"})",
                                         R"({"id":"a","tags":"t"})", R"({"id":"a","index":1.5})"};
  for (const auto& text : failing) {
    EXPECT_THROW(SDTaskDo::decode(Platform::parseJson(text)), Platform::JsonError) << text;
  }
  auto flagged = SDTaskDo::decode(Platform::parseJson(R"({"id":"a","hadChanges":true})"));
  // Unlike the conversion to a task, JSON carries the flag as stored.
  EXPECT_TRUE(SDTaskDo::decode(flagged.toJson()).hadChanges);
}
