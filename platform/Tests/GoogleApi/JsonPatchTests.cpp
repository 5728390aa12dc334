/*
 * Checks JsonPatch::diff, which compares an event as read with its edited form and yields the
 * smallest merge patch between them. In such a patch a null removes a member, nested objects are
 * compared member by member, and arrays are replaced whole. Each case describes an edit, which the
 * loop applies to a fresh copy before it asks for the difference.
 */
#include <gmock/gmock.h>

#include "platform/GoogleApi/JsonPatch.hpp"

namespace Platform::GoogleApi {
namespace {

TEST(JsonPatch, SendsOnlyWhatChanged) {
  const Json asRead = parseJson(R"({
    "id": "e1", "summary": "Plan", "location": "Room 1",
    "start": {"dateTime": "2026-12-15T08:00:00Z", "timeZone": "Europe/Berlin"},
    "reminders": {"useDefault": true},
    "attendees": [{"email": "a@example.com", "responseStatus": "accepted"}],
    "conferenceData": {"entryPoints": [{"uri": "https://meet.example/x", "entryPointType": "video"}]}
  })");
  struct Case {
    const char* name;
    const char* edit;  // members replaced in the event as read ("-key" removes)
    const char* patch;
  };
  // An edit replaces a top-level member whole. The start without timeZone therefore drops that
  // nested member, and the patch must say so with a null. Members in another order count as equal,
  // even inside an array's objects.
  const Case cases[] = {
      {"nothing changed", "{}", "{}"},
      {"a leaf", R"({"summary": "Review"})", R"({"summary": "Review"})"},
      {"a nested member",
       R"({"start": {"dateTime": "2026-12-15T09:00:00Z", "timeZone": "Europe/Berlin"}})",
       R"({"start": {"dateTime": "2026-12-15T09:00:00Z"}})"},
      {"a nested member removed", R"({"start": {"dateTime": "2026-12-15T08:00:00Z"}})",
       R"({"start": {"timeZone": null}})"},
      {"an unchanged nested object", R"({"reminders": {"useDefault": true}})", "{}"},
      {"an array goes whole",
       R"({"attendees": [{"email": "a@example.com", "responseStatus": "declined"}]})",
       R"({"attendees": [{"email": "a@example.com", "responseStatus": "declined"}]})"},
      {"reordered members of equal objects",
       R"({"attendees": [{"responseStatus": "accepted", "email": "a@example.com"}],
           "start": {"timeZone": "Europe/Berlin", "dateTime": "2026-12-15T08:00:00Z"}})",
       "{}"},
      {"a removed member", R"({"-location": null})", R"({"location": null})"},
      {"an added member", R"({"colorId": "5"})", R"({"colorId": "5"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one edit from showing up in the next patch.
    Json edited = asRead;
    const Json edit = parseJson(c.edit);
    for (const auto& [key, value] : edit.items()) {
      // The value beside a "-key" is ignored; the marker is cut off and the member erased.
      if (key.starts_with('-')) {
        edited.erase(key.substr(1));
      } else {
        edited[key] = value;
      }
    }
    EXPECT_EQ(JsonPatch::diff(asRead, edited).dump(), parseJson(c.patch).dump());
  }
}

TEST(JsonPatch, RefusesWhatIsNoObject) {
  // A list has no members to compare, so diff throws instead of returning a patch.
  EXPECT_THROW(JsonPatch::diff(Json::array(), Json::object()), JsonError);
}

}  // namespace
}  // namespace Platform::GoogleApi
