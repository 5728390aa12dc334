#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"

namespace Vorna {
namespace {

using Participant = PlannerAvailabilityOverlayParticipant;

TEST(PlannerAvailabilityOverlayParticipant, HashesPickThePaletteByMagnitude) {
  struct Row {
    const char* name;
    std::int64_t hash;
    std::size_t index;
  };
  const std::vector<Row> rows{
      {"zero", 0, 0},
      {"five", 5, 5},
      {"minus one", -1, 1},
      {"minus six", -6, 0},
      {"the most negative hash", std::numeric_limits<std::int64_t>::min(), 2},
      {"the largest hash", std::numeric_limits<std::int64_t>::max(), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Participant::paletteIndex(row.hash), row.index);
  }
}

// The colours are fixed by the addresses' FNV-1a hashes, the same in every run; the addresses are
// chosen to land on positive and negative hashes and on several entries.
TEST(PlannerAvailabilityOverlayParticipant, AddressesKeepTheirColour) {
  struct Row {
    const char* email;
    const char* color;
  };
  const std::vector<Row> rows{
      {"", "#0F9D58"},
      {"ann@example.com", "#4285F4"},    // positive hash, entry 1
      {"dee@example.com", "#0F9D58"},    // positive hash, entry 0
      {"ivy@example.com", "#DB4437"},    // negative hash, entry 2
      {"eve@example.com", "#6F42C1"},    // negative hash, entry 4
      {"hal@example.com", "#00838F"},    // negative hash, entry 5
      {"zo\u00eb@example.com", "#00838F"},  // UTF-8 bytes hashed
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.email);
    EXPECT_EQ(Participant::colorHexFor(row.email), row.color);
  }
}

// People shown together never share a colour while the palette lasts: the three colleagues all
// hash to the red entry on their own, yet the first keeps red and the others take the next free
// colours; a repeated address keeps the colour it was given.
TEST(PlannerAvailabilityOverlayParticipant, PeopleShownTogetherTakeColoursOfTheirOwn) {
  struct Row {
    const char* name;
    std::vector<std::string> emails;
    std::vector<std::string> colours;
  };
  const std::vector<Row> rows{
      {"nobody", {}, {}},
      {"one person keeps their own colour", {"ann@example.com"}, {"#4285F4"}},
      {"three who all hash to red",
       {"reader.colleague@example.com", "busy.colleague@example.com", "private.colleague@example.com"},
       {"#DB4437", "#F4B400", "#6F42C1"}},
      {"a repeated address keeps its colour",
       {"grace@example.com", "alex@example.com", "grace@example.com"},
       {"#DB4437", "#F4B400", "#DB4437"}},
      {"distinct colours stay as they are", {"ann@example.com", "dee@example.com"}, {"#4285F4", "#0F9D58"}},
      {"the seventh person, with the palette used up, takes their own",
       {"a1@x.org", "a2@x.org", "a3@x.org", "a4@x.org", "a5@x.org", "a6@x.org", "ivy@example.com"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<std::string> colours = Participant::colorHexesFor(row.emails);
    ASSERT_EQ(colours.size(), row.emails.size());
    if (!row.colours.empty()) EXPECT_EQ(colours, row.colours);
    if (!colours.empty()) EXPECT_EQ(colours.front(), Participant::colorHexFor(row.emails.front()));
  }
  const auto seven = Participant::colorHexesFor(rows.back().emails);
  EXPECT_EQ(std::set<std::string>(seven.begin(), seven.begin() + 6).size(), 6U) << "six people, six colours";
  EXPECT_EQ(seven.back(), Participant::colorHexFor("ivy@example.com"));
}

TEST(PlannerAvailabilityOverlayState, TheEditorsEntryIsActiveWhilePresent) {
  using Source = PlannerAvailabilityOverlaySource;
  const Participant ann{.email = "ann@example.com", .displayName = "Ann", .colorHex = "#4285F4", .events = {}};
  const PlannerAvailabilityOverlayEntry toolbar{.ownerEventID = std::nullopt,
                                                .interactionMode = PlannerOverlayInteractionMode::normal,
                                                .participants = {ann}};
  const PlannerAvailabilityOverlayEntry editor{.ownerEventID = "event-1",
                                               .interactionMode = PlannerOverlayInteractionMode::inspection,
                                               .participants = {}};
  PlannerAvailabilityOverlayState state = PlannerAvailabilityOverlayState::empty();
  EXPECT_TRUE(state.isEmpty());
  EXPECT_EQ(state.activeSource(), std::nullopt);
  EXPECT_TRUE(state.activeParticipants().empty());
  EXPECT_EQ(state.activeOwnerEventID(), std::nullopt);
  EXPECT_EQ(state.activeInteractionMode(), PlannerOverlayInteractionMode::normal);
  EXPECT_FALSE(state.isInspectionActive());

  state.setEntry(toolbar, Source::plannerToolbar);
  EXPECT_EQ(state.activeSource(), Source::plannerToolbar);
  EXPECT_EQ(state.activeParticipants(), std::vector<Participant>{ann});
  const PlannerAvailabilityOverlayState before = state;
  state.setEntry(toolbar, Source::plannerToolbar);
  EXPECT_EQ(state, before);

  // An editor entry without people still hides the toolbar's people.
  state.setEntry(editor, Source::eventEditor);
  EXPECT_FALSE(state.isEmpty());
  EXPECT_EQ(state.activeSource(), Source::eventEditor);
  EXPECT_TRUE(state.activeParticipants().empty());
  EXPECT_EQ(state.activeOwnerEventID(), "event-1");
  EXPECT_TRUE(state.isInspectionActive());
  EXPECT_EQ(state.entry(Source::plannerToolbar), toolbar);

  state.clearEntry(Source::eventEditor);
  EXPECT_EQ(state, before);
  state.clearEntry(Source::plannerToolbar);
  EXPECT_EQ(state, PlannerAvailabilityOverlayState::empty());
}

}  // namespace
}  // namespace Vorna
