#include <gmock/gmock.h>

#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "app/Tests/Intelligence/ProposalFixtures.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna {
namespace {

namespace F = ProposalFixtures;
using Platform::Json;

// Returns the keys in iteration order. Json keeps the order in which keys were written, so
// comparing with ElementsAre checks the order of the output as well as which keys are there.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Each row damages one thing in a record that is otherwise good, so a failure points at a single
// rule. Kinds and statuses match only in their exact case, unknown keys are skipped, and a null
// record reads like a missing one.
TEST(AIChangeProposalTests, CodedFormReadsWhatItNeedsAndFailsWithoutIt) {
  const Json good = F::sectionCreate(F::section("S1", "Errands")).toJson();
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"as written", [](Json&) {}, true},
      {"an unknown kind", [](Json& j) { j["kind"] = "taskDelete"; }, false},
      {"a kind in another case", [](Json& j) { j["kind"] = "SectionCreate"; }, false},
      {"no createdAt", [](Json& j) { j.erase("createdAt"); }, false},
      {"no status", [](Json& j) { j.erase("status"); }, false},
      {"a status in another case", [](Json& j) { j["status"] = "Pending"; }, false},
      {"no id", [](Json& j) { j.erase("id"); }, false},
      {"an id that is no UUID", [](Json& j) { j["id"] = "S1"; }, false},
      {"a null record", [](Json& j) { j["afterTask"] = nullptr; }, true},
      {"an unknown key", [](Json& j) { j["comment"] = "ignored"; }, true},
      {"a record its coding rejects", [](Json& j) { j["afterTask"] = Json::object(); }, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each row keeps one row's edit from leaking into the next.
    Json json = good;
    row.edit(json);
    if (row.reads) {
      const auto read = AIChangeProposal::decode(json);
      EXPECT_FALSE(read.afterTask.has_value());
      EXPECT_EQ(read.afterSection->title, "Errands");
    } else {
      // Bad input of any kind in the table must surface as JsonError, so a caller can handle it
      // with one catch.
      EXPECT_THROW((void)AIChangeProposal::decode(json), Platform::JsonError);
    }
  }
}

// Absent records are left out of the JSON altogether instead of being written as null. The round
// trips pass through dump and parse, so they cover the real text and not just the Json value in
// memory.
TEST(AIChangeProposalTests, CodingLeavesOutEmptyRecordsAndRoundTrips) {
  const auto section = F::sectionCreate(F::section("S1", "Errands"));
  EXPECT_THAT(keysOf(section.toJson()),
              testing::ElementsAre("id", "kind", "createdAt", "afterSection", "status"));
  EXPECT_EQ(section.toJson()["id"], section.id.uuidString());

  // A taskCreate without its task still decodes. Decoding does not demand the records of the kind;
  // hasRecordsOfItsKind is the separate check for that.
  auto empty = F::proposal(AIChangeProposalKind::taskCreate);
  EXPECT_FALSE(empty.hasRecordsOfItsKind());
  EXPECT_EQ(AIChangeProposal::decode(Json::parse(empty.toJson().dump())), empty);

  auto full = F::taskUpdate(F::task("T1", "Old"), F::task("T1", "New"));
  // An event has no place in a taskUpdate, yet coding must keep it: decode carries over what is
  // there, whatever the kind. The rejected status likewise shows that decode does not reset it to
  // pending.
  full.beforeEvent = F::event("E1", "Standup");
  full.status = ProposalStatus::rejected;
  EXPECT_EQ(AIChangeProposal::decode(Json::parse(full.toJson().dump())), full);
}

TEST(AIChangeProposalTests, EqualityComparesEveryField) {
  const auto base = F::taskCreate(F::task("T1", "Call"));
  auto otherStatus = base;
  otherStatus.status = ProposalStatus::accepted;
  auto otherDate = base;
  otherDate.createdAt = F::now.addingTimeInterval(1);
  auto sameTask = base;
  // A separately built task with the same content must compare equal, so records are compared by
  // value.
  sameTask.afterTask = F::task("T1", "Call");
  auto otherTask = base;
  // Changes one field inside the copy's record. The copy owns its task, so base keeps its notes
  // and the two differ.
  otherTask.afterTask->notes = "x";
  auto noTask = base;
  noTask.afterTask.reset();
  EXPECT_NE(base, otherStatus);
  EXPECT_NE(base, otherDate);
  EXPECT_EQ(base, sameTask);
  EXPECT_NE(base, otherTask);
  EXPECT_NE(base, noTask);
}

