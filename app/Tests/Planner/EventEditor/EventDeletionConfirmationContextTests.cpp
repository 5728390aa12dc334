/*
 * Checks how an event's people are reduced to two facts, whether others take part and whether the
 * user owns the event, and how these facts word the delete confirmation. The first test builds
 * whole events for make(); the second passes the facts in directly, so a failure there concerns
 * the wording alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/Sources/Planner/EventEditor/EventDeletionConfirmationContext.hpp"

namespace Vorna {
namespace {

using ZelCore::Participant;

Participant guest(std::string email, bool isSelf = false) {
  return Participant(std::nullopt, std::nullopt, "", std::move(email), isSelf, ZelCore::ResponseStatus::accepted);
}

TEST(EventDeletionConfirmationContext, OthersTakePartAndTheUserOwnsByNormalisedEmail) {
  struct Row {
    const char* name;
    std::vector<Participant> attendees;
    std::optional<Participant> organizer;
    std::optional<Participant> creator;
    EventDeletionConfirmationContext expected;
  };
  const Row rows[] = {
      {"no attendees", {}, guest("me@x.org"), std::nullopt, {false, false}},
      {"only the user, organizer", {guest("me@x.org", true)}, guest("me@x.org"), std::nullopt, {false, true}},
      {"others all blank", {guest("me@x.org", true), guest("  "), guest("")}, guest("me@x.org"), std::nullopt,
       {false, true}},
      {"no self attendee", {guest("ann@x.org")}, guest("me@x.org"), guest("me@x.org"), {true, false}},
      {"case and blanks", {guest(" ME@X.org\n", true), guest("ann@x.org")}, guest("me@x.ORG "), std::nullopt,
       {true, true}},
      {"creator owns", {guest("me@x.org", true), guest("ann@x.org")}, guest("ann@x.org"), guest("me@x.org"),
       {true, true}},
      {"neither", {guest("me@x.org", true), guest("ann@x.org")}, std::nullopt, std::nullopt, {true, false}},
      {"first self counts", {guest("other@x.org", true), guest("me@x.org", true)}, guest("me@x.org"),
       std::nullopt, {false, false}},
      {"blank self e-mail", {guest(" ", true), guest("ann@x.org")}, guest(""), guest(""), {true, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZelCore::Event event;
    event.attendees = row.attendees;
    event.organizer = row.organizer;
    event.creator = row.creator;
    EXPECT_EQ(EventDeletionConfirmationContext::make(event), row.expected);
  }
}

TEST(EventDeletionConfirmationContext, TheConfirmationIsWordedForOwnersParticipantsAndSeries) {
  struct Row {
    EventDeletionConfirmationContext context;
    const char* key;
  };
  // Ownership changes the wording only when others take part, so both rows without them expect the
  // default text.
  const Row rows[] = {
      {{false, false}, "event_editor.delete_confirmation.description.default"},
      {{false, true}, "event_editor.delete_confirmation.description.default"},
      {{true, true}, "event_editor.delete_confirmation.description.owner"},
      {{true, false}, "event_editor.delete_confirmation.description.participant"},
  };
  for (const Row& row : rows) EXPECT_STREQ(row.context.descriptionKey(), row.key);
  // The event's title appears only in the question for a series; for a single event it is passed
  // but not shown.
  EXPECT_EQ(EventDeletionConfirmationContext::title(true, "Standup").localizedText(), "Delete repeating \"Standup\" event?");
  EXPECT_EQ(EventDeletionConfirmationContext::title(false, "Standup").localizedText(), "Delete this event?");
}

}  // namespace
}  // namespace Vorna
