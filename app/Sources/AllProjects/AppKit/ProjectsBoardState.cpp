/*
 * Holds the board's sections, selection and drag state, and turns pointer steps into
 * collection-view edits. Sections enter through apply(), which takes them or holds them back while
 * a drag runs or the echo guard is armed. A project drag runs from startProjectDrag through the
 * proposals and applyAcceptedProjectDrop to endProjectSession; an area drag runs from
 * beginAreaDrag through moveDraggedArea to finishAreaDrag, and neither starts during the other. A
 * finished move returns the sections to save, and a failed save comes back through
 * rollBackProjectOrder or areaOrderFailed.
 */
#include "app/Sources/AllProjects/AppKit/ProjectsBoardState.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"

namespace Vorna {

using Kind = AllProjectsBoardSectionKind;
using Edit = ProjectsBoardEdit;

// --- the host's input ---------------------------------------------------------------------------

ProjectsBoardState::ApplyResult ProjectsBoardState::apply(Sections incoming, std::optional<std::string> selectedID,
                                                          Platform::Instant now) {
  Sections merged = mergeSections(incoming);
  latestHostSections_ = merged;
  hostSentSinceDrop_ = true;
  const bool sameSections = merged == sections_;
  const bool sameSelection = selectedID == selectedProjectID_;
  if (sameSections && sameSelection) return ApplyResult::unchanged;
  // Differing sections that arrive during a drag are refused without asking the guard, because
  // asking can disarm it. The selection is still taken, so a reload may show a new selection over
  // the old sections.
  if (!sameSections && (isReorderingProjects_ || isReorderingAreas_ || shouldIgnoreExternalSections(merged, now))) {
    if (sameSelection) return ApplyResult::unchanged;
    selectedProjectID_ = std::move(selectedID);
    return ApplyResult::reload;
  }
  sections_ = std::move(merged);
  selectedProjectID_ = std::move(selectedID);
  return ApplyResult::reload;
}

ProjectsBoardState::Sections ProjectsBoardState::mergeSections(const Sections& incoming) const {
  std::unordered_map<std::string, bool> expanded;
  for (const auto& section : sections_) expanded.emplace(section.id, section.isExpanded);
  Sections merged = incoming;
  for (auto& section : merged) {
    if (section.kind != Kind::area) continue;
    // An area the board has not shown yet finds no entry and keeps the expansion the host gave it.
    if (const auto it = expanded.find(section.id); it != expanded.end()) section.isExpanded = it->second;
  }
  return merged;
}

// Call this once sections_ holds the new order, since the signature is taken from it here. A
// second move within the window replaces both values, so the guard then waits for the latest
// order.
void ProjectsBoardState::markExpectedExternalSections(Platform::Instant now) {
  expectedSignature_ = sectionsSignature(sections_);
  expectedDeadline_ = now + echoGuardWindow;
}

// This is more than a query: it disarms the guard when the window has passed or the awaited order
// arrives. For a move at 0 ms, a different order is still refused at exactly 900 ms and taken at
// 901 ms.
bool ProjectsBoardState::shouldIgnoreExternalSections(const Sections& merged, Platform::Instant now) {
  if (!expectedSignature_) return false;
  if (expectedDeadline_ && now > *expectedDeadline_) {
    expectedSignature_.reset();
    expectedDeadline_.reset();
    return false;
  }
  if (sectionsSignature(merged) != *expectedSignature_) return true;
  expectedSignature_.reset();
  expectedDeadline_.reset();
  return false;
}

std::string ProjectsBoardState::sectionSignature(const Section& section) {
  std::string text = section.id + ":";
  for (std::size_t i = 0; i < section.projects.size(); ++i) {
    if (i != 0) text += ",";
    text += section.projects[i].id;
  }
  return text;
}

// Only ids and their order count, so a changed title or expansion does not make the guard refuse
// an input. Area a with p1 and p2, followed by an empty area b, gives a:p1,p2|b: as the text.
std::string ProjectsBoardState::sectionsSignature(const Sections& sections) {
  std::string text;
  bool first = true;
  for (const auto& section : sections) {
    if (section.kind != Kind::noArea && section.kind != Kind::area) continue;
    if (!first) text += "|";
    first = false;
    text += sectionSignature(section);
  }
  return text;
}

// No edits are given back, so on true the caller has to refresh the section itself.
bool ProjectsBoardState::toggleSection(int section) {
  if (isReorderingAreas_ || !isValidSection(section) || sections_[section].kind != Kind::area) return false;
  sections_[section].isExpanded = !sections_[section].isExpanded;
  return true;
}

// --- queries ------------------------------------------------------------------------------------

bool ProjectsBoardState::isCardSection(int section) const {
  if (!isValidSection(section)) return false;
  const auto& s = sections_[section];
  return s.kind == Kind::noArea || (s.kind == Kind::area && s.isExpanded);
}

bool ProjectsBoardState::sectionAcceptsProjectDrop(int section) const {
  // draggingProject_ is set only between the pick-up and the accepted drop, so the same card
  // cannot be dropped twice.
  if (isReorderingAreas_ || !isValidSection(section) || !draggingProject_) return false;
  return isCardSection(section);
}

bool ProjectsBoardState::isCollapsedAreaDropTarget(int section) const {
  if (isReorderingAreas_ || !isValidSection(section) || !draggingProject_) return false;
  return sections_[section].kind == Kind::area && !sections_[section].isExpanded;
}

bool ProjectsBoardState::isPlaceholderItem(IndexPath path) const {
  if (!isCardSection(path.section)) return false;
  // An empty card section shows a placeholder at item 0 even when nothing is dragged; in a filled
  // one the placeholder is the drop target.
  if (sections_[path.section].projects.empty()) return path.item == 0;
  return dropTargetIndexPath_ == path;
}

// Turns a visible item into an index in projects; the two differ by one behind the placeholder.
// With three projects and the placeholder at item 1, items 0, 2 and 3 give 0, 1 and 2, while item
// 1 gives nothing.
std::optional<int> ProjectsBoardState::projectIndex(IndexPath path) const {
  if (!isValidSection(path.section) || isPlaceholderItem(path)) return std::nullopt;
  const auto& projects = sections_[path.section].projects;
  int index = path.item;
  if (dropTargetIndexPath_ && dropTargetIndexPath_->section == path.section && !projects.empty() &&
      dropTargetIndexPath_->item < path.item) {
    --index;
  }
  if (index < 0 || index >= static_cast<int>(projects.size())) return std::nullopt;
  return index;
}

// The pointer leads into sections_, so it must not be kept across a call that changes them.
const ZelCore::Project* ProjectsBoardState::projectAtIndexPath(IndexPath path) const {
  const auto index = projectIndex(path);
  return index ? &sections_[path.section].projects[static_cast<std::size_t>(*index)] : nullptr;
}

bool ProjectsBoardState::canDragProject(IndexPath path) const {
  if (isReorderingAreas_) return false;
  const ZelCore::Project* project = projectAtIndexPath(path);
  // Base projects are refused here, as theirs is not a card section.
  if (project == nullptr || !isCardSection(path.section)) return false;
  return project->id != "inbox" && project->id != "completed" && project->id != "deleted" &&
         project->id != AllProjectsProjectOrderPersistence::todayID;
}

// The counts must agree with the edits the drag steps append. A section of three cards shows four
// items while it holds the drop target, but an empty one shows one item with or without it, which
// is why that case is reloaded and not inserted into. During an area drag the card sections count
// zero.
int ProjectsBoardState::numberOfVisibleItems(int section) const {
  if (!isValidSection(section)) return 0;
  const auto& s = sections_[section];
  const int n = static_cast<int>(s.projects.size());
  switch (s.kind) {
    case Kind::baseProjects: return n;
    case Kind::emptyState: return 1;
    case Kind::noArea:
    case Kind::area:
      if (isReorderingAreas_ || (s.kind == Kind::area && !s.isExpanded)) return 0;
      if (dropTargetIndexPath_ && dropTargetIndexPath_->section == section) return n + 1;
      return std::max(n, 1);
  }
  return 0;
}

ProjectsBoardState::Size ProjectsBoardState::itemSize(IndexPath path, double layoutWidth) const {
  const double content = std::max(layoutWidth - 2 * horizontalInset, 0.0);
  if (isValidSection(path.section) && sections_[path.section].kind == Kind::emptyState) {
    return {content, emptyStateHeight};
  }
  // Two cards share a row, and rounding down keeps them and the gap within the content width: if
  // 301 points remain after the gap, each card gets 150.
  return {std::max(std::floor((content - spacing) / 2), 0.0), cardHeight};
}

ProjectsBoardState::Size ProjectsBoardState::headerSize(int section, double layoutWidth) const {
  if (isValidSection(section) && sections_[section].kind == Kind::area) return {layoutWidth, headerHeight};
  return {};
}

ProjectsBoardState::Insets ProjectsBoardState::sectionInset(int section) const {
  const bool area = isValidSection(section) && sections_[section].kind == Kind::area;
  return {area ? areaTopInset : 0, horizontalInset, bottomInset, horizontalInset};
}

// --- a project drag -----------------------------------------------------------------------------

std::optional<ProjectsBoardState::StartedProjectDrag> ProjectsBoardState::startProjectDrag(IndexPath path,
                                                                                           ProjectsBoardEdits& edits) {
  if (isReorderingAreas_ || isReorderingProjects_ || !canDragProject(path)) return std::nullopt;
  // Read before the drop target is cleared, since the mapping depends on the placeholder.
  const auto index = projectIndex(path);
  if (!index) return std::nullopt;
  // Taken while the card is still in its section, so that restoring it undoes the whole drag.
  snapshot_ = sections_;
  isReorderingProjects_ = true;
  acceptedProjectDrop_ = false;
  clearProjectDropTarget(edits);
  auto& projects = sections_[path.section].projects;
  ZelCore::Project project = projects[static_cast<std::size_t>(*index)];
  draggingProjectID_ = project.id;
  draggingProject_ = project;
  // This keeps the index among the projects, not the visible item, because finishProjectDrag
  // inserts by it.
  draggingProjectSourceIndexPath_ = IndexPath{*index, path.section};
  projects.erase(projects.begin() + *index);
  StartedProjectDrag started{std::move(project), path, !projects.empty()};
  // A section that loses its last card still shows one item, so that item is reloaded as the
  // placeholder instead of being removed.
  edits.push_back(started.shouldDeleteSourceItem ? Edit::remove(path) : Edit::reload(path));
  return started;
}

// An explicit target is an extra item in a filled section, which has to be inserted, moved and
// removed. In an empty section the standing placeholder serves as the target and is only reloaded.
bool ProjectsBoardState::isExplicitDropTarget(const std::optional<IndexPath>& path) const {
  return path && sectionAcceptsProjectDrop(path->section) && !sections_[path->section].projects.empty();
}

void ProjectsBoardState::reloadEmptySectionPlaceholder(int section, ProjectsBoardEdits& edits) const {
  if (isCardSection(section) && sections_[section].projects.empty()) edits.push_back(Edit::reload({0, section}));
}

void ProjectsBoardState::updateProjectDropTarget(std::optional<IndexPath> target, ProjectsBoardEdits& edits) {
  const auto old = dropTargetIndexPath_;
  if (old == target) return;
  // The old target is judged by the stored flag, since the section's projects or the drag may have
  // changed after it was set.
  const bool oldExplicit = dropTargetWasExplicit_;
  const bool newExplicit = isExplicitDropTarget(target);
  dropTargetIndexPath_ = target;
  dropTargetWasExplicit_ = newExplicit;
  if (old && target && old->section == target->section) {
    if (oldExplicit && newExplicit) {
      edits.push_back(Edit::move(*old, *target));
    } else {
      reloadEmptySectionPlaceholder(target->section, edits);
    }
    return;
  }
  // Across sections each end is settled on its own. Going from item 1 of a filled section 1 to an
  // empty section 2 removes item 1 of section 1 and reloads item 0 of section 2.
  if (old) {
    if (oldExplicit) {
      edits.push_back(Edit::remove(*old));
    } else {
      reloadEmptySectionPlaceholder(old->section, edits);
    }
  }
  if (target) {
    if (newExplicit) {
      edits.push_back(Edit::insert(*target));
    } else {
      reloadEmptySectionPlaceholder(target->section, edits);
    }
  }
}

void ProjectsBoardState::clearProjectDropTarget(ProjectsBoardEdits& edits) {
  if (dropTargetIndexPath_) updateProjectDropTarget(std::nullopt, edits);
  dropTargetHeaderSectionIndex_.reset();
}

bool ProjectsBoardState::proposeProjectDrop(int section, int proposedItem, ProjectsBoardEdits& edits) {
  if (!isValidSection(section)) return false;
  if (isCollapsedAreaDropTarget(section)) return proposeHeaderDrop(section, edits);
  if (!sectionAcceptsProjectDrop(section)) return false;
  const int n = static_cast<int>(sections_[section].projects.size());
  // The upper bound is n, not n - 1, so a card can go behind the last one: with three projects a
  // proposed 7 becomes 3.
  const IndexPath target{n == 0 ? 0 : std::clamp(proposedItem, 0, n), section};
  dropTargetHeaderSectionIndex_.reset();
  updateProjectDropTarget(target, edits);
  return true;
}

bool ProjectsBoardState::proposeHeaderDrop(int section, ProjectsBoardEdits& edits) {
  if (!isCollapsedAreaDropTarget(section)) {
    if (dropTargetHeaderSectionIndex_ == section) dropTargetHeaderSectionIndex_.reset();
    return false;
  }
  // This also resets the header mark, so it must come before the mark is set.
  clearProjectDropTarget(edits);
  dropTargetHeaderSectionIndex_ = section;
  return true;
}

// Resets the fields without any edits, so the caller must append those for a placeholder still
// shown. The reordering flag and the snapshot stay, as endProjectSession still needs them.
void ProjectsBoardState::clearProjectDragState() {
  dropTargetIndexPath_.reset();
  dropTargetWasExplicit_ = false;
  dropTargetHeaderSectionIndex_.reset();
  draggingProjectID_.reset();
  draggingProject_.reset();
  draggingProjectSourceIndexPath_.reset();
}

std::optional<ProjectsBoardState::Sections> ProjectsBoardState::applyAcceptedProjectDrop(int destination,
                                                                                        int insertIndex, bool viaHeader,
                                                                                        Platform::Instant now,
                                                                                        ProjectsBoardEdits& edits) {
  if (!draggingProject_ || !draggingProjectSourceIndexPath_ || !isValidSection(destination)) return std::nullopt;
  if (viaHeader ? !isCollapsedAreaDropTarget(destination) : !sectionAcceptsProjectDrop(destination)) {
    return std::nullopt;
  }
  auto& projects = sections_[destination].projects;
  const int n = static_cast<int>(projects.size());
  // The dragged card left its section at the start, so the index counts only the other cards.
  const int at = std::clamp(insertIndex, 0, n);
  // Kept as a flag and a plain path: the optimiser cannot follow an optional copied across the
  // drag state's reset below.
  const bool hadPlaceholder = !viaHeader && dropTargetIndexPath_.has_value();
  const IndexPath placeholder = hadPlaceholder ? *dropTargetIndexPath_ : IndexPath{};
  const bool visible = isCardSection(destination);
  projects.insert(projects.begin() + at, *draggingProject_);
  clearProjectDragState();
  acceptedProjectDrop_ = true;
  // With the flag cleared, a rollback can tell whether the host's latest sections came after this
  // drop. The guard is armed after the insertion, or it would wait for an order without the
  // dropped card.
  hostSentSinceDrop_ = false;
  markExpectedExternalSections(now);
  if (visible) {
    // In an empty section the card takes over the placeholder's item. With three cards and the
    // placeholder at item 1, a drop at 1 removes that item and inserts the card there, so four
    // items stay four. A collapsed area shows no items and needs no edit.
    if (n == 0) {
      edits.push_back(Edit::reload({0, destination}));
    } else {
      if (hadPlaceholder) edits.push_back(Edit::remove(placeholder));
      edits.push_back(Edit::insert({at, destination}));
    }
  }
  return sections_;
}

// Leaves the drop target alone, so a placeholder has to be cleared beforehand.
void ProjectsBoardState::endProjectDrag() {
  isReorderingProjects_ = false;
  acceptedProjectDrop_ = false;
  draggingProjectID_.reset();
  draggingProject_.reset();
  draggingProjectSourceIndexPath_.reset();
  snapshot_.reset();
}

void ProjectsBoardState::finishProjectDrag(ProjectsBoardEdits& edits) {
  // This comes first, while the source section still lacks the card. Once the placeholder is gone,
  // visible items and project indexes match, so the index can serve as the item in the edit below.
  clearProjectDropTarget(edits);
  if (draggingProject_ && draggingProjectSourceIndexPath_ && isValidSection(draggingProjectSourceIndexPath_->section)) {
    const int section = draggingProjectSourceIndexPath_->section;
    auto& projects = sections_[section].projects;
    const int at = std::clamp(draggingProjectSourceIndexPath_->item, 0, static_cast<int>(projects.size()));
    projects.insert(projects.begin() + at, *draggingProject_);
    const bool only = projects.size() == 1;
    // Must follow the insertion, since it resets the project and the source path read above.
    endProjectDrag();
    edits.push_back(only ? Edit::reload({0, section}) : Edit::insert({at, section}));
    return;
  }
  endProjectDrag();
}

ProjectsBoardState::SessionEnd ProjectsBoardState::endProjectSession(bool moved, ProjectsBoardEdits& edits) {
  // Keeping the drop takes both the destination's consent and a drop filed here. One filed without
  // that consent is undone from the snapshot, and one never filed slides back through edits.
  if (moved && acceptedProjectDrop_) {
    isReorderingProjects_ = false;
    acceptedProjectDrop_ = false;
    draggingProjectID_.reset();
    draggingProject_.reset();
    draggingProjectSourceIndexPath_.reset();
    return SessionEnd::kept;  // the snapshot stays for the save
  }
  if (acceptedProjectDrop_ && snapshot_) {
    // The sections are swapped without edits, so the caller has to reload the board on this
    // result.
    sections_ = *snapshot_;
    endProjectDrag();
    return SessionEnd::reloaded;
  }
  finishProjectDrag(edits);
  return SessionEnd::slidBack;
}

// The argument must not be the reference from snapshotBeforeDrag(), because snapshot_ is reset
// before the argument is read.
void ProjectsBoardState::rollBackProjectOrder(const std::optional<Sections>& snapshot) {
  // While armed, the guard would go on refusing the stored order until its deadline, as that
  // differs from the expected one.
  expectedSignature_.reset();
  expectedDeadline_.reset();
  isReorderingProjects_ = false;
  acceptedProjectDrop_ = false;
  draggingProjectID_.reset();
  draggingProject_.reset();
  draggingProjectSourceIndexPath_.reset();
  snapshot_.reset();
  // Saves before the failure may have gone through, so the pre-drag snapshot need not be what is
  // stored; the host's latest sections are, even those the echo guard held back.
  if (hostSentSinceDrop_ && latestHostSections_) {
    // Merging keeps the areas open or closed as they are on the board now.
    sections_ = mergeSections(*latestHostSections_);
  } else if (snapshot) {
    sections_ = *snapshot;
  }
}

// --- an area drag -------------------------------------------------------------------------------

bool ProjectsBoardState::beginAreaDrag(int section) {
  if (isReorderingProjects_ || isReorderingAreas_ || !isValidSection(section) ||
      sections_[section].kind != Kind::area) {
    return false;
  }
  ProjectsBoardEdits ignored;  // the area sections are reloaded whole as the board folds
  clearProjectDropTarget(ignored);
  isReorderingAreas_ = true;
  draggingAreaSectionIndex_ = section;
  draggingAreaID_ = sections_[section].id;
  return true;
}

// The middle must lie strictly below y. With middles at 100, 200 and 300 for sections 1 to 3, y =
// 150 gives 2, y = 100 also gives 2, and y = 350 gives 3. If no area header is laid out, current
// comes back and nothing moves.
int ProjectsBoardState::targetAreaSectionIndex(int current, double y,
                                               const std::vector<std::optional<double>>& headerMiddles) const {
  std::optional<int> last;
  for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
    if (sections_[i].kind != Kind::area) continue;
    if (i >= static_cast<int>(headerMiddles.size()) || !headerMiddles[i]) continue;
    if (*headerMiddles[i] > y) return i;
    last = i;
  }
  return last.value_or(current);
}