TEST(AIChangeProposalTests, WireBlockJsonIsSortedAndKeepsFencesOut) {
  auto task = F::task("T1", "Fix https://x/y");
  // Notes with a code fence of their own are the hard case: a raw backtick in the output could
  // close a fence placed around the block.
  task.notes = "```sh\nmake\n```";
  const auto wire = AIChangeProposal::Wire::from(F::taskCreate(task));
  const auto text = wire.blockJson();
  ASSERT_TRUE(text.has_value());
  // Parsing keeps the order of the text, so this proves that the keys were written alphabetically.
  // createdAt is not among them; makeProposal takes the date as an argument instead.
  EXPECT_THAT(keysOf(Json::parse(*text)), testing::ElementsAre("afterTask", "id", "kind", "status"));
  EXPECT_EQ(text->find('`'), std::string::npos);
  EXPECT_NE(text->find("https:\\/\\/x\\/y"), std::string::npos);
  EXPECT_NE(text->find("\\u0060\\u0060\\u0060sh"), std::string::npos);
  EXPECT_EQ(AIChangeProposal::Wire::decode(Json::parse(*text)), wire);

  auto unwritable = wire;
  // The byte FF never occurs in UTF-8, so this title cannot be written as JSON. blockJson answers
  // with an empty optional, which callers must check before using the text.
  unwritable.afterTask->title = "\xFF";
  EXPECT_FALSE(unwritable.blockJson().has_value());
}

