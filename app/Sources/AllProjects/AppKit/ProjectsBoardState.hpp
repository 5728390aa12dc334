#pragma once

// What the all-projects board's controller knows, without its views: the sections shown, the
// selection, the rule by which the host's sections are taken or held back (the echo guard), the
// queries and sizes its collection view asks for, and the steps of a project drag and of an area
// drag, each giving back the collection-view edits it needs. Every "now" is the injected
// continuous clock's, handed in by the caller.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/AllProjects/AllProjectsBoardSection.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardEdit.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardIndexPath.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Concurrency/Clock.hpp"

namespace Vorna {

class ProjectsBoardState {
 public:
  using Section = AllProjectsBoardSection;
  using Sections = std::vector<AllProjectsBoardSection>;
  using IndexPath = ProjectsBoardIndexPath;

  // How long the host's older sections are held back after a move of the board's own.
  static constexpr Platform::Duration echoGuardWindow = std::chrono::milliseconds(900);
  static constexpr double cardHeight = 82;
  static constexpr double emptyStateHeight = 92;
  static constexpr double headerHeight = 44;
  static constexpr double horizontalInset = ZelCore::SpacingManager::defaultPadding;
  static constexpr double bottomInset = ZelCore::SpacingManager::large;
  static constexpr double areaTopInset = ZelCore::SpacingManager::medium;
  static constexpr double spacing = ZelCore::SpacingManager::medium;

  struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
  };
  struct Insets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Insets&) const = default;
  };

  // --- the host's input -------------------------------------------------------------------------
  enum class ApplyResult { unchanged, reload };
  ApplyResult apply(Sections incoming, std::optional<std::string> selectedID, Platform::Instant now);
  // The incoming sections, each area keeping the expansion the board gave it.
  Sections mergeSections(const Sections& incoming) const;
  void markExpectedExternalSections(Platform::Instant now);
  bool shouldIgnoreExternalSections(const Sections& merged, Platform::Instant now);
  static std::string sectionSignature(const Section& section);
  static std::string sectionsSignature(const Sections& sections);
  // Flips an area's expansion on the board alone; false when nothing changed.
  bool toggleSection(int section);

  // --- what the collection view asks ----------------------------------------------------------
  bool sectionAcceptsProjectDrop(int section) const;
  bool isCollapsedAreaDropTarget(int section) const;
  bool isPlaceholderItem(IndexPath path) const;
  std::optional<int> projectIndex(IndexPath path) const;
  const ZelCore::Project* projectAtIndexPath(IndexPath path) const;
  bool canDragProject(IndexPath path) const;
  int numberOfVisibleItems(int section) const;
  bool isValidSection(int section) const { return section >= 0 && section < static_cast<int>(sections_.size()); }
  Size itemSize(IndexPath path, double layoutWidth) const;
  Size headerSize(int section, double layoutWidth) const;
  Insets sectionInset(int section) const;
  // The area header a collapsed area shows while a card is over it.
  void setDropTargetHeader(std::optional<int> section) { dropTargetHeaderSectionIndex_ = section; }

  // --- a project drag ---------------------------------------------------------------------------
  struct StartedProjectDrag {
    ZelCore::Project project;
    IndexPath sourceVisibleIndexPath;
    bool shouldDeleteSourceItem = false;
  };
  // Takes the card out of its section; the edit empties or removes its item.
  std::optional<StartedProjectDrag> startProjectDrag(IndexPath path, ProjectsBoardEdits& edits);
  // A card over an item: the placeholder moves there (clamped); false when the section takes none.
  bool proposeProjectDrop(int section, int proposedItem, ProjectsBoardEdits& edits);
  // A card over a collapsed area's header.
  bool proposeHeaderDrop(int section, ProjectsBoardEdits& edits);
  void clearProjectDropTarget(ProjectsBoardEdits& edits);
  // Files the dragged project at `insertIndex` of the destination and arms the echo guard; the
  // sections to save, or nothing when the drop is refused.
  std::optional<Sections> applyAcceptedProjectDrop(int destination, int insertIndex, bool viaHeader,
                                                   Platform::Instant now, ProjectsBoardEdits& edits);
  // The session's end. `moved` is whether a destination took the move.
  enum class SessionEnd { kept, reloaded, slidBack };
  SessionEnd endProjectSession(bool moved, ProjectsBoardEdits& edits);
  // A failed save of the project order: the echo guard goes and the board shows the last sections
  // the host handed in (they are the stored state), or the snapshot when none came since the drop.
  void rollBackProjectOrder(const std::optional<Sections>& snapshot);
  // The save of the order the drop started has ended well.
  void projectOrderSaved() { snapshot_.reset(); }

  // --- an area drag -----------------------------------------------------------------------------
  bool beginAreaDrag(int section);
  // The section the pointer designates: the first area whose header middle lies below y, else the
  // last area with a header; `headerMiddles` gives each section's header middle, if laid out.
  int targetAreaSectionIndex(int current, double y, const std::vector<std::optional<double>>& headerMiddles) const;
  bool moveAreaSection(int from, int to, ProjectsBoardEdits& edits);
  // Follows the pointer: moves the dragged area when it designates another place.
  bool moveDraggedArea(double y, const std::vector<std::optional<double>>& headerMiddles, ProjectsBoardEdits& edits);
  // The order reached stays and is returned for saving; the echo guard is armed.
  std::optional<Sections> finishAreaDrag(Platform::Instant now);
  // A failed save of the area order: the board keeps the drag's order but takes the host's next
  // (or already handed) sections, which show what the store holds.
  void areaOrderFailed();

  // --- state ------------------------------------------------------------------------------------
  const Sections& sections() const { return sections_; }
  const std::optional<std::string>& selectedProjectID() const { return selectedProjectID_; }
  bool isReorderingProjects() const { return isReorderingProjects_; }
  bool isReorderingAreas() const { return isReorderingAreas_; }
  const std::optional<IndexPath>& dropTargetIndexPath() const { return dropTargetIndexPath_; }
  std::optional<int> dropTargetHeaderSectionIndex() const { return dropTargetHeaderSectionIndex_; }
  const std::optional<std::string>& draggingProjectID() const { return draggingProjectID_; }
  const std::optional<std::string>& draggingAreaID() const { return draggingAreaID_; }
  std::optional<int> draggingAreaSectionIndex() const { return draggingAreaSectionIndex_; }
  const std::optional<Sections>& snapshotBeforeDrag() const { return snapshot_; }
  bool isEchoGuardArmed() const { return expectedSignature_.has_value(); }

 private:
  bool isExplicitDropTarget(const std::optional<IndexPath>& path) const;
  void updateProjectDropTarget(std::optional<IndexPath> target, ProjectsBoardEdits& edits);
  void reloadEmptySectionPlaceholder(int section, ProjectsBoardEdits& edits) const;
  void clearProjectDragState();
  void endProjectDrag();
  void finishProjectDrag(ProjectsBoardEdits& edits);
  bool isCardSection(int section) const;

  Sections sections_;
  std::optional<std::string> selectedProjectID_;
  bool isReorderingProjects_ = false;
  bool isReorderingAreas_ = false;
  std::optional<IndexPath> dropTargetIndexPath_;
  bool dropTargetWasExplicit_ = false;
  std::optional<int> dropTargetHeaderSectionIndex_;
  std::optional<std::string> draggingProjectID_;
  std::optional<ZelCore::Project> draggingProject_;
  std::optional<IndexPath> draggingProjectSourceIndexPath_;
  std::optional<Sections> snapshot_;
  bool acceptedProjectDrop_ = false;
  std::optional<std::string> expectedSignature_;
  std::optional<Platform::Instant> expectedDeadline_;
  std::optional<int> draggingAreaSectionIndex_;
  std::optional<std::string> draggingAreaID_;
  // The last sections the host handed in, taken or not, and whether any came since the last drop.
  std::optional<Sections> latestHostSections_;
  bool hostSentSinceDrop_ = false;
};

}  // namespace Vorna
