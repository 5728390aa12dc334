/*
 * Checks how AI change proposals become labelled rows of old and new values, and how the widgets
 * built on those rows present them. The static row builders are called on plain records, while the
 * diff views, the card, the panel and the reviewed list are constructed from props and read back
 * through accessors such as rows(), header() and accessibleName(). One lookup of projects,
 * sections, tags and calendars feeds the proposal tests, so that ids in the records come out as
 * titles in the rows. The fixture loads the English strings first, because the expectations are
 * English text. The last test renders the widgets to image files and checks only that the files
 * exist.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QFile>
#include <QPalette>
#include <QVBoxLayout>

#include "platform/Base/Calendar.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Intelligence/DiffRow.hpp"
#include "app/Sources/Intelligence/DiffRowStack.hpp"
#include "app/Sources/Intelligence/EventSideBySideDiff.hpp"
#include "app/Sources/Intelligence/ProposalDiffInlineView.hpp"
#include "app/Sources/Intelligence/ProposedChangeCard.hpp"
#include "app/Sources/Intelligence/ProposedChangesPanel.hpp"
#include "app/Sources/Intelligence/ReviewedChangeRow.hpp"
#include "app/Sources/Intelligence/ReviewedChangesList.hpp"
#include "app/Sources/Intelligence/SideBySideDiff.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Intelligence/ProposalFixtures.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::Testing {
namespace {

namespace F = ProposalFixtures;
using K = AIChangeProposalKind;
using Rows = ProposalReviewRows;

// Only the id and the title vary; every other constructor argument is fixed, so a test can tell
// two projects apart by those two alone. The arguments are positional, with the id seventh and the
// title last.
ZelCore::Project project(std::string id, std::string title) {
  return ZelCore::Project("A", false, "FF0000", std::nullopt, "", "folder", std::move(id), 0, false, false, "", {},
                          std::move(title));
}

// P1 holds two sections and P2 one, so a test can move a task within a project (S1 to S1b) or
// across projects (S1 to S2). Ids that are absent here, such as "tag-gone" and "unknown", exercise
// the fallbacks. Each call builds a new value, so no test sees another's changes.
ProposalReviewLookup lookup() {
  ProposalReviewLookup made;
  made.projects = {project("inbox", "Inbox"), project("P1", "Home"), project("P2", "Work")};
  made.sections = {F::section("S1", "Errands", "P1"), F::section("S1b", "Garden", "P1"), F::section("S2", "Meetings", "P2")};
  made.tags = {ZelCore::UserTag("tag-1", "urgent", "FF0000", F::now)};
  made.calendars = {ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", "cal-local", "Personal",
                                          ZelCore::CalendarSource::appleCalendar())};
  return made;
}

// Keeps the order and any repeats, so comparing the result checks the number and sequence of rows
// as well as their names.
std::vector<std::string> labels(const std::vector<ProposalDiffRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.label);
  return out;
}

// Reads the labels from the props the row widgets hold, not from painted text.
std::vector<std::string> labels(const DiffRowStack& stack) {
  std::vector<std::string> out;
  for (const auto* row : stack.rows()) out.push_back(row->props().row.label);
  return out;
}

// An accessible name joins the label with the old and new value, so one string comparison covers
// the whole row.
std::vector<QString> names(const DiffRowStack& stack) {
  std::vector<QString> out;
  for (const auto* row : stack.rows()) out.push_back(row->accessibleName());
  return out;
}

// The temporary home is a member, so it is in place before the constructor body loads the strings.
struct ProposalReviewViewTest : testing::Test {
  Platform::SharedTesting::TemporaryHome home;
  ProposalReviewViewTest() { loadEnglishStrings(); }
};

// Each case copies the same base task, changes a single field and expects a single label. A date
// and its includes-time flag share a row: changing either startDate or startDateIncludesTime gives
// "Start", and the end pair gives "End" in the same way.
TEST_F(ProposalReviewViewTest, EachFieldAnUpdateMayChangeShowsExactlyOneRow) {
  auto base = F::task("T1", "Call", "P1", "S1");
  // Both dates are set so that the two includes-time cases have a day whose display can change.
  // The end lies 3600 seconds, one hour, after the start.
  base.startDate = F::now;
  base.endDate = F::now.addingTimeInterval(3600);
  // The field name serves only the failure trace; the label is what the changed field must show up
  // as.
  struct Case {
    const char* field;
    std::function<void(ZelCore::TaskDo&)> change;
    const char* label;
  };
  const std::vector<Case> cases = {
      {"title", [](auto& t) { t.title = "Call mum"; }, "Title"},
      {"notes", [](auto& t) { t.notes = "about Sunday"; }, "Notes"},
      {"priority", [](auto& t) { t.priority = 3; }, "Priority"},
      {"tags", [](auto& t) { t.tags = {"tag-1"}; }, "Tags"},
      {"sectionID", [](auto& t) { t.sectionID = "S1b"; }, "Section"},
      {"done", [](auto& t) { t.done = true; }, "Completed"},
      {"reminder", [](auto& t) { t.reminder = F::now; }, "Reminder"},
      {"deadline", [](auto& t) { t.deadline = F::now; }, "Deadline"},
      {"startDate", [](auto& t) { t.startDate = F::now.addingTimeInterval(86400); }, "Start"},
      {"startDateIncludesTime", [](auto& t) { t.startDateIncludesTime = true; }, "Start"},
      {"endDate", [](auto& t) { t.endDate = F::now.addingTimeInterval(86400); }, "End"},
      {"endDateIncludesTime", [](auto& t) { t.endDateIncludesTime = true; }, "End"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.field);
    auto after = base;
    row.change(after);
    // The comparison is against the full list of labels, so an extra row fails the case just as a
    // missing one does.
    SideBySideDiff view({.before = base, .after = after, .lookup = lookup()});
    EXPECT_EQ(labels(view.rows()), std::vector<std::string>{row.label});
  }
  // Without a difference the task comparison is empty. The event comparison behaves differently
  // and keeps its rows even when nothing has changed.
  SideBySideDiff same({.before = base, .after = base, .lookup = lookup()});
  EXPECT_TRUE(same.rows().rows().empty());
}

// Covers how ids turn into titles and how missing values are shown. An empty string or an absent
// value reads as an en dash in the accessible name, so the title going from "" to "Plan" becomes
// "Title: – to Plan".
TEST_F(ProposalReviewViewTest, TaskRowsNameWhereATaskGoesAndWhatItHolds) {
  auto before = F::task("T1", "", "P1", "S1");
  before.startDate = F::now;
  auto after = before;
  after.title = "Plan";
  // Only sectionID changes, yet a Project row from Home to Work is expected below: the project
  // shown follows from the section, here S2 in P2, and not from the task's own project id.
  after.sectionID = "S2";  // into another project's section
  // The day stays the same, so the Start row appears purely because the time is now shown beside
  // it.
  after.startDateIncludesTime = true;
  after.tags = {"tag-1", "tag-gone"};
  after.priority = std::nullopt;
  const auto rows = Rows::taskComparison(before, after, lookup());
  // The order is fixed by the row builder, not by the order of the assignments above: Priority
  // comes before Tags although the tags were set first. Notes are unchanged and therefore absent.
  EXPECT_EQ(labels(rows), (std::vector<std::string>{"Title", "Project", "Section", "Start", "Priority", "Tags"}));
  // Returns a copy of the row, and expects a label from the list compared just above.
  const auto byLabel = [&](const std::string& label) {
    return *std::ranges::find(rows, label, &ProposalDiffRow::label);
  };
  EXPECT_EQ(Rows::accessibleName(byLabel("Title"), "Title"), "Title: \u2013 to Plan");
  EXPECT_EQ(Rows::accessibleName(byLabel("Project"), "Project"), "Project: Home to Work");
  EXPECT_EQ(Rows::accessibleName(byLabel("Section"), "Section"), "Section: Errands to Meetings");
  EXPECT_EQ(byLabel("Start").before, ZelCore::friendlyDayText(F::now, false, false));
  EXPECT_EQ(byLabel("Start").after, ZelCore::friendlyDayText(F::now, false, true));
  EXPECT_EQ(Rows::accessibleName(byLabel("Priority"), "Priority"), "Priority: 1 to \u2013");
  // A tag id that the lookup does not know is shown as the id itself, so "tag-1" becomes "urgent"
  // while "tag-gone" stays as it is.
  EXPECT_EQ(byLabel("Tags").after, "urgent, tag-gone");

  // Out of a section to the project itself: the section row shows "–", the project is the same.
  auto toProject = before;
  toProject.sectionID = "P1";
  // A sectionID equal to the project's id means the task sits directly in the project. There is
  // then no section title, and the new value is an empty string, not an absent one.
  EXPECT_EQ(Rows::taskComparison(before, toProject, lookup()),
            (std::vector<ProposalDiffRow>{{"Section", "Section", "Errands", ""}}));
  auto toInbox = before;
  // Here the id belongs to a different project, so the Project row appears too: two rows, where
  // the move to P1 itself gave one.
  toInbox.sectionID = "inbox";
  EXPECT_EQ(labels(Rows::taskComparison(before, toInbox, lookup())), (std::vector<std::string>{"Project", "Section"}));
}

// The old value is shown only if it exists and differs from the new one. The accessible name
// follows the same choice, with "Old to New" for a change and the new value alone otherwise.
TEST_F(ProposalReviewViewTest, ADiffRowShowsItsOldValueOnlyWhereItDiffers) {
  struct Case {
    const char* name;
    ProposalDiffRow row;
    bool before;
    QString accessible;
  };
  // The two spellings of "Café" differ in bytes, "e" plus U+0301 against the single U+00E9, but
  // count as equal, so no old value appears. An old value of nullopt means there is nothing to
  // compare with, whereas a new value of "" is a real change to empty and is shown as a dash.
  const std::vector<Case> cases = {
      {"changed", {"Title", "Title", "Old", "New"}, true, "Title: Old to New"},
      {"unchanged", {"Title", "Title", "Same", "Same"}, false, "Title: Same"},
      {"canonically equal", {"Title", "Title", "Cafe\u0301", "Caf\u00e9"}, false, "Title: Caf\u00e9"},
      {"no old value", {"Location", "Location", std::nullopt, "Room 1"}, false, "Location: Room 1"},
      {"emptied", {"Notes", "Notes", "Text", ""}, true, "Notes: Text to \u2013"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    DiffRow view({.row = row.row});
    EXPECT_EQ(view.showsBefore(), row.before);
    EXPECT_EQ(view.accessibleName(), row.accessible);
  }
  // Long notes wrap in full: the row grows with them.
  DiffRow shortRow({.row = {"Notes", "Notes", std::nullopt, "One line"}, .width = 300});
  std::string notes;
  // Sixty repeats of a 16-character phrase make 960 characters, far more than one line holds at a
  // width of 300.
  for (int i = 0; i < 60; ++i) notes += "words that wrap ";
  DiffRow longRow({.row = {"Notes", "Notes", std::nullopt, notes}, .width = 300});
  // The factor of three is a loose lower bound, so the check does not depend on exact font
  // metrics. It fails if the text is cut to one line or the height ignores the wrapping.
  EXPECT_GT(longRow.sizeHint().height(), 3 * shortRow.sizeHint().height());
}

// Unlike the task comparison, this one lists its rows whether or not they differ, and an unchanged
// row simply shows no old value.
TEST_F(ProposalReviewViewTest, EventComparisonHasItsFiveRows) {
  auto before = F::event("E1", "Standup");
  auto after = before;
  EventSideBySideDiff same({.before = before, .after = after});
  EXPECT_EQ(labels(same.rows()), (std::vector<std::string>{"Title", "Location", "Notes", "Start", "End"}));
  for (const auto* row : same.rows().rows()) EXPECT_FALSE(row->showsBefore()) << row->props().row.label;
  after.location = "Room 4";
  after.title = "Daily";
  EventSideBySideDiff changed({.before = before, .after = after});
  // The indices below follow the label order checked above: 0 is Title, 1 is Location and 2 is
  // Notes. Notes are empty on both sides, so a lone dash is shown and not "– to –".
  const auto shown = names(changed.rows());
  EXPECT_EQ(shown[0], "Title: Standup to Daily");
  EXPECT_EQ(shown[1], "Location: Room 4") << "a location gained shows the new value alone";
  EXPECT_EQ(shown[2], "Notes: \u2013");
}

// Creation rows have nothing to compare with, so the values are read from `after`. A record's
// unset fields are left out, with fallbacks for ids the lookup cannot resolve.
TEST_F(ProposalReviewViewTest, CreationRowsPerKind) {
  auto task = F::task("T1", "Pay rent", "P1", "S1");
  task.notes = "by transfer";
  task.reminder = F::now;
  task.startDate = F::now;
  const auto taskRows = Rows::taskCreation(task, lookup());
  // The title gets no row, and neither does the priority of 1 that the task fixture carries. End
  // and Deadline are missing because the task has neither.
  EXPECT_EQ(labels(taskRows), (std::vector<std::string>{"Project", "Section", "Notes", "Reminder", "Start"}));
  EXPECT_EQ(taskRows[0].after, "Home");
  EXPECT_EQ(taskRows[1].after, "Errands");
  EXPECT_EQ(taskRows[3].after, ZelCore::friendlyDayText(F::now, false, true)) << "the reminder's day beside its time";
  EXPECT_EQ(taskRows[4].after, ZelCore::friendlyDayText(F::now, false, false)) << "a date-only start";
  // A project id missing from the lookup still gets its row, with the raw id as the value, and no
  // Section row is invented for it.
  EXPECT_EQ(labels(Rows::taskCreation(F::task("T2", "x", "unknown"), lookup())), std::vector<std::string>{"Project"});
  EXPECT_EQ(Rows::taskCreation(F::task("T2", "x", "unknown"), lookup())[0].after, "unknown");

  auto event = F::event("E1", "Offsite", "cal-local");
  event.isAllDay = true;
  // An empty location that is present still yields a Location row.
  event.location = "";
  const auto eventRows = Rows::eventCreation(event, lookup());
  EXPECT_EQ(labels(eventRows), (std::vector<std::string>{"Calendar", "Start", "End", "Location"}));
  EXPECT_EQ(eventRows[0].after, "Personal");
  EXPECT_EQ(eventRows[1].after, ZelCore::friendlyDayText(event.startDate, false, false)) << "all-day: days only";
  // A one-day all-day event ends, as stored, at the next midnight: the card shows its one day.
  const Platform::Calendar calendar = Platform::Calendar::current();
  event.startDate = calendar.startOfDay(event.startDate);
  // Adding one calendar day, not 86400 seconds, lands on the next midnight even when the clocks
  // change that day.
  event.endDate = calendar.dateByAdding(Platform::Calendar::Component::day, 1, event.startDate).value();
  // Index 2 is the End row. An event stored from midnight on the 5th to midnight on the 6th must
  // read the 5th there, the same text as its start.
  EXPECT_EQ(Rows::eventCreation(event, lookup())[2].after, ZelCore::friendlyDayText(event.startDate, false, false))
      << "the last day, not the day after";

  const auto sectionRows = Rows::sectionCreation(F::section("S9", "Later", "P2"), lookup());
  EXPECT_EQ(sectionRows, (std::vector<ProposalDiffRow>{{"Project", "Project", std::nullopt, "Work"}}));
}

// The block depends on which before and after records the proposal carries, not on its kind: a
// creation with a before-task is compared, and an update without one is shown like a creation. The
// title comes from the after-record, so "New" wins over "Old".
TEST_F(ProposalReviewViewTest, InlineViewChoosesItsBlockByTheRecordsPresent) {
  using Body = ProposalDiffInlineView::Body;
  auto updateWithoutBefore = F::proposal(K::taskUpdate);
  updateWithoutBefore.afterTask = F::task("T1", "New");
  auto createWithBefore = F::taskCreate(F::task("T1", "New"));
  createWithBefore.beforeTask = F::task("T1", "Old");
  auto untitled = F::eventCreate(F::event("E1", ""));
  struct Case {
    const char* name;
    AIChangeProposal proposal;
    Body body;
    std::string title;
  };
  // A missing record and an empty title are kept apart: without a task the title is "" and no
  // block is shown, while an event whose title is empty still gets its rows and the placeholder
  // "(Untitled event)".
  const std::vector<Case> cases = {
      {"an update without its before-task shows creation rows", updateWithoutBefore, Body::creation, "New"},
      {"a creation with a before-task compares", createWithBefore, Body::taskComparison, "New"},
      {"a task proposal without its task", F::proposal(K::taskCreate), Body::nothing, ""},
      {"a section proposal without its section", F::proposal(K::sectionCreate), Body::nothing, ""},
      {"an event without a title", untitled, Body::creation, "(Untitled event)"},
      {"an event update", F::eventUpdate(F::event("E1", "A"), F::event("E1", "B")), Body::eventComparison, "B"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ProposalDiffInlineView view({.proposal = row.proposal, .lookup = lookup()});
    EXPECT_EQ(view.body(), row.body);
    EXPECT_EQ(ProposalDiffInlineView::titleOf(row.proposal), row.title);
  }
  // taskDiff() is read only from a view that chose the task comparison. Old and New differ in the
  // title alone, hence the single row.
  ProposalDiffInlineView compares({.proposal = createWithBefore, .lookup = lookup()});
  EXPECT_EQ(labels(compares.taskDiff().rows()), std::vector<std::string>{"Title"});
}

// The card names an update by its before-record, where the inline view uses the after-record. If
// the before-task is missing, the header falls back to the word "Task" even though the after-task
// has a title. An empty event title is kept as it is, so that header ends after the colon and
// space.
TEST_F(ProposalReviewViewTest, CardHeadersPerKindWithTheirFallbacks) {
  auto emptyTitle = F::eventCreate(F::event("E1", ""));
  auto halfEvent = F::proposal(K::eventUpdate);
  halfEvent.beforeEvent = F::event("E1", "Review");
  struct Case {
    const char* name;
    AIChangeProposal proposal;
    QString header;
    std::string symbol;
    std::size_t rows;
  };
  // In these cases only task updates get "checklist"; creations and event updates get "calendar".
  // An event update with one half of its pair has a header but no rows, while a task update
  // lacking its before-task still lists one.
  const std::vector<Case> cases = {
      {"task created", F::taskCreate(F::task("T1", "Pay rent", "P1")), "Task created: Pay rent", "calendar", 1},
      {"task update named before the change", F::taskUpdate(F::task("T1", "Old"), F::task("T1", "New")),
       "Task update: Old", "checklist", 1},
      {"task update without its before-task", [] {
         auto p = F::proposal(K::taskUpdate);
         p.afterTask = F::task("T1", "New");
         return p;
       }(), "Task update: Task", "checklist", 1},
      {"event created with an empty title", emptyTitle, "Event created: ", "calendar", 3},
      {"event update with half a pair", halfEvent, "Event update: Review", "calendar", 0},
      {"section without its section", F::proposal(K::sectionCreate), "Section created: Section", "calendar", 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ProposedChangeCard card({.proposal = row.proposal, .lookup = lookup()});
    EXPECT_EQ(card.header(), row.header);
    EXPECT_EQ(card.accessibleName(), "Proposed change: " + row.header);
    EXPECT_EQ(card.symbolName(), row.symbol);
    EXPECT_EQ(card.rows().rows().size(), row.rows);
    // Deciding a proposal must not change its header, so each case is built again with the
    // accepted status.
    auto decided = row.proposal;
    decided.status = ProposalStatus::accepted;
    EXPECT_EQ(ProposedChangeCard({.proposal = decided, .lookup = lookup()}).header(), row.header);
  }
}

// Cards must appear in the order of the proposals, and the two buttons must each call their own
// callback once.
TEST_F(ProposalReviewViewTest, PanelListsEveryProposalAndHandsOnItsButtons) {
  const auto a = F::taskCreate(F::task("T1", "One"));
  const auto b = F::sectionCreate(F::section("S9", "Two", "P1"));
  const auto c = F::taskUpdate(F::task("T3", "Three"), F::task("T3", "Three!"));
  // The callbacks capture these counters by reference. They are declared before the window, so
  // they outlive the panel that it owns.
  int accepted = 0;
  int declined = 0;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* panel = new ProposedChangesPanel({.proposals = {a, b, c},
                                          .lookup = lookup(),
                                          .onAcceptAll = [&] { ++accepted; },
                                          .onDeclineAll = [&] { ++declined; }},
                                         &window);
  layout->addWidget(panel);
  harness().show(window, {400, 600});
  const auto cards = panel->cards();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0]->header(), "Task created: One");
  EXPECT_EQ(cards[1]->header(), "Section created: Two");
  EXPECT_EQ(cards[2]->header(), "Task update: Three");
  std::vector<QString> buttons;
  // The walk yields the accessible nodes in reading order; keeping just the two button names
  // checks that Decline all comes before Accept all, whatever else is in the tree.
  for (const auto& node : Platform::UI::Testing::accessibleTree(window)) {
    if (node.name == "Decline all" || node.name == "Accept all") buttons.push_back(node.name);
  }
  EXPECT_EQ(buttons, (std::vector<QString>{"Decline all", "Accept all"})) << "buttons in reading order";
  std::vector<QString> cardNames;
  for (const auto* card : cards) cardNames.push_back(card->accessibleName());
  EXPECT_EQ(cardNames[0], "Proposed change: Task created: One");
  EXPECT_EQ(Platform::UI::Testing::accessibleElement(window, "Accept all").role, QAccessible::Button);
  Platform::UI::Testing::click(panel->declineAllButton());
  Platform::UI::Testing::click(panel->acceptAllButton());
  EXPECT_EQ(declined, 1);
  EXPECT_EQ(accepted, 1);

  panel->setProps({.proposals = {c}, .lookup = lookup()}, Platform::UI::Transaction::none());
  harness().settle();
  // The cards are fetched again, because the pointers taken earlier belong to the previous three
  // proposals. One card is left, for the third proposal.
  ASSERT_EQ(panel->cards().size(), 1u);
  EXPECT_EQ(panel->cards()[0]->header(), "Task update: Three");
}

// The expected colours are resolved for the appearance of the window, so the test runs once per
// appearance: red for a rejection and green for an acceptance. The symbols match those of the
// cards for the same kinds.
TEST_F(ProposalReviewViewTest, ReviewedRowsShowTheirKindAndOutcomeInTheDecisionColour) {
  using Decision = AIChatFeature::ReviewedChange::Decision;
  const AIChatFeature::ReviewedChange rejectedUpdate{Platform::UUID(), Platform::UUID(), K::taskUpdate,
                                                     Decision::rejected, "Call mum", F::now};
  const AIChatFeature::ReviewedChange acceptedCreate{Platform::UUID(), Platform::UUID(), K::taskCreate,
                                                     Decision::accepted, "", F::now};
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SCOPED_TRACE(appearance == ZelCore::Appearance::light ? "light" : "dark");
    QWidget window;
    // Set before the list is built, so that the rows start out with this appearance.
    Theme::setAppearance(window, appearance);
    auto* layout = new QVBoxLayout(&window);
    auto* list = new ReviewedChangesList({.changes = {rejectedUpdate, acceptedCreate}}, &window);
    layout->addWidget(list);
    harness().show(window, {400, 300});
    const auto rows = list->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->symbolName(), "checklist");
    EXPECT_EQ(rows[0]->outcome(), "Rejected");
    EXPECT_EQ(rows[0]->decisionColor(), Theme::qColor(ZelCore::DesignColor::red().resolved(appearance)));
    EXPECT_EQ(rows[0]->accessibleName(), "Call mum, Rejected");
    EXPECT_EQ(rows[1]->symbolName(), "calendar");
    EXPECT_EQ(rows[1]->outcome(), "Accepted");
    EXPECT_EQ(rows[1]->decisionColor(), Theme::qColor(ZelCore::DesignColor::green().resolved(appearance)));
    // This change was given an empty title, so the name starts with the comma; no placeholder is
    // put in.
    EXPECT_EQ(rows[1]->accessibleName(), ", Accepted");
  }
}

TEST_F(ProposalReviewViewTest, SnapshotsInLightAndDarkAtTwoTextScales) {
  // A folder already named in the environment wins. Otherwise the images go beside the test
  // program, and this must be set before the first snapshot is taken.
  if (const char* set = std::getenv("VORNA_SNAPSHOTS"); !set || !*set) {
    qputenv("VORNA_SNAPSHOTS", (QCoreApplication::applicationDirPath() + "/snapshots/proposals").toLocal8Bit());
  }
  auto before = F::task("T1", "Prepare the quarterly review", "P1", "S1");
  before.reminder = F::now;
  auto after = before;
  after.title = "Prepare the quarterly review with numbers";
  after.notes = "Slides, the numbers of every team and the open questions from last time, which we never "
                "answered. Ask ``` around before Friday.";
  after.sectionID = "S2";
  after.priority = 3;
  after.done = true;
  auto newTask = F::task("T2", "Book the venue", "P2", "S2");
  newTask.deadline = F::now.addingTimeInterval(86400 * 3);
  auto event = F::event("E1", "Team offsite", "cal-local");
  event.location = "Lakeside";
  using Decision = AIChatFeature::ReviewedChange::Decision;
  Platform::Shared factor(ZelCore::fontFactor);
  for (const double scale : {1.0, 1.4}) {
    // The factor is set before the widgets are created, so each window is laid out entirely at one
    // text scale.
    factor.set(scale);
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      QWidget window;
      Theme::setAppearance(window, appearance);
      // On the chat's own background, as the views stand there.
      QPalette palette = window.palette();
      palette.setColor(QPalette::Window, Theme::qColor(ZelCore::DesignColor::background().resolved(appearance)));
      window.setPalette(palette);
      window.setAutoFillBackground(true);
      auto* layout = new QVBoxLayout(&window);
      layout->setSpacing(12);
      // The width grows with the text: at 1.4 the views are 532 wide and the window is 556 by
      // 1400, against 380 and 404 by 1000 at 1.0.
      const double width = 380 * scale;
      layout->addWidget(new ProposalDiffInlineView(
          {.proposal = F::taskUpdate(before, after), .lookup = lookup(), .width = width}, &window));
      layout->addWidget(
          new ProposalDiffInlineView({.proposal = F::eventCreate(event), .lookup = lookup(), .width = width}, &window));
      layout->addWidget(new ProposedChangesPanel(
          {.proposals = {F::taskCreate(newTask), F::sectionCreate(F::section("S9", "Later", "P1")),
                         F::eventUpdate(event, [&] {
                           auto moved = event;
                           // Moves the start by 1800 seconds, half an hour, and leaves the end
                           // alone.
                           moved.startDate = moved.startDate.addingTimeInterval(1800);
                           return moved;
                         }())},
           .lookup = lookup(),
           .width = width},
          &window));
      layout->addWidget(new ReviewedChangesList(
          {.changes = {{Platform::UUID(), Platform::UUID(), K::taskUpdate, Decision::rejected, "Call mum", F::now},
                       {Platform::UUID(), Platform::UUID(), K::taskCreate, Decision::accepted, "Book the venue", F::now}},
           .width = width},
          &window));
      // The stretch takes up the spare height, so the views keep their own heights at the top.
      layout->addStretch();
      harness().show(window, {static_cast<int>(width + 24), static_cast<int>(1000 * scale)});
      // Scale and appearance are both part of the name, giving four distinct files such as
      // "proposals-dark-1.4"; without either part, one image would overwrite another.
      const std::string name = std::string("proposals-") +
                               (appearance == ZelCore::Appearance::light ? "light" : "dark") +
                               (scale > 1 ? "-1.4" : "-1.0");
      EXPECT_TRUE(QFile::exists(harness().snapshot(window, name))) << name;
    }
  }
  // The loop ends at 1.4, so the shared factor is put back and not left enlarged.
  factor.set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