// Whatever a wire value lacks or carries too much of, the proposal made from it holds the records
// its kind needs and no others.
TEST(AIChangeProposalTests, MakeProposalFillsTheKindsRecords) {
  using K = AIChangeProposalKind;
  const auto before = F::task("T1", "Before");
  const auto after = F::task("T1", "After");
  const auto eBefore = F::event("E1", "Before");
  const auto eAfter = F::event("E1", "After");
  struct Case {
    const char* name;
    AIChangeProposal::Wire wire;
    std::optional<std::string> beforeTitle;  // of the before-record the kind uses
    std::optional<std::string> afterTitle;
  };
  const Platform::UUID id;
  // Wire is filled by position: id, kind, status, before and after task, before and after event,
  // then the section. Reordering its members would silently shift these rows.
  const std::vector<Case> cases = {
      {"taskCreate keeps its after-task and drops the rest",
       {id, K::taskCreate, ProposalStatus::accepted, before, after, eBefore, eAfter, F::section("S", "s")},
       std::nullopt, "After"},
      {"taskCreate without one gets a stand-in", {id, K::taskCreate}, std::nullopt, ""},
      {"taskUpdate with only the after-task uses it twice", {id, K::taskUpdate, {}, std::nullopt, after}, "After",
       "After"},
      {"taskUpdate with only the before-task uses it twice", {id, K::taskUpdate, {}, before}, "Before", "Before"},
      {"taskUpdate with neither gets two stand-ins", {id, K::taskUpdate}, "", ""},
      {"eventUpdate with only the before-event", {id, K::eventUpdate, {}, {}, {}, eBefore}, "Before", "Before"},
      {"eventCreate keeps its event", {id, K::eventCreate, {}, {}, {}, {}, eAfter}, std::nullopt, "After"},
      {"sectionCreate without one gets a stand-in", {id, K::sectionCreate}, std::nullopt, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto made = row.wire.makeProposal(F::now);
    EXPECT_EQ(made.id, id);
    EXPECT_EQ(made.kind, row.wire.kind);
    // The first row comes in as accepted and must still end up pending, so a block cannot declare
    // its own change accepted.
    EXPECT_EQ(made.status, ProposalStatus::pending);
    EXPECT_EQ(made.createdAt, F::now);
    EXPECT_TRUE(made.hasRecordsOfItsKind());
    const bool tasks = row.wire.kind == K::taskCreate || row.wire.kind == K::taskUpdate;
    const bool events = row.wire.kind == K::eventCreate || row.wire.kind == K::eventUpdate;
    // Records of a foreign kind are dropped. The first row supplies both events and a section to a
    // taskCreate, and none of them may survive.
    if (!tasks) EXPECT_FALSE(made.afterTask || made.beforeTask);
    if (!events) EXPECT_FALSE(made.afterEvent || made.beforeEvent);
    if (row.wire.kind != K::sectionCreate) EXPECT_FALSE(made.afterSection);
    // Picks the title from the record type that the row's kind uses. Sections have no
    // before-record, so asking for one gives an empty optional.
    auto titleOf = [&](bool before) -> std::optional<std::string> {
      if (tasks) return before ? (made.beforeTask ? std::optional(made.beforeTask->title) : std::nullopt)
                               : made.afterTask->title;
      if (events) return before ? (made.beforeEvent ? std::optional(made.beforeEvent->title) : std::nullopt)
                                : made.afterEvent->title;
      return before ? std::nullopt : std::optional(made.afterSection->title);
    };
    EXPECT_EQ(titleOf(true), row.beforeTitle);
    EXPECT_EQ(titleOf(false), row.afterTitle);
  }
}

TEST(AIChangeProposalTests, PlaceholdersAreTheDocumentedStandIns) {
  const auto task = AIChangeProposal::Wire::placeholderTask(F::now);
  EXPECT_EQ(task.id, "");
  EXPECT_EQ(task.priority, 1);
  EXPECT_EQ(task.coins, 1);
  EXPECT_EQ(task.creationDate, F::now);
  EXPECT_EQ(task.isRepeating, false);
  EXPECT_TRUE(task.hadChanges);
  const auto first = AIChangeProposal::Wire::placeholderEvent(F::now);
  const auto second = AIChangeProposal::Wire::placeholderEvent(F::now);
  EXPECT_TRUE(Platform::UUID::fromString(first.id).has_value());
  EXPECT_NE(first.id, first.eventID);
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(first.source, ZelCore::CalendarSource::appleCalendar());
  EXPECT_EQ(first.startDate, F::now);
}

// Copying a record through its fields type resets what a proposal may not choose, such as
// completion, owner, encryption and tags. The source sets these to unusual values so that a leaked
// one would show.
TEST(AIChangeProposalTests, TemplatesRebuildOnlyTheChoosableFields) {
  auto carried = F::task("T1", "Pay rent", "P1", "S1");
  carried.done = true;
  carried.completionDate = F::now;
  carried.deletionDate = F::now;
  carried.isEncrypted = true;
  carried.userID = "someone";
  carried.tags = {"tag"};
  carried.priority = 3;
  carried.reminder = F::now.addingTimeInterval(60);
  carried.startDate = F::now;
  carried.startDateIncludesTime = true;
  // The date passed here is five seconds after F::now, so the creationDate check below shows that
  // it does not displace the task's own date.
  const auto rebuilt = makeProposedTask(ProposedTaskFields::of(carried, F::now.addingTimeInterval(5)));
  EXPECT_FALSE(rebuilt.done);
  EXPECT_FALSE(rebuilt.completionDate || rebuilt.deletionDate);
  EXPECT_FALSE(rebuilt.isEncrypted);
  EXPECT_EQ(rebuilt.userID, "");
  EXPECT_TRUE(rebuilt.tags.empty());
  EXPECT_EQ(rebuilt.priority, 1);
  EXPECT_EQ(rebuilt.reminder, carried.reminder);
  EXPECT_TRUE(rebuilt.startDateIncludesTime);
  EXPECT_EQ(rebuilt.creationDate, F::now);
  // The project and section also land in the beforeDone fields, so these agree with where the task
  // sits.
  EXPECT_EQ(rebuilt.beforeDoneProjectID, "P1");
  EXPECT_EQ(rebuilt.beforeDoneSectionID, "S1");

  ZelCore::Event::Changes extras;
  extras.url = std::optional<std::string>("https://meet.example/abc");
  extras.recurrence = std::optional<std::vector<std::string>>(std::vector<std::string>{"RRULE:FREQ=DAILY"});
  const auto event = F::event("E1", "Review").copy(extras);
  // Without a source that really recurs, the isRecurring check on the rebuilt event would prove
  // nothing.
  ASSERT_TRUE(event.isRecurring());
  const auto rebuiltEvent = makeProposedEvent(ProposedEventFields::of(event));
  EXPECT_FALSE(rebuiltEvent.url.has_value());
  EXPECT_FALSE(rebuiltEvent.isRecurring());
  EXPECT_EQ(rebuiltEvent.title, "Review");

  auto section = F::section("S1", "Later", "P1");
  section.userID = "someone";
  section.isEncrypted = true;
  // The owner and the encryption flag are reset, but the section stays in its project.
  const auto rebuiltSection = makeProposedSection(ProposedSectionFields::of(section));
  EXPECT_EQ(rebuiltSection.userID, "");
  EXPECT_FALSE(rebuiltSection.isEncrypted);
  EXPECT_EQ(rebuiltSection.projectID, "P1");
}

}  // namespace
}  // namespace Vorna
