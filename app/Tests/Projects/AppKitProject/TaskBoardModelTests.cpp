/*
 * Checks the board's model without any view. The model keeps the sections next to the drag state,
 * that is the drop target, the reordering flags and the dragged ids, and works out slots, heights,
 * transparency and indexes from both together. These tests set the fields directly and read the
 * answers. New input goes through apply(), which reports whether it reloaded, stored silently,
 * held the input back or saw no change; input held back during a drag waits for applyDeferred().
 */
#include <gtest/gtest.h>

#include "app/Sources/Projects/AppKitProject/TaskBoardModel.hpp"

namespace {

using namespace Vorna;
using Platform::UI::IndexPath;
using ZelCore::TaskDo;
using Content = TaskBoardModel::SlotContent;
using Result = TaskBoardModel::ApplyResult;

TaskDo task(std::string id, bool repeating = false) {
  TaskDo t;
  t.id = std::move(id);
  // The daily rule matters only by being there: a repeating task gets the taller row in the height
  // test.
  if (repeating) t.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::daily, 1);
  return t;
}
TaskSection normal(std::string id, std::vector<TaskDo> items) { return {std::move(id), "", std::move(items), {}, SectionKind::normal()}; }

// Only the id is replaced, and the id is what tells the model which page it is on, as with deleted
// in the height test.
ProjectHeaderModel headerOf(std::string id) {
  auto p = ZelCore::Project::makeBaseProject("inbox");
  p.id = std::move(id);
  return {p, std::nullopt};
}

// "t<position>", "·" for the placeholder, "toggle", "empty", "e<position>" for timeline entries.
std::vector<std::string> slotNames(const TaskBoardModel& m, int s) {
  std::vector<std::string> out;
  for (int i = 0; i < m.slotCount(s); ++i) {
    // The path counts slots on screen, while the slot's position counts tasks. With a placeholder
    // at 1, slot 2 holds task 1 and reads as t1.
    const auto slot = m.slot({s, i});
    switch (slot.content) {
      case Content::task: out.push_back("t" + std::to_string(slot.position)); break;
      case Content::placeholder: out.push_back("·"); break;
      case Content::toggleRow: out.push_back("toggle"); break;
      case Content::emptyState: out.push_back("empty"); break;
      case Content::timelineEntry: out.push_back("e" + std::to_string(slot.position)); break;
    }
  }
  return out;
}

TEST(TaskBoardModel, SlotsByKindAndPlaceholder) {
  struct Case {
    std::string name;
    TaskSection section;
    std::optional<IndexPath> target;
    std::vector<std::string> expected;
  };
  const auto three = normal("S", {task("A"), task("B"), task("C")});
  // A target adds a slot to a normal section that has tasks, so three tasks make four slots; it
  // may be 3, one past the last task. An empty normal section already has its one placeholder, and
  // a target there must not add a second.
  const std::vector<Case> cases{
      {"empty normal: one placeholder slot", normal("S", {}), std::nullopt, {"·"}},
      {"empty normal with the target: still one", normal("S", {}), IndexPath{0, 0}, {"·"}},
      {"three tasks, target at 1", three, IndexPath{0, 1}, {"t0", "·", "t1", "t2"}},
      {"three tasks, target at 3", three, IndexPath{0, 3}, {"t0", "t1", "t2", "·"}},
      {"target in another section leaves the count", three, IndexPath{1, 0}, {"t0", "t1", "t2"}},
      {"empty completed: no slots", {"c", "Completed", {}, {}, SectionKind::completed()}, IndexPath{0, 0}, {}},
      {"completed never gets a placeholder", {"c", "", {task("A")}, {}, SectionKind::completed()}, std::nullopt, {"t0"}},
      {"timeline entries", {"w", "", {}, {ArchivedTimelineItem::task(task("A")), ArchivedTimelineItem::task(task("B"))}, SectionKind::archivedTimeline()},
       std::nullopt, {"e0", "e1"}},
      {"toggle row", {"toggle-completed", "", {}, {}, SectionKind::toggleCompleted(false)}, std::nullopt, {"toggle"}},
      {"empty state", {"empty-state", "", {}, {}, SectionKind::emptyState()}, std::nullopt, {"empty"}},
  };
  for (const auto& c : cases) {
    TaskBoardModel m;
    // The second section makes the target {1, 0} a real place, so that case shows a target
    // elsewhere being passed over and not an index out of range.
    m.sections = {c.section, normal("other", {task("X")})};
    m.dropTarget = c.target;
    EXPECT_EQ(slotNames(m, 0), c.expected) << c.name;
  }
}

