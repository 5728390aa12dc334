#pragma once

// What the project board shows, as plain data: the sections, the project header, the reordering
// permission and the state of a running drag. It answers the board's layout questions (how many
// slots a section has, what stands in a slot, how tall it is, how transparent while something is
// dragged) and decides what a new input from the host does. No widgets: the board's view asks it.
//
// Two index spaces: a section's rows on screen are its tasks plus, during a task drag, one
// placeholder row. An "explicit" placeholder is an extra row among the tasks of a normal section
// that has tasks; an empty normal section always shows one row, and that row is the placeholder.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Projects/AppKitProject/ProjectHeaderModel.hpp"
#include "app/Sources/Projects/AppKitProject/TaskSection.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/IndexPath.hpp"

namespace Vorna {

// One input of the host: what to show and, when given, whether dragging is allowed.
struct TaskBoardInput {
  std::vector<TaskSection> sections;
  std::optional<ProjectHeaderModel> header;
  std::optional<bool> canReorder;
  bool operator==(const TaskBoardInput&) const = default;
};

struct TaskBoardRowHeights {
  double oneLine = 36;
  double twoLine = 36;
  double toggle = 32;
  // The floor of a row is 36 points times the text scale; a row is its text plus 16, rounded up.
  static double rowHeight(double textHeight, double fontFactor);
};

class TaskBoardModel {
 public:
  using IndexPath = Platform::UI::IndexPath;
  static constexpr double baseCellHeight = 36;
  static constexpr double rowMargin = ZelCore::SpacingManager::defaultPadding;
  static constexpr double secondLineGap = 2;
  static constexpr double emptyStateHeight = 220;

  enum class ApplyResult { unchanged, deferred, storedWithoutReload, reloaded };
  enum class SlotContent { toggleRow, emptyState, placeholder, task, timelineEntry };
  struct Slot {
    SlotContent content = SlotContent::placeholder;
    int position = -1;  // the task or timeline entry shown
    // The row's alpha while something is dragged; none leaves it as it is.
    std::optional<double> alpha;
    bool operator==(const Slot&) const = default;
  };
  enum class HeaderContent { project, section, hidden };

  std::vector<TaskSection> sections;
  std::optional<ProjectHeaderModel> header;
  bool allowsReordering = true;

  // A task drag started on this board.
  bool isReordering = false;
  std::optional<IndexPath> dropTarget;
  bool dropTargetWasExplicit = false;
  std::optional<std::string> draggingTaskID;
  std::optional<ZelCore::TaskDo> draggingTask;
  std::optional<IndexPath> draggingSource;  // (section, model index)
  std::optional<SectionKind> draggingSourceKind;
  std::vector<int> emptySectionsAtDragStart;

  // A section drag.
  bool isReorderingSections = false;
  std::optional<int> draggingSectionIndex;
  std::optional<std::string> draggingSectionID;

  bool suppressNextApplyReload = false;
  std::optional<TaskBoardInput> deferred;
  // The host's latest input, whatever became of it: a failed save shows it again.
  std::optional<TaskBoardInput> lastInput;

  // What an apply that reloaded changed, when every section kept its place (the same sections by id
  // in the same order, the same header and ordering): the sections to read again, and those that
  // show the same tasks in the same rows with only the tasks' values changed, whose rows take the
  // new values in place. Nothing when the board changed shape and is read again whole.
  struct ChangeInPlace {
    std::vector<int> reloaded;
    std::vector<int> updated;
    bool operator==(const ChangeInPlace&) const = default;
  };
  std::optional<ChangeInPlace> changedInPlace;

  // The host's input: unchanged, held back during a drag, stored without reload right after the
  // board's own drop, or stored for a reload (of the changed sections alone when they can be told).
  ApplyResult apply(TaskBoardInput input);
  // Takes a held-back input; true when there was one (the caller reloads).
  bool applyDeferred();

  bool isArchivePage() const;  // the completed or deleted page
  bool validSection(int s) const { return s >= 0 && s < static_cast<int>(sections.size()); }
  int taskCount(int s) const;
  bool placeholderIn(int s) const { return dropTarget && dropTarget->section == s; }

  int slotCount(int s) const;
  Slot slot(IndexPath p) const;
  // Width is the caller's; heights follow the rules of the rows and the drag.
  double itemHeight(IndexPath p, const TaskBoardRowHeights& h) const;
  HeaderContent headerContent(int s) const;
  // The header's alpha: hidden while its section is dragged.
  double headerAlpha(int s) const;
  // Sections whose header takes no room.
  bool headerCollapsed(int s) const;
  // The model index of a row (none for the placeholder row or past the tasks).
  std::optional<int> modelIndex(IndexPath row) const;
  // Whether a target calls for an extra placeholder row.
  bool needsExplicitPlaceholder(const std::optional<IndexPath>& target) const;
  std::vector<int> emptySections() const;

  // Where a task drop over (section, proposed row) would land; none outside a normal section.
  std::optional<IndexPath> dropGap(int section, int proposedItem) const;

  // Section reordering: where the dragged section belongs for the header centres given (by section
  // index; none for a section without a laid-out header), and the sections it may go to.
  std::optional<int> targetSectionIndex(int current, double pointerY, const std::vector<std::optional<double>>& headerMidY) const;
  // The board's sections renumbered 0, 1024, … (the first section and non-normal ones skipped;
  // one without a stored section leaves a gap) from the stored sections.
  std::vector<ZelCore::ProjectSection> reorderedProjectSections(
      const std::vector<ZelCore::ProjectSection>& stored) const;

 private:
  std::optional<ChangeInPlace> sectionsChangedInPlace(const TaskBoardInput& input) const;
};

}  // namespace Vorna
