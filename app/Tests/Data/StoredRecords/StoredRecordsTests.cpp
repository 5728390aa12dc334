/*
 * Checks the remaining stored records, the schema that lists them and the export bundle that
 * groups them. Records are built from model values or decoded from JSON, many pass through an
 * in-memory store, and the result is converted back and compared. The records do not share one set
 * of rules: they differ in which keys are required, where replacements for missing values are
 * applied, how hadChanges is set and what equality means, so a rule seen for one must not be
 * assumed for another.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/SwiftData/ExportedDataV1.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDDailyProgress.hpp"
#include "app/Sources/Data/SwiftData/SDMigrationPlan.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDStreak.hpp"
#include "app/Sources/Data/SwiftData/SDUserInfo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Persistence/ModelContext.hpp"

using namespace Vorna;
using Platform::Date;
using Platform::Json;
using Platform::parseJson;

namespace {

// Each test that needs a store makes its own, so no records carry over between tests. The
// container is declared before the context because members are initialised in that order and the
// context is built from it.
struct Store {
  Platform::ModelContainer container{SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()};
  Platform::ModelContext context{container};

  // Inserts, saves and reads the record back from the store.
  template <class T>
    requires(!std::is_lvalue_reference_v<T>)
  T roundTrip(T&& record) {
    // Inside the function the named parameter is an lvalue, so this picks the overload below, not
    // itself.
    return roundTrip(record);
  }
  template <class T>
  T roundTrip(T& record) {
    context.insert(record);
    context.save();
    // Looks the record up by its persistent id after the save, so callers compare what the store
    // returns and not the object they passed in.
    auto read = context.model<T>(record.persistentModelID);
    EXPECT_TRUE(read.has_value());
    return *read;
  }
};

}  // namespace

TEST(StoredSchema, VersionKindsAndPlan) {
  EXPECT_EQ(SDSchemaV1::versionIdentifier().text(), "1.0.0");
  std::vector<std::string> names;
  for (const auto& entity : SDSchemaV1::schema().entities) names.emplace_back(entity.name);
  // The vectors are compared element by element, so the order of the entities counts as well as
  // their names.
  EXPECT_EQ(names, (std::vector<std::string>{"SDArea", "SDDailyProgress", "SDProject", "SDProjectSection", "SDStreak",
                                             "SDTaskDo", "SDUserInfo", "SDUserTag"}));
  EXPECT_EQ(SDMigrationPlan::schemas().size(), 1u);
  // With a single schema version there is nothing to migrate between, hence no stages.
  EXPECT_TRUE(SDMigrationPlan::stages().empty());
}

TEST(SDProjectRecord, ConversionStoreAndJson) {
  Store store;
  ZelCore::Project project("area", false, "FF0000", Date(5.5), "user", "star", "P", 3, true, true, "n", {}, "T");
  project.hadChanges = false;
  auto record = SDProject::initFromProject(project);
  const auto stored = store.roundTrip(record);
  EXPECT_EQ(stored, record);
  auto expected = project;
  // The flag was cleared before the conversion, so the true expected here shows that toProject
  // sets it.
  expected.hadChanges = true;
  EXPECT_EQ(stored.toProject(), expected);

  // Holds little beyond the required id and index, to show what the record fills in itself and
  // what it leaves absent.
  auto fresh = SDProject::decode(parseJson(R"({"id":"P2","index":4,"internalID":"i"})"));
  EXPECT_EQ(fresh.areaID, "noArea");
  EXPECT_FALSE(fresh.hadChanges || fresh.baseProject || fresh.isCompleted || fresh.isEncrypted);
  EXPECT_FALSE(fresh.color || fresh.icon || fresh.completionDate);
  // The record keeps a missing colour or icon absent; the replacement is made only on the way to a
  // project.
  EXPECT_EQ(fresh.toProject().color, ZelCore::Color::systemBlue().hexString());
  EXPECT_EQ(fresh.toProject().icon, "square.fill");
  EXPECT_TRUE(fresh.toProject().hadChanges);
  fresh.update(project);
  // update takes over the id, P2 becoming P, but leaves internalID as it was decoded.
  EXPECT_EQ(fresh.internalID, "i");
  EXPECT_EQ(fresh.id, "P");
  EXPECT_EQ(SDProject::decode(fresh.toJson()).toJson(), fresh.toJson());
  fresh.color = "";
  EXPECT_EQ(fresh.toProject().color, "");

  const auto nulls = SDProject::decode(parseJson(R"({"id":"P3","index":0,"color":null})")).toJson();
  EXPECT_EQ(nulls.size(), 14u);
  for (const char* key : {"color", "completionDate", "icon", "internalID"}) EXPECT_TRUE(nulls[key].is_null()) << key;
  // A project needs both id and index, and the index must be a number. Area and section records
  // accept a missing index.
  for (const char* text : {R"({"id":"x"})", R"({"id":"x","index":"1"})", R"({"index":1})"}) {
    EXPECT_THROW(SDProject::decode(parseJson(text)), Platform::JsonError) << text;
  }
  // Inserting a stored id again leaves one record.
  auto again = SDProject::initFromProject(project);
  store.context.insert(again);
  store.context.save();
  EXPECT_EQ(store.context.fetchCount<SDProject>(), 1u);
}

TEST(SDAreaAndSectionRecords, ReplacementsForMissingValues) {
  Store store;
  const auto bare = store.roundTrip(SDArea::decode(parseJson(R"({"id":"A","hadChanges":false})")));
  // The area's JSON form does not carry hadChanges: the false in the input is ignored, and toJson
  // leaves the key out.
  EXPECT_TRUE(bare.hadChanges);
  EXPECT_EQ(bare.toArea(), ZelCore::Area("3E95FF", "", "square.on.square.fill", "A", 1, true, false, "Error"));
  const auto areaJson = bare.toJson();
  // The id and the seven keys below, which are written as null when the value is missing, so the
  // replacements made by toArea never reach the JSON.
  EXPECT_EQ(areaJson.size(), 8u);
  EXPECT_FALSE(areaJson.contains("hadChanges"));
  for (const char* key : {"color", "userID", "icon", "index", "isExpanded", "isEncrypted", "title"}) {
    EXPECT_TRUE(areaJson[key].is_null()) << key;
  }

  ZelCore::Area area("00FF00", "owner", "leaf", "A2", 4, false, true, "Garden");
  area.hadChanges = false;
  auto areaRecord = SDArea::initFromArea(area);
  // The owner is not taken over from the area, while the cleared flag is.
  EXPECT_FALSE(areaRecord.userID);
  EXPECT_FALSE(areaRecord.hadChanges);
  auto areaBack = area;
  areaBack.userID = "";
  areaBack.hadChanges = true;
  EXPECT_EQ(store.roundTrip(areaRecord).toArea(), areaBack);
  auto decodedOwner = SDArea::decode(parseJson(R"({"id":"A3","userID":"u"})"));
  decodedOwner.update(area);
  // update does not touch the owner either, so the one read from JSON stays.
  EXPECT_EQ(decodedOwner.userID, "u");

  const auto section = store.roundTrip(SDProjectSection::decode(parseJson(R"({"id":"S"})")));
  EXPECT_EQ(section.userID, "");
  // Here a missing hadChanges reads as false, whereas the area record above came out true.
  EXPECT_FALSE(section.hadChanges || section.isEncrypted);
  EXPECT_EQ(section.projectID, "inbox");
  // A missing index becomes 0 for a section but 1 for an area.
  EXPECT_EQ(section.toSection(), ZelCore::ProjectSection("3E95FF", false, "S", 0, false, "inbox", "Error"));
  EXPECT_EQ(section.toJson().size(), 8u);

  ZelCore::ProjectSection value("111111", true, "S2", 2, false, "P", "Doing");
  value.userID = "owner";
  auto sectionRecord = SDProjectSection::initFromSection(value);
  // A section record does keep the owner and writes it to JSON; only the conversion back leaves it
  // out.
  EXPECT_EQ(sectionRecord.userID, "owner");
  EXPECT_EQ(sectionRecord.toJson()["userID"], "owner");
  EXPECT_TRUE(sectionRecord.hadChanges);
  auto sectionBack = value;
  sectionBack.userID = "";
  EXPECT_EQ(store.roundTrip(sectionRecord).toSection(), sectionBack);
  sectionRecord.update(value);
  // The same value gives a set flag on a new record and a cleared one after update.
  EXPECT_FALSE(sectionRecord.hadChanges);

  for (const char* text : {R"({})", R"({"id":null})", R"({"id":"x","index":"1"})"}) {
    EXPECT_THROW(SDArea::decode(parseJson(text)), Platform::JsonError) << text;
    EXPECT_THROW(SDProjectSection::decode(parseJson(text)), Platform::JsonError) << text;
  }
}

TEST(SDUserInfoRecord, StoredProfileRules) {
  Store store;
  UserInfo info(std::nullopt, 0, "a@b.c", true, "U", Date(100.0), "nick", "code", "Name");
  info.completedTasks.reset();
  info.userID = "someone-else";
  auto record = SDUserInfo::initFromUserInfo(info);
  // The record's user id comes from the U passed to the constructor, not from the separate userID
  // field changed above.
  EXPECT_EQ(record.userID, "U");
  // Absent badges and an absent task count are stored as an empty map and 0, so they come back as
  // values and not as absent.
  EXPECT_TRUE(record.badges.empty());
  EXPECT_EQ(record.completedTasks, 0);
  const auto back = store.roundTrip(record).toUserInfo();
  EXPECT_EQ(back.userID, "U");
  EXPECT_EQ(back.badges, (std::map<std::string, bool>{}));
  EXPECT_EQ(back.completedTasks, 0);
  EXPECT_FALSE(back.recoveryCode);
  EXPECT_TRUE(back.hadChanges);

  auto withBadges = info;
  withBadges.badges = std::map<std::string, bool>{{"first", true}};
  withBadges.email = "";
  record.update(withBadges);
  EXPECT_EQ(record.email, "a@b.c");
  EXPECT_FALSE(record.hadChanges);
  EXPECT_EQ(store.roundTrip(record).badges, (std::map<std::string, bool>{{"first", true}}));
  // Copied from info, whose badges are absent: update then empties the stored badges instead of
  // keeping the earlier ones.
  auto cleared = info;
  cleared.email = "new@b.c";
  record.update(cleared);
  EXPECT_TRUE(record.badges.empty());
  EXPECT_EQ(record.email, "new@b.c");
}

TEST(SDUserTagRecord, FlagsAndJson) {
  Store store;
  ZelCore::UserTag tag("G", "green", "00FF00", Date(10.0));
  auto record = SDUserTag::initFromUserTag(tag);
  EXPECT_TRUE(record.hadChanges);
  const auto stored = store.roundTrip(record);
  EXPECT_EQ(stored.toUserTag().updatedAt, std::nullopt);
  // An absent updatedAt is left out of the JSON, not written as null.
  EXPECT_FALSE(record.toJson().contains("updatedAt"));
  tag.updatedAt = Date(20.0);
  // Cleared first, so that the true checked below must come from update.
  record.hadChanges = false;
  record.update(tag);
  EXPECT_TRUE(record.hadChanges);
  EXPECT_EQ(record.toUserTag().updatedAt, Date(20.0));

  const auto before = Date::now();
  const auto decoded = SDUserTag::decode(parseJson(R"({"color":"C","id":"I","name":"N"})"));
  EXPECT_GE(decoded.createdAt, before);
  EXPECT_TRUE(decoded.hadChanges);
  // A missing hadChanges reads as true, but an explicit false is respected.
  EXPECT_FALSE(SDUserTag::decode(parseJson(R"({"color":"C","id":"I","name":"N","hadChanges":false})")).hadChanges);
  // The first three each lack one required key. The last shows that createdAt may be missing but
  // not of the wrong type.
  for (const char* text : {R"({"color":"C","id":"I"})", R"({"id":"I","name":"N"})", R"({"color":"C","name":"N"})",
                           R"({"color":"C","id":"I","name":"N","createdAt":"x"})"}) {
    EXPECT_THROW(SDUserTag::decode(parseJson(text)), Platform::JsonError) << text;
  }
  // Uses the id G again, so the insert must replace the stored tag: one record remains, with the
  // new name.
  auto replacement = SDUserTag::initFromUserTag(ZelCore::UserTag("G", "lime", "AAFF00", Date(11.0)));
  store.context.insert(replacement);
  store.context.save();
  const auto all = store.context.fetch<SDUserTag>();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].name, "lime");
}

TEST(SDStreakAndDailyProgressRecords, IdentityByIdAndJson) {
  Store store;
  const auto empty = SDStreak::decode(parseJson("{}"));
  EXPECT_EQ(empty.currentCount, 0);
  EXPECT_EQ(empty.bestCount, 0);
  EXPECT_FALSE(empty.lastStreakDate);
  EXPECT_EQ(empty.threshold, 3);
  // A missing id is generated as 36 characters, the length of a UUID in text form, and differs
  // between two decodings.
  EXPECT_EQ(empty.id.size(), 36u);
  EXPECT_NE(SDStreak::decode(parseJson("{}")).id, empty.id);
  // A null counts as missing and gives the default 3, while a string throws.
  EXPECT_EQ(SDStreak::decode(parseJson(R"({"threshold":null})")).threshold, 3);
  EXPECT_THROW(SDStreak::decode(parseJson(R"({"threshold":"2"})")), Platform::JsonError);
  EXPECT_FALSE(empty.toJson().contains("lastStreakDate"));
  const auto again = SDStreak::decode(empty.toJson());
  // Compared as Streak values because record equality looks at the id alone and would miss a lost
  // count.
  EXPECT_EQ(again.toStreak(), empty.toStreak());
  EXPECT_EQ(SDStreak(1, 2, std::nullopt, 3, "same"), SDStreak(9, 9, Date(1.0), 1, "same"));
  // Records that compare equal must also hash alike, or hashed containers would treat them as
  // different.
  EXPECT_EQ(std::hash<SDStreak>{}(SDStreak(1, 2, std::nullopt, 3, "same")),
            std::hash<SDStreak>{}(SDStreak(9, 9, Date(1.0), 1, "same")));
  EXPECT_NE(SDStreak(1, 2, std::nullopt, 3, "a"), SDStreak(1, 2, std::nullopt, 3, "b"));
  Streak streak("S", 4, 9, Date(123.0), 2);
  EXPECT_EQ(store.roundTrip(SDStreak::initFromStreak(streak)).toStreak(), streak);

  const auto calendar = Platform::Calendar::current();
  const auto dayStart = calendar.startOfDay(Date(790000000.0));
  // 15.5 hours is 55,800 seconds after the start of the day, a time that cutting to the day
  // visibly changes.
  const auto afternoon = dayStart.addingTimeInterval(15.5 * 3600);
  auto progress = SDDailyProgress::decode(parseJson(Json{{"date", afternoon.timeIntervalSinceReferenceDate()}}.dump()));
  EXPECT_EQ(progress.tasksCompleted, 0);
  EXPECT_EQ(progress.id.size(), 36u);
  const auto stored = store.roundTrip(progress);
  // Decoding and storing keep the time of day; it is cut to the start of the day in
  // toDailyProgress. The constructor, checked further down, cuts it at once.
  EXPECT_EQ(stored.date, afternoon);
  EXPECT_EQ(stored.toDailyProgress().date, dayStart);
  // The date has no default, unlike the id and the count.
  EXPECT_THROW(SDDailyProgress::decode(parseJson(R"({"id":"x","tasksCompleted":2})")), Platform::JsonError);
  const DailyProgress day("D", dayStart, 5);
  EXPECT_EQ(SDDailyProgress::initFromDailyProgress(day).toDailyProgress(), day);
  EXPECT_EQ(SDDailyProgress(afternoon, 1, "D").date, dayStart);
  auto renamed = SDDailyProgress::initFromDailyProgress(day);
  renamed.update(DailyProgress("E", dayStart, 6));
  EXPECT_EQ(renamed.id, "E");
}

TEST(ExportedDataV1Record, CodingAndEquality) {
  const auto empty = ExportedDataV1::decode(parseJson(R"({"version":7,"tasks":[],"sections":[],"projects":[],"areas":[]})"));
  // Decoding accepts version 7 as it stands, so a caller that cares about the version must check
  // it.
  EXPECT_EQ(empty.version, 7);
  EXPECT_EQ(empty.toJson().dump(), R"({"version":7,"tasks":[],"sections":[],"projects":[],"areas":[]})");
  EXPECT_EQ(empty, ExportedDataV1::decode(empty.toJson()));

  const std::string full = R"({"version":1,"tasks":[{"id":"t1"},{"id":"t2"}],"sections":[{"id":"s"}],)"
                           R"("projects":[{"id":"p","index":0}],"areas":[{"id":"a"}]})";
  const auto first = ExportedDataV1::decode(parseJson(full));
  // The swap further down indexes both tasks, so a wrong count has to stop the test here.
  ASSERT_EQ(first.tasks.size(), 2u);
  EXPECT_EQ(first, first);
  EXPECT_NE(first, ExportedDataV1::decode(parseJson(full)));  // each decoding makes new records
  // The copy holds records equal to those in first, so only their order can make the two unequal.
  auto reordered = first;
  std::swap(reordered.tasks[0], reordered.tasks[1]);
  EXPECT_NE(reordered, first);
  // Decoding again gives records that compare unequal, so the content is compared as JSON.
  EXPECT_EQ(ExportedDataV1::decode(first.toJson()).toJson(), first.toJson());

  // In order: a missing list, a version given as text, and one task without an id, which fails the
  // whole bundle although the task before it is valid.
  for (const char* text : {R"({"version":1,"tasks":[],"sections":[],"projects":[]})",
                           R"({"version":"1","tasks":[],"sections":[],"projects":[],"areas":[]})",
                           R"({"version":1,"tasks":[{"id":"ok"},{"title":"no id"}],"sections":[],"projects":[],"areas":[]})"}) {
    EXPECT_THROW(ExportedDataV1::decode(parseJson(text)), Platform::JsonError) << text;
  }
}