TEST(TaskBoardModel, TransparencyWhileDragging) {
  TaskBoardModel m;
  m.sections = {normal("S0", {task("A"), task("B")}), normal("S1", {})};
  EXPECT_EQ(m.slot({0, 0}).alpha, std::nullopt);  // idle: untouched
  m.isReordering = true;
  // In a task drag each checked slot gets an explicit value: 0 for the dragged task and 1 for the
  // others, so a cell that was hidden before is shown again.
  m.draggingTaskID = "B";
  EXPECT_EQ(m.slot({0, 0}).alpha, 1.0);
  EXPECT_EQ(m.slot({0, 1}).alpha, 0.0);
  EXPECT_EQ(m.slot({1, 0}).alpha, 1.0);  // a placeholder
  m = {};
  m.sections = {normal("S0", {task("A")}), normal("S1", {})};
  // A section drag works differently for rows: those of the dragged section get 0, while the
  // others have no value and stay as they are. Headers do get an explicit 1.
  m.isReorderingSections = true;
  m.draggingSectionID = "S1";
  EXPECT_EQ(m.slot({1, 0}).alpha, 0.0);
  EXPECT_EQ(m.slot({0, 0}).alpha, std::nullopt);
  EXPECT_EQ(m.headerAlpha(1), 0.0);
  EXPECT_EQ(m.headerAlpha(0), 1.0);
}

TEST(TaskBoardModel, HeightsFollowKindsPagesRepeatsAndDrags) {
  // The heights of a one-line row, a two-line row and the toggle row, in this order.
  const TaskBoardRowHeights h{36, 52, 31};
  // The second argument scales the result: 36 at 1.0 becomes 54 at 1.5. Content of 15.2 gives the
  // 36, while 30.2 needs more and raises the row to 47.
  EXPECT_EQ(TaskBoardRowHeights::rowHeight(15.2, 1.0), 36);
  EXPECT_EQ(TaskBoardRowHeights::rowHeight(15.2, 1.5), 54);
  EXPECT_EQ(TaskBoardRowHeights::rowHeight(30.2, 1.0), 47);

  TaskBoardModel m;
  m.header = headerOf("P");
  m.sections = {normal("S", {task("A"), task("R", true)}),
                {"toggle-completed", "", {}, {}, SectionKind::toggleCompleted(true)},
                {"empty-state", "", {}, {}, SectionKind::emptyState()},
                {"w", "", {}, {ArchivedTimelineItem::task(task("T")), ArchivedTimelineItem::project(headerOf("X").project)}, SectionKind::archivedTimeline()}};
  struct Case {
    IndexPath p;
    double expected;
  };
  // R repeats and so gets 52 beside 36 for A. In the timeline a task takes two lines and a project
  // one. Item 7 does not exist and falls back to one line instead of failing.
  for (const auto& c : std::vector<Case>{{{0, 0}, 36}, {{0, 1}, 52}, {{1, 0}, 31}, {{2, 0}, 220}, {{3, 0}, 52}, {{3, 1}, 36}, {{3, 7}, 36}}) {
    EXPECT_EQ(m.itemHeight(c.p, h), c.expected) << c.p.section << "," << c.p.item;
  }
  // Behind a placeholder the repeating task is still found; the placeholder itself is one line.
  m.dropTarget = IndexPath{0, 0};
  EXPECT_EQ(m.itemHeight({0, 0}, h), 36);
  // The placeholder at 0 moves A to slot 1 and R to slot 2, so the height has to be looked up by
  // the translated index.
  EXPECT_EQ(m.itemHeight({0, 2}, h), 52);
  // The completed and deleted pages: every task row two lines.
  m.dropTarget.reset();
  // The page is recognised by the header's project id. A does not repeat and was 36 on page P, but
  // is 52 here.
  m.header = headerOf("deleted");
  EXPECT_EQ(m.itemHeight({0, 0}, h), 52);
  // A section drag folds every row.
  m.isReorderingSections = true;
  // Even the empty state, 220 high a moment ago, goes to 0.
  EXPECT_EQ(m.itemHeight({2, 0}, h), 0);
}

TEST(TaskBoardModel, HeadersByPositionAndKind) {
  TaskBoardModel m;
  m.sections = {normal("S", {}), {"c", "", {}, {}, SectionKind::completed()}, {"t", "", {}, {}, SectionKind::toggleCompleted(false)},
                normal("S2", {})};
  // The first section shows the project header only when the model has one; until then it is
  // treated like the other sections.
  EXPECT_EQ(m.headerContent(0), TaskBoardModel::HeaderContent::section);  // no project header
  EXPECT_FALSE(m.headerCollapsed(0));
  EXPECT_TRUE(m.headerCollapsed(1));
  EXPECT_EQ(m.headerContent(2), TaskBoardModel::HeaderContent::hidden);
  m.header = headerOf("P");
  EXPECT_EQ(m.headerContent(0), TaskBoardModel::HeaderContent::project);
  EXPECT_EQ(m.headerContent(3), TaskBoardModel::HeaderContent::section);
}

