/*
 * Holds the board's state and turns it into answers for the layout, without touching a widget.
 * Inputs enter through apply(), which stores them, or keeps them in `deferred` while a drag runs
 * until applyDeferred() takes them. The slot, height and index questions read the same sections
 * together with dropTarget, so they must agree on how the placeholder row shifts the tasks below
 * it. The drag fields are written from outside, and a change to them alters the answers at once.
 */
#include "app/Sources/Projects/AppKitProject/TaskBoardModel.hpp"

#include <algorithm>
#include <cmath>

namespace Vorna {

using Case = SectionKind::Case;

// The text scale affects only the floor. With a margin of 16, a text height of 25.5 at scale 1
// gives max(41.5, 36), rounded up to 42; a text height of 12 gives the floor, 36.
double TaskBoardRowHeights::rowHeight(double textHeight, double fontFactor) {
  return std::ceil(std::max(textHeight + TaskBoardModel::rowMargin, TaskBoardModel::baseCellHeight * fontFactor));
}

TaskBoardModel::ApplyResult TaskBoardModel::apply(TaskBoardInput input) {
  // Recorded before any early return, so that a failed save can go back to this input even if it
  // was deferred or stored without a reload.
  lastInput = input;
  const bool same = input.sections == sections && input.header == header &&
                    (!input.canReorder || *input.canReorder == allowsReordering);
  if (same) return ApplyResult::unchanged;
  if (isReordering || isReorderingSections) {
    deferred = std::move(input);
    return ApplyResult::deferred;
  }
  const bool suppress = suppressNextApplyReload;
  suppressNextApplyReload = false;
  // A reloading input is newer than anything held back, so the held-back one is dropped; otherwise
  // a later applyDeferred() would bring the older state back.
  if (!suppress) deferred.reset();
  // Must run before the moves below, because it compares the input with the sections, header and
  // permission still stored here.
  changedInPlace = suppress ? std::nullopt : sectionsChangedInPlace(input);
  sections = std::move(input.sections);
  header = std::move(input.header);
  if (input.canReorder) allowsReordering = *input.canReorder;
  return suppress ? ApplyResult::storedWithoutReload : ApplyResult::reloaded;
}

namespace {

// The same rows: the same header, the same kind and the same tasks in the same places.
bool sameRows(const TaskSection& a, const TaskSection& b) {
  // Tasks are compared by id alone, so an edited task still counts as the same row and can be
  // updated in place. Archived entries are compared whole, so a changed one makes its section
  // reload.
  return a.title == b.title && a.kind == b.kind && a.archivedItems == b.archivedItems && a.items.size() == b.items.size() &&
         std::equal(a.items.begin(), a.items.end(), b.items.begin(),
                    [](const ZelCore::TaskDo& x, const ZelCore::TaskDo& y) { return x.id == y.id; });
}

}  // namespace

std::optional<TaskBoardModel::ChangeInPlace> TaskBoardModel::sectionsChangedInPlace(const TaskBoardInput& input) const {
  if (input.header != header || (input.canReorder && *input.canReorder != allowsReordering) ||
      input.sections.size() != sections.size()) {
    return std::nullopt;
  }
  ChangeInPlace change;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const auto& now = input.sections[s];
    const auto& was = sections[s];
    // A different id at the same position means a section was added, removed or moved, which
    // cannot be expressed as a change of single sections.
    if (now.id != was.id) return std::nullopt;
    if (now == was) continue;
    (sameRows(now, was) ? change.updated : change.reloaded).push_back(static_cast<int>(s));
  }
  return change;
}

bool TaskBoardModel::applyDeferred() {
  // The caller reloads the whole board after this, so a list of changed sections from an earlier
  // apply() must not linger.
  changedInPlace.reset();
  if (!deferred) return false;
  auto input = std::move(*deferred);
  deferred.reset();
  sections = std::move(input.sections);
  header = std::move(input.header);
  if (input.canReorder) allowsReordering = *input.canReorder;
  return true;
}

bool TaskBoardModel::isArchivePage() const {
  return header && (header->project.id == "completed" || header->project.id == "deleted");
}

int TaskBoardModel::taskCount(int s) const {
  return validSection(s) ? static_cast<int>(sections[static_cast<std::size_t>(s)].items.size()) : 0;
}