bool ProjectsBoardState::moveAreaSection(int from, int to, ProjectsBoardEdits& edits) {
  if (!isValidSection(from) || !isValidSection(to) || sections_[from].kind != Kind::area ||
      sections_[to].kind != Kind::area) {
    return false;
  }
  Section moved = std::move(sections_[from]);
  sections_.erase(sections_.begin() + from);
  // The target is the index after the removal and needs no correction: moving 1 to 3 in n, A, B, C
  // first leaves n, B, C and then gives n, B, C, A.
  sections_.insert(sections_.begin() + to, std::move(moved));
  edits.push_back(Edit::moveSection(from, to));
  return true;
}

bool ProjectsBoardState::moveDraggedArea(double y, const std::vector<std::optional<double>>& headerMiddles,
                                         ProjectsBoardEdits& edits) {
  if (!isReorderingAreas_ || !draggingAreaSectionIndex_) return false;
  const int from = *draggingAreaSectionIndex_;
  const int to = targetAreaSectionIndex(from, y, headerMiddles);
  if (to == from || !moveAreaSection(from, to, edits)) return false;
  // The index follows the area, so the next pointer move starts from its present place.
  draggingAreaSectionIndex_ = to;
  return true;
}

// The sections are returned even if the area never left its place. The signature includes the
// order of the sections, so the guard covers area moves too.
std::optional<ProjectsBoardState::Sections> ProjectsBoardState::finishAreaDrag(Platform::Instant now) {
  if (!isReorderingAreas_) return std::nullopt;
  isReorderingAreas_ = false;
  draggingAreaSectionIndex_.reset();
  draggingAreaID_.reset();
  hostSentSinceDrop_ = false;
  markExpectedExternalSections(now);
  return sections_;
}

void ProjectsBoardState::areaOrderFailed() {
  expectedSignature_.reset();
  expectedDeadline_.reset();
  // During another drag the sections stay, since replacing them would make the drag's stored
  // indexes point elsewhere. No edits are given back for the replacement.
  if (hostSentSinceDrop_ && latestHostSections_ && !isReorderingProjects_ && !isReorderingAreas_) {
    sections_ = mergeSections(*latestHostSections_);
  }
}

}  // namespace Vorna