TEST(TaskBoardModel, ApplyIsUnchangedDeferredStoredOrReloaded) {
  const TaskBoardInput a{{normal("S", {task("A")})}, headerOf("P"), true};
  // Each input adds one task to the one before, so b and c differ both from the start and from
  // each other.
  auto b = a;
  b.sections[0].items.push_back(task("B"));
  auto c = b;
  c.sections[0].items.push_back(task("C"));

  // The steps share one model, so each starts from what the step before left behind and their
  // order cannot be changed.
  struct Step {
    std::string name;
    std::function<void(TaskBoardModel&)> before;
    TaskBoardInput input;
    Result expected;
  };
  TaskBoardModel m;
  // An absent canReorder leaves the last value standing, which is why it counts as no change.
  // Input is compared with the sections the model shows, not with the last input: after b was held
  // back, the first sections still come out unchanged. That step leaves suppressNextApplyReload
  // set, b then uses it up, and c reloads again.
  const std::vector<Step> steps{
      {"first input reloads", {}, a, Result::reloaded},
      {"the same again does nothing", {}, a, Result::unchanged},
      {"the same with canReorder absent does nothing", {}, {a.sections, a.header, std::nullopt}, Result::unchanged},
      {"a different canReorder reloads", {}, {a.sections, a.header, false}, Result::reloaded},
      {"during a task drag: held back", [](TaskBoardModel& board) { board.isReordering = true; }, b, Result::deferred},
      {"a second one replaces it", {}, c, Result::deferred},
      {"during a section drag too", [](TaskBoardModel& board) { board.isReordering = false; board.isReorderingSections = true; }, b, Result::deferred},
      {"after the board's own drop, unchanged input keeps the flag",
       [](TaskBoardModel& board) { board.isReorderingSections = false; board.suppressNextApplyReload = true; }, {a.sections, a.header, false}, Result::unchanged},
      {"then a change is stored without reload", {}, b, Result::storedWithoutReload},
      {"and the next one reloads", {}, c, Result::reloaded},
  };
  for (const auto& step : steps) {
    // Steps without a preparation hold an empty function, and calling one would throw.
    if (step.before) step.before(m);
    EXPECT_EQ(m.apply(step.input), step.expected) << step.name;
    // The last input is recorded even when the model held it back or found nothing to do.
    EXPECT_EQ(m.lastInput, step.input) << step.name;
  }
  EXPECT_EQ(m.sections, c.sections);
  EXPECT_FALSE(m.deferred);  // the reload dropped the held-back input

  // A held-back input is taken at the drag's end.
  m.isReordering = true;
  // The model shows c at this point, so this differs and is held back while the drag lasts.
  m.apply(a);
  m.isReordering = false;
  EXPECT_TRUE(m.applyDeferred());
  EXPECT_EQ(m.sections, a.sections);
  EXPECT_TRUE(m.allowsReordering);
  // The first call took the held-back input, so a second finds nothing and says so.
  EXPECT_FALSE(m.applyDeferred());
}