// Has to match the row changes the board sends to its collection. A normal section with 3 tasks
// has 3 rows, or 4 with the drop target in it; an empty one has 1 row in both cases, so a
// placeholder there is a reload and not an insertion.
int TaskBoardModel::slotCount(int s) const {
  if (!validSection(s)) return 0;
  const auto& section = sections[static_cast<std::size_t>(s)];
  const int n = static_cast<int>(section.items.size());
  switch (section.kind.value) {
    case Case::normal:
      if (placeholderIn(s)) return n > 0 ? n + 1 : 1;
      return std::max(n, 1);
    case Case::completed:
      return n;
    case Case::archivedTimeline:
      return static_cast<int>(section.archivedItems.size());
    case Case::toggleCompleted:
    case Case::emptyState:
      return 1;
  }
  return 0;
}

TaskBoardModel::Slot TaskBoardModel::slot(IndexPath p) const {
  if (!validSection(p.section)) return {};
  const auto& section = sections[static_cast<std::size_t>(p.section)];
  const double sectionAlpha = isReorderingSections && draggingSectionID == section.id ? 0.0 : 1.0;
  switch (section.kind.value) {
    case Case::toggleCompleted:
      return {SlotContent::toggleRow, -1, std::nullopt};
    case Case::emptyState:
      return {SlotContent::emptyState, -1, std::nullopt};
    case Case::archivedTimeline:
      return {SlotContent::timelineEntry, p.item, sectionAlpha};
    case Case::normal:
    case Case::completed:
      break;
  }
  const int n = static_cast<int>(section.items.size());
  const bool here = placeholderIn(p.section);
  if (dropTarget == p) return {SlotContent::placeholder, -1, sectionAlpha};
  const int limit = std::max(n, 1) + (here && n > 0 ? 1 : 0);
  if (p.item >= limit) return {SlotContent::placeholder, -1, std::nullopt};
  if (n == 0) return {SlotContent::placeholder, -1, sectionAlpha};
  // Rows below the placeholder show the task one index earlier. With tasks A, B, C and the target
  // at 1, row 0 is A, row 1 the placeholder, row 2 is B and row 3 is C.
  const int t = p.item - (here && dropTarget->item < p.item ? 1 : 0);
  if (t < 0 || t >= n) return {SlotContent::placeholder, -1, std::nullopt};
  const auto& task = section.items[static_cast<std::size_t>(t)];
  std::optional<double> alpha;
  if (isReordering && draggingTaskID == task.id) {
    alpha = 0.0;
  } else if (isReorderingSections && draggingSectionID == section.id) {
    alpha = 0.0;
  } else if (draggingTaskID) {
    // While a task is dragged the other rows are set to full opacity explicitly, since a reused
    // cell may still carry the 0 of a hidden one.
    alpha = 1.0;
  }
  return {SlotContent::task, t, alpha};
}

double TaskBoardModel::itemHeight(IndexPath p, const TaskBoardRowHeights& h) const {
  // Rows collapse while a section is dragged, leaving the headers close together to be reordered.
  if (isReorderingSections) return 0;
  if (dropTarget == p) return h.oneLine;
  if (!validSection(p.section)) return h.oneLine;
  const auto& section = sections[static_cast<std::size_t>(p.section)];
  switch (section.kind.value) {
    case Case::toggleCompleted:
      return h.toggle;
    case Case::emptyState:
      return emptyStateHeight;
    case Case::archivedTimeline:
      if (p.item >= 0 && p.item < static_cast<int>(section.archivedItems.size())) {
        return section.archivedItems[static_cast<std::size_t>(p.item)].asTask() ? h.twoLine : h.oneLine;
      }
      return h.oneLine;
    case Case::normal:
    case Case::completed:
      break;
  }
  if (isArchivePage()) return h.twoLine;
  const int n = static_cast<int>(section.items.size());
  if (n > 0) {
    const int t = p.item - (placeholderIn(p.section) && dropTarget->item < p.item ? 1 : 0);
    if (t >= 0 && t < n && section.items[static_cast<std::size_t>(t)].recurrence) return h.twoLine;
  }
  return h.oneLine;
}

