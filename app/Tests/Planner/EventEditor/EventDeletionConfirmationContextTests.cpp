#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/Sources/Planner/EventEditor/EventDeletionConfirmationContext.hpp"

namespace Vorna {
namespace {

using ZelCore::Participant;

Participant person(std::string email, bool isSelf = false) {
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
      {"no attendees", {}, person("me@x.org"), std::nullopt, {false, false}},
      {"only the user, organizer", {person("me@x.org", true)}, person("me@x.org"), std::nullopt, {false, true}},
      {"others all blank", {person("me@x.org", true), person("  "), person("")}, person("me@x.org"), std::nullopt,
       {false, true}},
      {"no self attendee", {person("ann@x.org")}, person("me@x.org"), person("me@x.org"), {true, false}},
      {"case and blanks", {person(" ME@X.org\n", true), person("ann@x.org")}, person("me@x.ORG "), std::nullopt,
       {true, true}},
      {"creator owns", {person("me@x.org", true), person("ann@x.org")}, person("ann@x.org"), person("me@x.org"),
       {true, true}},
      {"neither", {person("me@x.org", true), person("ann@x.org")}, std::nullopt, std::nullopt, {true, false}},
      {"first self counts", {person("other@x.org", true), person("me@x.org", true)}, person("me@x.org"),
       std::nullopt, {false, false}},
      {"blank self e-mail", {person(" ", true), person("ann@x.org")}, person(""), person(""), {true, false}},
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
  const Row rows[] = {
      {{false, false}, "event_editor.delete_confirmation.description.default"},
      {{false, true}, "event_editor.delete_confirmation.description.default"},
      {{true, true}, "event_editor.delete_confirmation.description.owner"},
      {{true, false}, "event_editor.delete_confirmation.description.participant"},
  };
  for (const Row& row : rows) EXPECT_STREQ(row.context.descriptionKey(), row.key);
  EXPECT_EQ(EventDeletionConfirmationContext::title(true, "Standup").localizedText(), "Delete repeating \"Standup\" event?");
  EXPECT_EQ(EventDeletionConfirmationContext::title(false, "Standup").localizedText(), "Delete this event?");
}

}  // namespace
}  // namespace Vorna