TEST(TaskBoardModel, AChangeInPlaceNamesTheSectionsToReadAgainAndThoseToUpdate) {
  const TaskBoardInput start{{normal("P", {task("D")}), normal("S1", {task("A"), task("B")}), normal("S2", {})}, headerOf("P"), true};
  using Change = TaskBoardModel::ChangeInPlace;
  struct Case {
    std::string name;
    std::function<void(TaskBoardInput&)> edit;
    std::optional<Change> expected;
  };
  // The first list names sections to read again, the second those where only task values changed.
  // An added or swapped task, a title or a kind puts a section in the first; a new value under the
  // same ids in the same order puts it in the second. Another header, another ordering or any move
  // among the sections gives no such change at all.
  const std::vector<Case> cases{
      {"a task's value", [](auto& in) { in.sections[1].items[1].title = "Renamed"; }, Change{{}, {1}}},
      {"a task made repeating", [](auto& in) { in.sections[0].items[0] = task("D", true); }, Change{{}, {0}}},
      {"a task added", [](auto& in) { in.sections[2].items.push_back(task("E")); }, Change{{2}, {}}},
      {"two tasks swapped", [](auto& in) { std::swap(in.sections[1].items[0], in.sections[1].items[1]); }, Change{{1}, {}}},
      {"a section title and a task value",
       [](auto& in) {
         in.sections[2].title = "Later";
         in.sections[0].items[0].title = "x";
       },
       Change{{2}, {0}}},
      {"a section kind", [](auto& in) { in.sections[2].kind = SectionKind::completed(); }, Change{{2}, {}}},
      {"another header", [](auto& in) { in.header = headerOf("Q"); }, std::nullopt},
      {"another ordering", [](auto& in) { in.canReorder = false; }, std::nullopt},
      {"a section more", [](auto& in) { in.sections.push_back(normal("S3", {})); }, std::nullopt},
      {"sections swapped", [](auto& in) { std::swap(in.sections[1], in.sections[2]); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TaskBoardModel m;
    m.apply(start);
    auto input = start;
    c.edit(input);
    // The result is the same for a change in place and a full reload; only changedInPlace tells
    // them apart.
    EXPECT_EQ(m.apply(input), Result::reloaded);
    EXPECT_EQ(m.changedInPlace, c.expected);
    EXPECT_EQ(m.sections, input.sections);
  }
}

TEST(TaskBoardModel, DropGapsAndModelIndexes) {
  TaskBoardModel m;
  m.sections = {normal("S0", {task("A"), task("B"), task("C")}), normal("S1", {}),
                {"c", "", {task("D")}, {}, SectionKind::completed()}};
  // A row past the end is pulled back to the gap after the last task, here from 5 to 3, and an
  // empty section has only gap 0. The completed section takes no drops, and section 9 does not
  // exist.
  EXPECT_EQ(m.dropGap(0, 5), (IndexPath{0, 3}));  // below the last task
  EXPECT_EQ(m.dropGap(0, 1), (IndexPath{0, 1}));
  EXPECT_EQ(m.dropGap(1, 4), (IndexPath{1, 0}));
  EXPECT_EQ(m.dropGap(2, 0), std::nullopt);
  EXPECT_EQ(m.dropGap(9, 0), std::nullopt);
  EXPECT_TRUE(m.needsExplicitPlaceholder(IndexPath{0, 1}));
  // An empty section shows its placeholder anyway, so a target there needs no extra row.
  EXPECT_FALSE(m.needsExplicitPlaceholder(IndexPath{1, 0}));
  m.dropTarget = IndexPath{0, 1};
  // With the target at 1 the rows on screen are A, placeholder, B, C. Rows before the target keep
  // their index, rows behind it lose one, and the placeholder has no task to name.
  EXPECT_EQ(m.modelIndex({0, 0}), 0);
  EXPECT_EQ(m.modelIndex({0, 1}), std::nullopt);
  EXPECT_EQ(m.modelIndex({0, 2}), 1);  // behind the placeholder
  EXPECT_EQ(m.modelIndex({0, 3}), 2);
  EXPECT_EQ(m.modelIndex({1, 0}), std::nullopt);
  EXPECT_EQ(m.emptySections(), (std::vector<int>{1}));
}

TEST(TaskBoardModel, SectionTargetsAndRenumbering) {
  TaskBoardModel m;
  m.sections = {normal("P", {}), normal("S1", {}), {"t", "", {}, {}, SectionKind::toggleCompleted(false)}, normal("S2", {}), normal("S3", {})};
  // One centre per section, absent for the toggle, which has to be skipped when looking for a
  // target.
  const std::vector<std::optional<double>> mids{10, 50, std::nullopt, 150, 200};
  EXPECT_EQ(m.targetSectionIndex(4, 0, mids), 1);    // above every centre: the first after 0
  EXPECT_EQ(m.targetSectionIndex(1, 999, mids), 4);  // below every centre: the last
  // 120 lies below the centre at 50 and above the one at 150, so the answer is section 3.
  EXPECT_EQ(m.targetSectionIndex(4, 120, mids), 3);
  TaskBoardModel one;
  one.sections = {normal("P", {})};
  // The first section is not a target, so a board that has nothing else offers no place to move
  // to.
  EXPECT_EQ(one.targetSectionIndex(0, 10, {10}), std::nullopt);
  EXPECT_TRUE(one.reorderedProjectSections({}).empty());

  // S3 dragged to the top; S2 has no stored section and leaves a gap.
  m.sections = {normal("P", {}), normal("S3", {}), normal("S1", {}), normal("S2", {})};
  auto stored = [](std::string id, std::int64_t index) { return ZelCore::ProjectSection("", false, id, index, false, "P", id); };
  // The new index is the place behind the first section times 1024: S3 gets 0 and S1 gets 1024,
  // whatever they had before. S2 is on the board but not in the stored list, so nothing is
  // returned for it.
  const auto renumbered = m.reorderedProjectSections({stored("S1", 0), stored("S3", 2048)});
  // Asserted because the lines below index into the result.
  ASSERT_EQ(renumbered.size(), 2u);
  EXPECT_EQ(renumbered[0].id, "S3");
  EXPECT_EQ(renumbered[0].index, 0);
  EXPECT_EQ(renumbered[1].id, "S1");
  EXPECT_EQ(renumbered[1].index, 1024);
}

}  // namespace
