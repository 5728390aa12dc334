/*
 * Checks the small value types that recurrences and tasks build on: weekdays in their text and
 * number forms, and attachments as JSON records. Lookups of a weekday answer with an empty
 * optional when nothing matches, while decoding from JSON throws, so callers handle the two
 * differently.
 */
#include <gmock/gmock.h>

#include "core/Sources/Models/Attachment.hpp"
#include "core/Sources/Models/Weekday.hpp"
#include "platform/Base/Json.hpp"

namespace {

using Platform::Json;
using ZelCore::Weekday;

TEST(WeekdayValue, TextFormsAndNumbers) {
  // RRULE codes match in either case but must be exactly two letters, whereas raw names such as
  // "Sunday" are case-sensitive. Calendar numbers run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(ZelCore::weekdayFromRRuleCode("th"), Weekday::thursday);
  EXPECT_EQ(ZelCore::weekdayFromRRuleCode("Mo"), Weekday::monday);
  EXPECT_FALSE(ZelCore::weekdayFromRRuleCode("THU").has_value());
  EXPECT_FALSE(ZelCore::weekdayFromRRuleCode("").has_value());
  EXPECT_FALSE(ZelCore::weekdayFromRawValue("sunday").has_value());
  EXPECT_EQ(ZelCore::weekdayFromRawValue("Sunday"), Weekday::sunday);
  EXPECT_EQ(ZelCore::weekdayFromCalendarWeekday(1), Weekday::sunday);
  EXPECT_EQ(ZelCore::weekdayFromCalendarWeekday(7), Weekday::saturday);
  EXPECT_FALSE(ZelCore::weekdayFromCalendarWeekday(0).has_value());
  EXPECT_EQ(ZelCore::shortLocalizedName(Weekday::wednesday), "Wed");
  EXPECT_EQ(ZelCore::rruleCode(Weekday::saturday), "SA");
  EXPECT_THROW(ZelCore::decodeWeekday(Json("Funday"), "weekday"), Platform::JsonError);
}

TEST(AttachmentRecord, CodingKeepsOptionalsAbsentAndRejectsUnknownKinds) {
  const ZelCore::Attachment link{"A", ZelCore::AttachmentKind::link, "Site", "https://x", {}, {}, {},
                                 Platform::Date(10)};
  const Json json = link.toJson();
  // Eight fields less the three empty optionals leaves five keys; an absent value is not written
  // as null.
  EXPECT_EQ(json.size(), 5U);
  EXPECT_EQ(json.dump(), R"({"id":"A","kind":"link","name":"Site","url":"https://x","createdAt":10.0})");
  EXPECT_EQ(ZelCore::Attachment::decode(json), link);

  ZelCore::Attachment file = link;
  file.kind = ZelCore::AttachmentKind::file;
  file.fileName = "a.pdf";
  file.fileSize = 1234;
  file.mimeType = "application/pdf";
  EXPECT_EQ(ZelCore::Attachment::decode(file.toJson()), file);

  // Kinds are matched exactly, so a capital letter is refused just like an unknown word.
  for (const char* kind : {"Link", "video", ""}) {
    SCOPED_TRACE(kind);
    Json bad = json;
    bad["kind"] = kind;
    EXPECT_THROW(ZelCore::Attachment::decode(bad), Platform::JsonError);
  }
  ZelCore::Attachment later = link;
  later.createdAt = Platform::Date(11);
  EXPECT_NE(later, link);
}

}  // namespace
