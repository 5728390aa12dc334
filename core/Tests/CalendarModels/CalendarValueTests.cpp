/*
 * Pins how calendar values are read from two providers, Google's texts and the calendar store's
 * numbers, and how they are written to and read from JSON. The mapping tests run tables of input
 * and expected value, with unknown, miscased and absent input included, since those fall back to a
 * default instead of failing. Decoding JSON is strict by contrast: a missing key or a wrong type
 * throws a JsonError. Where an enum also maps back to a store number, a loop over its values
 * checks that the trip there and back keeps the value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Sources/Models/CalendarSource.hpp"
#include "core/Sources/Models/EventAutoDeclineMode.hpp"
#include "core/Sources/Models/EventStatus.hpp"
#include "core/Sources/Models/EventType.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "core/Sources/Models/ParticipantStatus.hpp"
#include "core/Sources/Models/ResponseStatus.hpp"
#include "platform/Base/Json.hpp"
#include "platform/CalendarStore/StoreParticipant.hpp"

namespace ZelCore {
namespace {

using Platform::parseJson;

// Turns the outcome of a decode into text so that one comparison covers both success and failure.
// The detail of the error is preferred; what() stands in when the detail is empty. Success gives
// "decoded", which the callers compare against to show that a decode failed.
std::string decodeError(const std::string& text) {
  try {
    CalendarSource::decode(parseJson(text));
  } catch (const Platform::JsonError& error) {
    return error.detail().empty() ? std::string(error.what()) : error.detail();
  }
  return "decoded";
}

// The source is written as an object whose single key names the case and whose value holds the
// case's fields, so a case without fields still needs an empty object.
TEST(CalendarSource, JsonFormAndExactlyOneCase) {
  const auto google = CalendarSource::googleCalendar("me@example.com");
  EXPECT_EQ(CalendarSource::appleCalendar().toJson().dump(), R"({"appleCalendar":{}})");
  EXPECT_EQ(google.toJson().dump(), R"({"googleCalendar":{"email":"me@example.com"}})");
  EXPECT_EQ(CalendarSource::decode(google.toJson()), google);
  // Unknown keys are ignored at both levels: "ignored" inside the case, and "other" beside it.
  // Just the known case names count towards the one key allowed.
  EXPECT_EQ(CalendarSource::decode(parseJson(R"({"appleCalendar":{"ignored":1}})")), CalendarSource::appleCalendar());
  EXPECT_EQ(CalendarSource::decode(parseJson(R"({"googleCalendar":{"email":"a@b"},"other":true})")),
            CalendarSource::googleCalendar("a@b"));

  const std::string oneKey = "Invalid number of keys found, expected one.";
  EXPECT_EQ(decodeError("{}"), oneKey);
  // An unknown key counts as no key, so this gives the same error as an empty object, while two
  // known cases give it for being too many.
  EXPECT_EQ(decodeError(R"({"other":{}})"), oneKey);
  EXPECT_EQ(decodeError(R"({"appleCalendar":{},"googleCalendar":{"email":"a@b"}})"), oneKey);
  // Here one case is found but its content is wrong, so the test asks for a failure without fixing
  // the message.
  EXPECT_NE(decodeError(R"({"googleCalendar":{}})"), "decoded");
  EXPECT_NE(decodeError(R"({"googleCalendar":{"email":7}})"), "decoded");
  EXPECT_NE(decodeError(R"({"appleCalendar":true})"), "decoded");
  EXPECT_NE(decodeError(R"(["appleCalendar"])"), "decoded");
}

TEST(CalendarSource, EqualityIsExact) {
  const auto lower = CalendarSource::googleCalendar("me@example.com");
  const auto upper = CalendarSource::googleCalendar("Me@example.com");
  EXPECT_NE(lower, upper);
  EXPECT_NE(lower, CalendarSource::appleCalendar());
  EXPECT_TRUE(lower.isGoogle());
  EXPECT_FALSE(CalendarSource::appleCalendar().email());
  // Four values go in and three stay: the repeated lower-case address is dropped, while the
  // address with the capital M is a separate account.
  const std::unordered_set<CalendarSource> set = {lower, upper, CalendarSource::appleCalendar(),
                                                  CalendarSource::googleCalendar("me@example.com")};
  EXPECT_EQ(set.size(), 3u);
}

TEST(EventStatusMapping, FromBothProviders) {
  struct Google {
    std::optional<std::string_view> text;
    EventStatus expected;
  };
  // Matching is exact, so "Cancelled" with a capital and the one-l spelling "canceled" both fall
  // back to confirmed, as does an absent status.
  for (const auto& c : std::vector<Google>{{"confirmed", EventStatus::confirmed},
                                           {"tentative", EventStatus::tentative},
                                           {"cancelled", EventStatus::cancelled},
                                           {"Cancelled", EventStatus::confirmed},
                                           {"canceled", EventStatus::confirmed},
                                           {std::nullopt, EventStatus::confirmed}}) {
    SCOPED_TRACE(std::string(c.text.value_or("(absent)")));
    EXPECT_EQ(eventStatusFromGoogleStatus(c.text), c.expected);
  }
  // Numbers 0 and 1 both read as confirmed, and so do numbers outside 0 to 3, on either side.
  const std::vector<std::pair<long long, EventStatus>> store = {{0, EventStatus::confirmed},
                                                                {1, EventStatus::confirmed},
                                                                {2, EventStatus::tentative},
                                                                {3, EventStatus::cancelled},
                                                                {4, EventStatus::confirmed},
                                                                {-1, EventStatus::confirmed}};
  for (const auto& [number, expected] : store) {
    SCOPED_TRACE(number);
    EXPECT_EQ(eventStatusFromEventKitStatus(number), expected);
  }
  // The trip starts from the enum because several numbers share confirmed: 0 could come back as 1,
  // but a status must come back as itself.
  for (const auto status : allEventStatuses) {
    EXPECT_EQ(eventStatusFromEventKitStatus(eventKitStatus(status)), status);
    EXPECT_EQ(eventStatusFromRawValue(rawValue(status)), status);
  }
}

TEST(EventTypeMapping, GoogleTypesAndRawValues) {
  EXPECT_EQ(eventTypeFromGoogleType("default"), EventType::defaultEvent);
  EXPECT_EQ(eventTypeFromGoogleType("outOfOffice"), EventType::outOfOffice);
  // An unknown or absent type becomes the default event, so a new type from the provider does not
  // make the read fail.
  EXPECT_EQ(eventTypeFromGoogleType("OutOfOffice"), EventType::defaultEvent);
  EXPECT_EQ(eventTypeFromGoogleType(std::nullopt), EventType::defaultEvent);
  // The raw value differs from the enumerator's name here, and reading a raw value gives nothing
  // for unknown text instead of a default.
  EXPECT_FALSE(eventTypeFromRawValue("defaultEvent"));
  EXPECT_EQ(eventTypeFromRawValue("workingLocation"), EventType::workingLocation);
}

TEST(EventAutoDeclineModeMapping, StrictAndLenientReads) {
  EXPECT_EQ(eventAutoDeclineModeFromRawValue("declineAllConflictingInvitations"),
            EventAutoDeclineMode::declineAllConflictingInvitations);
  // The strict read reports unknown text as absent, and the lenient one turns the same kind of
  // input into declineNone. Callers that must notice bad text need the strict form.
  EXPECT_FALSE(eventAutoDeclineModeFromRawValue("DeclineNone"));
  EXPECT_EQ(eventAutoDeclineModeOrNone("nonsense"), EventAutoDeclineMode::declineNone);
  EXPECT_EQ(eventAutoDeclineModeOrNone(std::nullopt), EventAutoDeclineMode::declineNone);
  EXPECT_EQ(eventAutoDeclineModeOrNone("declineOnlyNewConflictingInvitations"),
            EventAutoDeclineMode::declineOnlyNewConflictingInvitations);
}

// The store numbers attendee states 0 … 7; the two enums read them differently on purpose.
TEST(ParticipantStatusMapping, StoreNumbers) {
  struct Case {
    long long number;
    ParticipantStatus participant;
    ResponseStatus response;
  };
  // Number 5 is where the enums part most: delegated for the participant, but needsAction for the
  // response, which has no such state. Number 6 counts as accepted and 7 as still open. The rows 8
  // and -1 check the fallback just outside the range.
  const std::vector<Case> cases = {
      {0, ParticipantStatus::unknown, ResponseStatus::none},
      {1, ParticipantStatus::pending, ResponseStatus::needsAction},
      {2, ParticipantStatus::accepted, ResponseStatus::accepted},
      {3, ParticipantStatus::declined, ResponseStatus::declined},
      {4, ParticipantStatus::tentative, ResponseStatus::tentative},
      {5, ParticipantStatus::delegated, ResponseStatus::needsAction},
      {6, ParticipantStatus::accepted, ResponseStatus::accepted},
      {7, ParticipantStatus::pending, ResponseStatus::needsAction},
      {8, ParticipantStatus::unknown, ResponseStatus::none},
      {-1, ParticipantStatus::unknown, ResponseStatus::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(participantStatusFromEventKitStatus(c.number), c.participant);
    EXPECT_EQ(responseStatusFromEventKitStatus(c.number), c.response);
  }
  // Several numbers read as the same status, such as 2 and 6 for accepted, so the reverse mapping
  // has to choose one that reads back to where it started.
  for (const auto status : allResponseStatuses) {
    EXPECT_EQ(responseStatusFromEventKitStatus(eventKitStatus(status)), status);
  }
  for (const auto status : allParticipantStatuses) {
    EXPECT_EQ(participantStatusFromEventKitStatus(eventKitStatus(status)), status);
  }
}

TEST(ParticipantStatusMapping, GoogleTexts) {
  struct Case {
    std::optional<std::string_view> text;
    ParticipantStatus participant;
    ResponseStatus response;
  };
  // The text "none" is a raw value of ResponseStatus but not a text known from Google; it ends at
  // none through the same fallback as the empty and absent texts.
  const std::vector<Case> cases = {
      {"accepted", ParticipantStatus::accepted, ResponseStatus::accepted},
      {"declined", ParticipantStatus::declined, ResponseStatus::declined},
      {"tentative", ParticipantStatus::tentative, ResponseStatus::tentative},
      {"needsAction", ParticipantStatus::pending, ResponseStatus::needsAction},
      {"Accepted", ParticipantStatus::unknown, ResponseStatus::none},
      {"none", ParticipantStatus::unknown, ResponseStatus::none},
      {"", ParticipantStatus::unknown, ResponseStatus::none},
      {std::nullopt, ParticipantStatus::unknown, ResponseStatus::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.value_or("(absent)")));
    EXPECT_EQ(participantStatusFromGoogleStatus(c.text), c.participant);
    EXPECT_EQ(responseStatusFromGoogleStatus(c.text), c.response);
  }
}

TEST(ResponseStatusPresentation, LabelsIconsAndPickerIndex) {
  struct Case {
    ResponseStatus status;
    std::string label;
    std::string icon;
  };
  // none and needsAction share label and icon, so the two cannot be told apart by what is
  // displayed.
  const std::vector<Case> cases = {
      {ResponseStatus::none, "Set your status", "circle.dashed"},
      {ResponseStatus::accepted, "Accepted", "checkmark.circle.fill"},
      {ResponseStatus::tentative, "Maybe", "questionmark.circle.fill"},
      {ResponseStatus::declined, "Declined", "xmark.circle.fill"},
      {ResponseStatus::needsAction, "Set your status", "circle.dashed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.status)));
    EXPECT_EQ(label(c.status), c.label);
    EXPECT_EQ(iconName(c.status), c.icon);
  }
  // Index 4 gives none although needsAction is the fifth row above: the picker offers four
  // choices, and an index outside 0 to 3 falls back to none.
  EXPECT_EQ(responseStatusFromIndex(0), ResponseStatus::none);
  EXPECT_EQ(responseStatusFromIndex(3), ResponseStatus::declined);
  EXPECT_EQ(responseStatusFromIndex(4), ResponseStatus::none);
  EXPECT_EQ(responseStatusFromIndex(-1), ResponseStatus::none);
}

TEST(Participant, JsonEqualityAndIdentity) {
  const Participant full("https://example.com/a.png", "running late", "Ann", "ann@example.com", true,
                         ResponseStatus::tentative);
  EXPECT_EQ(full.toJson().dump(),
            R"({"avatarURL":"https://example.com/a.png","comment":"running late","displayName":"Ann",)"
            R"("email":"ann@example.com","isSelf":true,"status":"tentative"})");
  EXPECT_EQ(Participant::decode(full.toJson()), full);

  // The optional avatarURL and comment may be missing and stay missing when written again, and the
  // unknown key "extra" is dropped on the way.
  const auto bare = Participant::decode(
      parseJson(R"({"displayName":"Bo","email":"bo@x","isSelf":false,"status":"none","extra":1})"));
  EXPECT_FALSE(bare.avatarURL());
  EXPECT_FALSE(bare.comment);
  EXPECT_EQ(bare.toJson().dump(), R"({"displayName":"Bo","email":"bo@x","isSelf":false,"status":"none"})");

  // One fault per text: isSelf missing, an unknown status, isSelf as text, and a null email.
  // Unlike the provider mappings, an unknown status here throws.
  for (const char* bad : {R"({"displayName":"Bo","email":"bo@x","status":"none"})",
                          R"({"displayName":"Bo","email":"bo@x","isSelf":false,"status":"maybe"})",
                          R"({"displayName":"Bo","email":"bo@x","isSelf":"no","status":"none"})",
                          R"({"displayName":"Bo","email":null,"isSelf":false,"status":"none"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Participant::decode(parseJson(bad)), Platform::JsonError);
  }

  // A comment changes equality but not the id, so a list keyed by id still finds the same
  // participant after an edit.
  Participant commented = full;
  commented.comment = "on my way";
  EXPECT_NE(commented, full);
  EXPECT_EQ(commented.id(), full.id());
  EXPECT_NE(std::hash<Participant>{}(full), std::hash<Participant>{}(full.withAvatarURL(std::nullopt)));

  // The with-functions return a changed copy and leave full as it was; fields they do not name,
  // such as email and comment, carry over.
  const auto renamed = full.withAvatarURLAndName("https://example.com/b.png", "Ann B.");
  EXPECT_EQ(renamed.displayName(), "Ann B.");
  EXPECT_EQ(renamed.email(), full.email());
  EXPECT_EQ(renamed.comment, full.comment);

  // Spaces, tabs and line breaks are trimmed at both ends and the letters lowered, so addresses
  // typed differently can be compared.
  const Participant spaced(std::nullopt, std::nullopt, "C", " \n\tAnn@Example.COM \r\n", false, ResponseStatus::none);
  EXPECT_EQ(spaced.normalizedEmail(), "ann@example.com");
}

TEST(Participant, FromTheCalendarStore) {
  Platform::StoreParticipant attendee;
  attendee.url = "mailto:ann@example.com";
  attendee.isCurrentUser = true;
  attendee.participantStatus = Platform::StoreParticipantStatus::delegated;
  const auto unnamed = Participant::fromEventKit(attendee);
  // Without a name the display name becomes "Unknown". The store's url goes into the avatar URL as
  // it is, mailto included, and the email stays empty.
  EXPECT_EQ(unnamed, Participant("mailto:ann@example.com", std::nullopt, "Unknown", "", true,
                                 ResponseStatus::needsAction));

  attendee.name = "Ann";
  attendee.isCurrentUser = false;
  // completed has no response of its own and reads as accepted, in line with number 6 in the table
  // of store numbers.
  attendee.participantStatus = Platform::StoreParticipantStatus::completed;
  const auto named = Participant::fromEventKit(attendee);
  EXPECT_EQ(named.displayName(), "Ann");
  EXPECT_FALSE(named.isSelf());
  EXPECT_EQ(named.status, ResponseStatus::accepted);
}

}  // namespace
}  // namespace ZelCore
