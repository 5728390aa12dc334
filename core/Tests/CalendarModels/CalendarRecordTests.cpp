/*
 * Checks tags, calendars and response colours as values: what equality and hashing count, the
 * exact JSON text they write, and which JSON they refuse with a JsonError. The JSON tests write a
 * value, read it back and compare, then spoil one key at a time to show that decoding throws. The
 * colour test instead swaps the palette in the dependency values for the length of one callback.
 * The tests share just one constant date, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/Models/ResponseStatus.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "core/Sources/Models/UserTag.hpp"
#include "core/Sources/ZelCore.hpp"
#include "platform/Base/Json.hpp"
#include "platform/CalendarStore/StoreCalendar.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace ZelCore {
namespace {

using Platform::parseJson;

const Platform::Date created = Platform::Date(700000000);

TEST(UserTag, EqualityByNameAndColourOnly) {
  const UserTag a("id-1", "Work", "FF0000", created);
  // Differs from a in id, createdAt and updatedAt, so an equality that looked at one of them would
  // fail here.
  UserTag b("id-2", "Work", "FF0000", Platform::Date(1));
  b.updatedAt = created;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<UserTag>{}(a), std::hash<UserTag>{}(b));
  EXPECT_NE(a, UserTag("id-1", "work", "FF0000", created));
  EXPECT_NE(a, UserTag("id-1", "Work", "FF0001", created));
  // a and b fall into one entry because equal tags hash alike; the lower-case name makes the
  // second.
  const std::unordered_set<UserTag> set = {a, b, UserTag("id-3", "work", "FF0000", created)};
  EXPECT_EQ(set.size(), 2u);
}

TEST(UserTag, Json) {
  UserTag tag("id-1", "Work", "#3E95FF", created);
  // An unset updatedAt leaves its key out instead of writing null.
  EXPECT_EQ(tag.toJson().dump(), R"({"id":"id-1","name":"Work","color":"#3E95FF","createdAt":700000000.0})");
  tag.updatedAt = Platform::Date(700000001.5);
  // The fields are compared one by one because tag equality ignores the id and both dates.
  const auto read = UserTag::decode(tag.toJson());
  EXPECT_EQ(read.id, "id-1");
  EXPECT_EQ(read.updatedAt, tag.updatedAt);
  EXPECT_EQ(read.createdAt, created);

  // An explicit null reads like a missing updatedAt. A missing createdAt, or a wrong type for
  // color or updatedAt, throws instead.
  EXPECT_FALSE(UserTag::decode(parseJson(R"({"id":"i","name":"n","color":"c","createdAt":1,"updatedAt":null})"))
                   .updatedAt);
  for (const char* bad : {R"({"id":"i","name":"n","color":"c"})", R"({"id":"i","name":"n","color":1,"createdAt":1})",
                          R"({"id":"i","name":"n","color":"c","createdAt":1,"updatedAt":"yesterday"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(UserTag::decode(parseJson(bad)), Platform::JsonError);
  }
}

TEST(UserCalendar, FromTheStoreAndAccess) {
  Platform::StoreCalendar store;
  store.calendarIdentifier = "personal";
  store.title = "Personal";
  // Each channel becomes two upper-case hex digits with no leading #, and the fourth value is
  // dropped: 0x3A, 0x87, 0xFD give 3A87FD.
  store.color = {0x3A, 0x87, 0xFD, 255};
  store.allowsContentModifications = false;
  const auto readOnly = UserCalendar::fromEventKit(store);
  EXPECT_EQ(readOnly, UserCalendar(AccessRole::reader, "3A87FD", "personal", "Personal", CalendarSource::appleCalendar()));
  EXPECT_TRUE(readOnly.isVisible);
  EXPECT_FALSE(readOnly.canWrite());

  store.allowsContentModifications = true;
  // A zero channel must keep both digits: 255, 0, 128 give FF0080.
  store.color = {255, 0, 128, 255};
  const auto writable = UserCalendar::fromEventKit(store);
  EXPECT_EQ(writable.accessRole, AccessRole::writer);
  EXPECT_TRUE(writable.canWrite());
  EXPECT_EQ(writable.color, "FF0080");

  for (const auto& [role, canWrite] : std::vector<std::pair<AccessRole, bool>>{
           {AccessRole::owner, true}, {AccessRole::writer, true}, {AccessRole::reader, false},
           {AccessRole::freeBusyReader, false}}) {
    EXPECT_EQ(UserCalendar(role, "", "", "", CalendarSource::appleCalendar()).canWrite(), canWrite);
  }
}

TEST(UserCalendar, JsonRequiresAllSixKeys) {
  UserCalendar calendar(AccessRole::freeBusyReader, "00FF00", "team@group", "Team",
                        CalendarSource::googleCalendar("me@example.com"));
  calendar.isVisible = false;
  const auto json = calendar.toJson();
  EXPECT_EQ(json.dump(), R"({"accessRole":"freeBusyReader","color":"00FF00","id":"team@group","isVisible":false,)"
                         R"("title":"Team","calendarSource":{"googleCalendar":{"email":"me@example.com"}}})");
  EXPECT_EQ(UserCalendar::decode(json), calendar);

  // Each key is tried erased and then null, on a fresh copy of the JSON, so one fault cannot hide
  // another.
  for (const char* key : {"accessRole", "color", "id", "isVisible", "title", "calendarSource"}) {
    SCOPED_TRACE(key);
    auto missing = json;
    missing.erase(key);
    EXPECT_THROW(UserCalendar::decode(missing), Platform::JsonError);
    auto null = json;
    null[key] = nullptr;
    EXPECT_THROW(UserCalendar::decode(null), Platform::JsonError);
  }
  auto badRole = json;
  badRole["accessRole"] = "Owner";
  EXPECT_THROW(UserCalendar::decode(badRole), Platform::JsonError);

  UserCalendar other = calendar;
  // The accounts differ just in the case of one letter, and that must count in both equality and
  // hash.
  other.calendarSource = CalendarSource::googleCalendar("Me@example.com");
  EXPECT_NE(other, calendar);
  EXPECT_NE(std::hash<UserCalendar>{}(other), std::hash<UserCalendar>{}(calendar));
}

TEST(ResponseStatusColor, ReadsTheCurrentPalette) {
  EXPECT_EQ(color(ResponseStatus::accepted), Color::fromHex("54CE44"));
  EXPECT_EQ(color(ResponseStatus::tentative), Color::fromHex("FF9D10"));
  EXPECT_EQ(color(ResponseStatus::declined), Color::fromHex("FE3131"));
  EXPECT_EQ(color(ResponseStatus::none), Color::fromHex("929597"));
  EXPECT_EQ(color(ResponseStatus::needsAction), Color::fromHex("929597"));

  ColorManager palette;
  palette.green = "000001";
  palette.gray = "000002";
  // color takes no palette argument but looks the palette up when called, so the override shows
  // inside the callback.
  Platform::withDependencies([&](Platform::DependencyValues& d) { d.set<ColorManagerKey>(palette); },
                             [] {
                               EXPECT_EQ(color(ResponseStatus::accepted), Color::fromHex("000001"));
                               EXPECT_EQ(color(ResponseStatus::needsAction), Color::fromHex("000002"));
                             });
}

TEST(ZelCoreModule, Version) { EXPECT_EQ(ZelCore::version, "1.0.0"); }

}  // namespace
}  // namespace ZelCore