TaskBoardModel::HeaderContent TaskBoardModel::headerContent(int s) const {
  if (s == 0 && header) return HeaderContent::project;
  if (!validSection(s)) return HeaderContent::section;
  const auto k = sections[static_cast<std::size_t>(s)].kind.value;
  return k == Case::toggleCompleted || k == Case::emptyState ? HeaderContent::hidden : HeaderContent::section;
}

double TaskBoardModel::headerAlpha(int s) const {
  return validSection(s) && isReorderingSections && draggingSectionID == sections[static_cast<std::size_t>(s)].id ? 0.0
                                                                                                                  : 1.0;
}

bool TaskBoardModel::headerCollapsed(int s) const {
  if (s == 0 && header) return false;
  if (!validSection(s)) return false;
  const auto k = sections[static_cast<std::size_t>(s)].kind.value;
  return k == Case::toggleCompleted || k == Case::emptyState || k == Case::completed;
}

// The inverse of the shift in slot(): with the target at 1, row 2 is task 1 and row 1 is no task.
std::optional<int> TaskBoardModel::modelIndex(IndexPath row) const {
  if (!validSection(row.section) || dropTarget == row) return std::nullopt;
  const int n = taskCount(row.section);
  if (n == 0) return std::nullopt;
  const int t = row.item - (placeholderIn(row.section) && dropTarget->item < row.item ? 1 : 0);
  if (t < 0 || t >= n) return std::nullopt;
  return t;
}

bool TaskBoardModel::needsExplicitPlaceholder(const std::optional<IndexPath>& target) const {
  return target && validSection(target->section) &&
         sections[static_cast<std::size_t>(target->section)].kind.is(Case::normal) && taskCount(target->section) > 0;
}

std::vector<int> TaskBoardModel::emptySections() const {
  std::vector<int> out;
  for (int s = 0; s < static_cast<int>(sections.size()); ++s) {
    if (sections[static_cast<std::size_t>(s)].items.empty()) out.push_back(s);
  }
  return out;
}

std::optional<Platform::UI::IndexPath> TaskBoardModel::dropGap(int section, int proposedItem) const {
  if (!validSection(section) || !sections[static_cast<std::size_t>(section)].kind.is(Case::normal)) return std::nullopt;
  const int n = taskCount(section);
  return IndexPath{section, n == 0 ? 0 : std::clamp(proposedItem, 0, n)};
}

// Picks the first candidate whose header centre lies below the pointer, else the last one with a
// centre. With sections 1, 2, 3 centred at 100, 200, 300, a pointer at 150 gives 2 and one at 350
// gives 3. Section 0 is no candidate, so nothing can be moved above it; without any centres the
// current index is clamped into the candidates' range.
std::optional<int> TaskBoardModel::targetSectionIndex(int current, double pointerY,
                                                      const std::vector<std::optional<double>>& headerMidY) const {
  std::vector<int> candidates;
  for (int s = 1; s < static_cast<int>(sections.size()); ++s) {
    if (sections[static_cast<std::size_t>(s)].kind.is(Case::normal)) candidates.push_back(s);
  }
  if (candidates.empty()) return std::nullopt;
  int result = current;
  for (int c : candidates) {
    const auto mid = c < static_cast<int>(headerMidY.size()) ? headerMidY[static_cast<std::size_t>(c)] : std::nullopt;
    if (!mid) continue;
    result = c;
    if (*mid > pointerY) break;
  }
  return std::clamp(result, candidates.front(), candidates.back());
}

std::vector<ZelCore::ProjectSection> TaskBoardModel::reorderedProjectSections(
    const std::vector<ZelCore::ProjectSection>& stored) const {
  std::vector<ZelCore::ProjectSection> out;
  if (sections.empty()) return out;
  std::int64_t ordinal = 0;
  for (const auto& section : sections) {
    if (!section.kind.is(Case::normal) || section.id == sections.front().id) continue;
    const auto found = std::ranges::find(stored, section.id, &ZelCore::ProjectSection::id);
    if (found != stored.end()) {
      auto copy = *found;
      copy.index = ordinal * 1024;
      out.push_back(std::move(copy));
    }
    // Counts sections that were not found too: with A and C stored and B between them not, A gets
    // 0 and C gets 2048.
    ++ordinal;
  }
  return out;
}

}  // namespace Vorna
