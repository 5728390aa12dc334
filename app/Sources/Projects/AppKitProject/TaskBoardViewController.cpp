/*
 * Connects the board model to a collection view and carries out its drags. Host input enters
 * through setProps(), the model decides whether it reloads, and the collection then asks back for
 * rows, headers and sizes. Task rows and section titles are kept per id and lent to reusable
 * cells, so they survive reloads until pruneKept() drops them. A task drag takes the task out of
 * the model at its start, moves a placeholder, and ends in acceptDrop() or a restore;
 * endTaskDrag() then clears the drag state. The model is changed before each matching batch
 * update, and row counts must agree afterwards.
 */
#include "app/Sources/Projects/AppKitProject/TaskBoardViewController.hpp"

#include <QFontMetricsF>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "app/Sources/Projects/AppKitProject/CompletedToggleRow.hpp"
#include "app/Sources/Projects/AppKitProject/DropTargetItem.hpp"
#include "app/Sources/Projects/AppKitProject/HostingItem.hpp"
#include "app/Sources/Projects/AppKitProject/ProjectHeaderView.hpp"
#include "app/Sources/Projects/AppKitProject/TaskItem.hpp"
#include "app/Sources/Projects/CompletedProjectRowView.hpp"
#include "app/Sources/Projects/ProjectEditor/ProjectEmptyStateView.hpp"
#include "app/Sources/Projects/ProjectSection/ProjectSectionTitleView.hpp"
#include "app/Sources/Tasks/TaskView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/FloatingImage.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/Snapshot.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using Case = SectionKind::Case;
using ZelCore::TaskDo;

namespace {

constexpr auto placeholderMotion = Platform::Animation::easeOut(TaskBoardViewController::placeholderSeconds);
constexpr auto dropMotion = Platform::Animation::easeOut(TaskBoardViewController::dropSeconds);
constexpr auto restoreMotion = Platform::Animation::easeOut(TaskBoardViewController::restoreSeconds);
constexpr auto sectionMotion = Platform::Animation::easeInOut(TaskBoardViewController::sectionMoveSeconds);
constexpr auto completionDelay = std::chrono::seconds(1);

// Cap height + descender + leading, with Qt's descent counted positive.
double textHeight(double points) {
  const QFontMetricsF m(UI::Fonts::make(points));
  return m.capHeight() - m.descent() + m.leading();
}
constexpr double systemFontSize = 13;
constexpr double smallSystemFontSize = 11;

// The height a row's own content asks for. The board's heights count a line as cap height and
// descender, which leaves our fonts' lines less room than they take, so a row is never made shorter
// than its content and its second line is never cut.
double rowContentHeight(bool repeating, bool showProjectTitle) {
  TaskDo task;
  task.id = "row-height";
  task.title = "Row height";
  task.projectID = "inbox";
  if (repeating) task.recurrence = ZelCore::Recurrence(ZelCore::Recurrence::Frequency::weekly, 1, {ZelCore::Weekday::monday});
  // A throwaway mock row that is built only to be measured and is gone when the function returns.
  const TaskView row({.showBackground = false,
                      .showProjectTitle = showProjectTitle,
                      .store = Platform::makeStore<TaskFeature>(TaskFeature::State(false, task)),
                      .isMock = true});
  return std::ceil(row.sizeHint().height());
}

std::optional<std::string> draggedID(const QMimeData* data) {
  if (data == nullptr) return std::nullopt;
  // The first format present wins. beginTaskDrag() writes the same id under all three, but plain
  // text from elsewhere can be any string, so callers compare the result with the dragged task's
  // id.
  for (const auto type : {UI::Pasteboard::taskId, UI::Pasteboard::task, UI::Pasteboard::plainText}) {
    const QString format = UI::Pasteboard::mimeFormat(type);
    if (data->hasFormat(format)) return data->data(format).toStdString();
  }
  return std::nullopt;
}

void markSharedTaskDragBegan(const std::string& id) {
  Platform::Shared(SharedKeys::draggedTasks).set({id});
  Platform::Shared(SharedKeys::taskDropTarget).withLock([](std::optional<TaskDropTarget>& target) {
    // A target that is already set stays; only a missing one is replaced by Unknown.
    if (!target) target = TaskDropTarget{TaskDropTarget::Unknown{}};
  });
}

void clearSharedTaskDrag() {
  Platform::Shared(SharedKeys::draggedTasks).set({});
  Platform::Shared(SharedKeys::taskDropTarget).set(std::nullopt);
}

struct Neighbour {
  std::string id;
  DragDirection side;
};

// Writes a drop: reopens a task that came from the completed section, then files the task next to
// its neighbour or into the empty list. Shows the stored state again when a step did not go through.
Platform::Async<void> saveDrop(QPointer<TaskBoardViewController> board, std::function<void()> showStored, bool reopen,
                               std::string taskID, std::optional<Neighbour> neighbour, std::string listID,
                               Platform::Logger logger) {
  if (reopen) {
    try {
      auto store = Platform::Dependency<DataManagerKey>{}().taskDB;
      auto reopening = store->reopenTask(taskID);
      co_await std::move(reopening);
    } catch (const std::exception& error) {
      logger.error("Error trying to move task from completed back to project: {}", Platform::priv(std::string(error.what())));
      WarningHelper::showError(error, "Error trying to move task from completed back to project");
      // The board may have gone during the wait, so its pointer is tested again. The move below is
      // skipped as well: a task that could not be reopened must not be filed among the open ones.
      if (board) showStored();
      co_return;
    }
  }
  bool saved = false;
  if (neighbour) {
    auto moving = TaskUtils::moveTaskNextToTask(taskID, neighbour->id, neighbour->side, logger);
    saved = co_await std::move(moving);
  } else {
    auto moving = TaskUtils::moveTaskToSection(taskID, listID, logger);
    saved = co_await std::move(moving);
  }
  if (!saved && board) showStored();
}

// Runs to its end also when the board that started it is gone.
Platform::Async<void> saveSectionOrder(std::vector<ZelCore::ProjectSection> sections, Platform::Logger logger) {
  if (sections.empty()) co_return;
  const std::string projectID = sections.front().projectID;
  auto store = Platform::Dependency<DataManagerKey>{}().sectionDB;
  // Sections are saved one after another, and the first failure ends the run. Those saved before
  // it keep their new index in the store, which is why the order is read back from there instead
  // of being undone here.
  for (auto& section : sections) {
    bool failed = false;
    try {
      auto saving = store->updateSection(section);
      co_await std::move(saving);
    } catch (const std::exception& error) {
      logger.error("Failed to persist section order: {}", Platform::priv(std::string(error.what())));
      WarningHelper::showError(error, "Error updating section order");
      failed = true;
    }
    if (!failed) continue;
    // The board and "allSections" show the stored order again rather than one nobody saved.
    std::vector<ZelCore::ProjectSection> stored;
    try {
      auto reading = store->fetchSectionsOfProject(projectID);
      stored = co_await std::move(reading);
    } catch (const std::exception&) {
      // If the read fails as well, nothing is written to the shared list and it keeps the order it
      // shows.
      stored.clear();
    }
    Platform::Shared(SharedKeys::allSections).withLock([&](Platform::IdentifiedArray<ZelCore::ProjectSection>& all) {
      for (const auto& s : stored) all.upsert(s);
    });
    co_return;
  }
}

}  // namespace

TaskBoardViewController::TaskBoardViewController(QWidget* parent)
    : QWidget(parent), fontFactor_(ZelCore::fontFactor) {
  // The shelf is a hidden parent for row and title views that no cell shows at the moment. It must
  // exist before the factories below are registered, since two of them hand it to the views they
  // make.
  shelf_ = new QWidget(this);
  shelf_->hide();
  UI::CollectionView::Options options;
  options.scroll = {.axis = UI::Axis::vertical, .showsIndicators = true, .indicator = ZelScrollBar::look()};
  options.contentInsets = {0, 0, bottomContentInset, 0};
  options.metrics = {.itemSize = {minimumHeaderWidth, 36},
                     .headerSize = {minimumHeaderWidth, SectionHeaderView::preferredHeight()},
                     .sectionInset = {0, taskHorizontalContentPadding, sectionBottomInset, taskHorizontalContentPadding},
                     .lineSpacing = taskRowLineSpacing};
  collection_ = new UI::CollectionView(options, this);
  collection_->dataSource = this;
  collection_->layoutDelegate = this;
  collection_->dropDelegate = this;
  collection_->registerReusable("TaskItem", [] { return std::make_unique<TaskItem>(); });
  collection_->registerReusable("HostingItem", [this] { return std::make_unique<HostingItem>(*shelf_); });
  collection_->registerReusable("DropTargetItem", [] { return std::make_unique<DropTargetItem>(); });
  collection_->registerReusable("SectionHeaderView", [this] { return std::make_unique<SectionHeaderView>(*shelf_); });
  collection_->registerReusable("ProjectHeaderView", [] { return std::make_unique<ProjectHeaderView>(); });
  // Only the board's own task type: its drops come from its own drags.
  collection_->registerDropTypes({UI::Pasteboard::taskId});
  collection_->visibleBoundsChanged = [this](const QRectF& bounds) {
    if (onScrollOffsetChanged) onScrollOffsetChanged(bounds.top());
  };
  fontFactorChanged_ = fontFactor_.observe([self = QPointer(this)](double) {
    if (self) self->applyFontFactorIfNeeded();
  });
}

TaskBoardViewController::~TaskBoardViewController() {
  // The drag's end may never reach a board that is gone: leave no drag behind for the other lists.
  if (dragOwned_ || model_.isReordering) clearSharedTaskDrag();
  delete sectionSnapshot_;
  // Kept views are deleted here whether they sit on the shelf or in a cell. Deleting a view
  // pointer that is already null does nothing, so rows that lost their view need no check.
  for (auto& [id, row] : rows_) delete row.view;
  for (auto& [id, title] : titles_) delete title.view;
}

void TaskBoardViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  collection_->setGeometry(rect());
  const double width = rowWidth();
  // Only a change of width calls for a new layout here; a change of height alone, or of width
  // within the tolerance, leaves it standing.
  if (width > 0 && std::abs(width - lastRowWidth_) > widthTolerance) {
    lastRowWidth_ = width;
    collection_->invalidateLayout();
  }
}

// --- input ---------------------------------------------------------------------------------------

void TaskBoardViewController::setProps(Props props, const UI::Transaction&) {
  const auto result = model_.apply({std::move(props.sections), std::move(props.header), props.canReorder});
  // Read from the model and not from the props, which were moved from in the line above. With a
  // deferred input this is still the header shown so far.
  if (model_.header) setAccessibleName(QString::fromStdString(model_.header->project.title));
  switch (result) {
    case TaskBoardModel::ApplyResult::unchanged:
    case TaskBoardModel::ApplyResult::deferred:
      break;
    case TaskBoardModel::ApplyResult::storedWithoutReload:
      // The rows already show the drop; kept rows take the stored values.
      for (const auto& section : model_.sections) {
        for (const auto& task : section.items) {
          // The store is written only if the value differs, so rows whose task did not change get
          // no action.
          if (auto found = rows_.find(task.id); found != rows_.end() && found->second.store.state().task != task) {
            found->second.store.send(TaskFeature::Binding::set<&TaskFeature::State::task>(task));
          }
        }
      }
      pruneKept();
      break;
    case TaskBoardModel::ApplyResult::reloaded:
      // Where every section kept its place only the changed ones are read again, and rows that
      // show the same task take its new values: the other views stay, as a full reload would give
      // them back the same.
      if (model_.changedInPlace && collection_->displayedSections() == numberOfSections()) {
        for (const int s : model_.changedInPlace->updated) {
          for (const auto& task : model_.sections[static_cast<std::size_t>(s)].items) {
            if (auto found = rows_.find(task.id); found != rows_.end() && found->second.store.state().task != task) {
              found->second.store.send(TaskFeature::Binding::set<&TaskFeature::State::task>(task));
            }
          }
        }
        if (model_.changedInPlace->reloaded.empty()) {
          collection_->invalidateLayout();  // a row's height may follow its task
          collection_->layoutIfNeeded();
        } else {
          reloadSections(model_.changedInPlace->reloaded, UI::Transaction::none());
        }
        pruneKept();
      } else {
        reload();
      }
      break;
  }
}

// Kept rows and titles are reused by the cells the reload fills. Only those the model no longer
// names are deleted afterwards.
void TaskBoardViewController::reload() {
  collection_->reloadData();
  pruneKept();
}

void TaskBoardViewController::applyFontFactorIfNeeded() {
  const double factor = fontFactor_.value();
  const double height = rowHeights().oneLine;
  // The row height is compared as well as the scale, and the layout is thrown away only if one of
  // them differs from what was last applied.
  if (lastAppliedFontFactor_ == factor && lastAppliedItemHeight_ == height) return;
  lastAppliedFontFactor_ = factor;
  lastAppliedItemHeight_ = height;
  if (rowWidth() > 0) collection_->invalidateLayout();
}

double TaskBoardViewController::oneLineItemHeight() const {
  return std::max(TaskBoardRowHeights::rowHeight(textHeight(systemFontSize), fontFactor_.value()),
                  rowContentHeight(false, false));
}

// A second line can come from a recurrence or from the project title, so both kinds of row are
// measured and the tallest result, or the computed height if that is larger, serves all two-line
// rows.
double TaskBoardViewController::twoLineItemHeight() const {
  const double text = textHeight(systemFontSize) + textHeight(smallSystemFontSize) + TaskBoardModel::secondLineGap;
  return std::max({TaskBoardRowHeights::rowHeight(text, fontFactor_.value()), rowContentHeight(true, false),
                   rowContentHeight(false, true)});
}

double TaskBoardViewController::toggleRowHeight() const {
  return std::ceil(textHeight(systemFontSize) + TaskBoardModel::rowMargin);
}

TaskBoardRowHeights TaskBoardViewController::rowHeights() const {
  // Asked for every row of every layout pass: font metrics are read once per text scale.
  const double factor = fontFactor_.value();
  // Measuring builds several TaskView objects, so the result is kept with the scale it was made
  // for and replaced only when the scale differs.
  if (!heights_ || heights_->first != factor) {
    heights_.emplace(factor, TaskBoardRowHeights{oneLineItemHeight(), twoLineItemHeight(), toggleRowHeight()});
  }
  return heights_->second;
}

double TaskBoardViewController::rowWidth() const {
  return std::max(static_cast<double>(collection_->width()) - 2 * taskHorizontalContentPadding, 0.0);
}

// Headers span the full width, unlike rows, and never get less than minimumHeaderWidth, even
// before the board has a size.
double TaskBoardViewController::headerWidth() const {
  return std::max({minimumHeaderWidth, static_cast<double>(width()), static_cast<double>(collection_->width())});
}

TaskView* TaskBoardViewController::rowOf(const std::string& taskID) const {
  const auto found = rows_.find(taskID);
  return found == rows_.end() ? nullptr : found->second.view.data();
}

// --- data source and layout ----------------------------------------------------------------------

int TaskBoardViewController::numberOfSections() const { return static_cast<int>(model_.sections.size()); }
// Counts rows on screen, placeholder included, and not tasks.
int TaskBoardViewController::numberOfItems(int section) const { return model_.slotCount(section); }

// Returns the one view for this task id, creating it if needed. The project title and the
// completion delay are fixed when view and store are built, so a row made for the other kind of
// page is deleted and built anew. An existing row that fits only gets the task's new value, which
// keeps its view and store.
TaskView& TaskBoardViewController::keptRow(const TaskDo& task, bool archive) {
  auto found = rows_.find(task.id);
  if (found != rows_.end() && (!found->second.view || found->second.archive != archive)) {
    delete found->second.view;
    rows_.erase(found);
    found = rows_.end();
  }
  if (found == rows_.end()) {
    auto store = Platform::makeStore<TaskFeature>(
        TaskFeature::State(false, task, archive ? std::nullopt : std::optional<Platform::Duration>(completionDelay)));
    auto* view = new TaskView({.showBackground = false, .showProjectTitle = archive, .store = store, .isMock = false}, shelf_);
    found = rows_.emplace(task.id, KeptRow{view, store, archive}).first;
  } else if (found->second.store.state().task != task) {
    found->second.store.send(TaskFeature::Binding::set<&TaskFeature::State::task>(task));
  }
  return *found->second.view;
}

// Returns null when the shared list has no section with this id, and the header then paints its
// plain title. A title kept from before is deleted in that case, so it cannot edit a section that
// is gone.
ProjectSectionTitleView* TaskBoardViewController::keptTitle(const std::string& sectionID) {
  const auto all = Platform::Shared(SharedKeys::allSections).value();
  const auto* section = all.find(sectionID);
  auto found = titles_.find(sectionID);
  if (section == nullptr) {
    if (found != titles_.end()) {
      delete found->second.view;
      titles_.erase(found);
    }
    return nullptr;
  }
  if (found != titles_.end() && !found->second.view) {
    titles_.erase(found);
    found = titles_.end();
  }
  if (found == titles_.end()) {
    auto store = Platform::makeStore<ProjectSectionFeature>(ProjectSectionFeature::State(*section));
    auto* view = new ProjectSectionTitleView({.store = store}, shelf_);
    found = titles_.emplace(sectionID, KeptTitle{view, store}).first;
  }
  return found->second.view;
}

void TaskBoardViewController::pruneKept() {
  std::unordered_set<std::string> tasks, sections;
  const auto collect = [&](const std::vector<TaskSection>& list) {
    for (const auto& section : list) {
      sections.insert(section.id);
      for (const auto& t : section.items) tasks.insert(t.id);
      for (const auto& a : section.archivedItems) {
        if (const auto* t = a.asTask()) tasks.insert(t->id);
      }
    }
  };
  collect(model_.sections);
  // Tasks and sections of a held-back input will be shown once the drag ends, so their views are
  // kept as well.
  if (model_.deferred) collect(model_.deferred->sections);
  // beginTaskDrag() has taken the dragged task out of its section, so without this line its view
  // would be deleted in the middle of the drag, and a cancelled drag would need a new one.
  if (model_.draggingTask) tasks.insert(model_.draggingTask->id);
  std::erase_if(rows_, [&](auto& entry) {
    if (tasks.contains(entry.first)) return false;
    delete entry.second.view;
    return true;
  });
  std::erase_if(titles_, [&](auto& entry) {
    if (sections.contains(entry.first)) return false;
    delete entry.second.view;
    return true;
  });
}

// Fills a cell for one slot. Content made on the spot goes in through host(), while task rows go
// in through hostKept() because the board owns them and lends the same view again later.
UI::ReusableView& TaskBoardViewController::item(UI::CollectionView& view, IndexPath path) {
  const auto slot = model_.slot(path);
  const auto applyAlpha = [&](UI::ReusableView& cell) {
    if (slot.alpha) cell.setAlpha(*slot.alpha);
    return std::ref(cell);
  };
  if (slot.content == TaskBoardModel::SlotContent::placeholder) return applyAlpha(view.dequeue("DropTargetItem", path));
  auto& cell = static_cast<HostingItem&>(view.dequeue("HostingItem", path));
  // A reused cell may still carry the drag callback of the task row it showed before; a toggle row
  // or an empty state must not start a task drag.
  cell.onDragBegan = nullptr;
  const auto& section = model_.sections[static_cast<std::size_t>(path.section)];
  switch (slot.content) {
    case TaskBoardModel::SlotContent::toggleRow: {
      auto tap = onToggleCompleted;
      cell.host(std::make_unique<CompletedToggleRow>(CompletedToggleRow::Props{
          section.kind.isShowing, [tap] {
            if (tap) tap();
          }}));
      // Slots of this kind carry no alpha, so it is set here in case the reused cell was hidden or
      // faded before.
      cell.setAlpha(1);
      return cell;
    }
    case TaskBoardModel::SlotContent::emptyState:
      cell.host(std::make_unique<ProjectEmptyStateView>(
          ProjectEmptyStateView::Props{model_.header ? model_.header->project.icon : std::string("folder")}));
      cell.setAlpha(1);
      return cell;
    case TaskBoardModel::SlotContent::timelineEntry: {
      const auto& entry = section.archivedItems[static_cast<std::size_t>(slot.position)];
      if (const auto* task = entry.asTask()) {
        cell.hostKept(keptRow(*task, true));
      } else {
        cell.host(std::make_unique<CompletedProjectRowView>(CompletedProjectRowView::Props{*entry.asProject()}));
      }
      return applyAlpha(cell);
    }
    case TaskBoardModel::SlotContent::task: {
      cell.hostKept(keptRow(section.items[static_cast<std::size_t>(slot.position)], model_.isArchivePage()));
      cell.onDragBegan = [self = QPointer(this)](QPointF windowPos) {
        if (!self || self->window() == nullptr) return;
        const QPointF content = self->collection_->toContent(*self->window(), windowPos);

        // The row is looked up under the pointer when the drag begins and not captured from
        // `path`, because rows inserted or removed since the cell was filled would make that index
        // point to another task.
        if (const auto hit = self->collection_->indexPathAt(content)) self->beginTaskDrag(*hit, windowPos);
      };
      return applyAlpha(cell);
    }
    case TaskBoardModel::SlotContent::placeholder:
      break;
  }
  return cell;
}

std::optional<std::string> TaskBoardViewController::groupTitleUnderHeader() const {
  // On the completed and deleted pages the project header stands where the first group's title
  // was: it shows that title under it.
  if (!model_.isArchivePage() || model_.sections.empty()) return std::nullopt;
  const auto& first = model_.sections.front();
  if (first.title.empty()) return std::nullopt;
  return first.title;
}

// Must agree with headerSize(): where this returns no view, the size there is zero. The project
// header takes the place of the first section's own header, so that section's title appears only
// on archive pages, under the card.
UI::ReusableView* TaskBoardViewController::header(UI::CollectionView& view, int s) {
  switch (model_.headerContent(s)) {
    case TaskBoardModel::HeaderContent::project: {
      auto& cell = static_cast<ProjectHeaderView&>(view.dequeue("ProjectHeaderView", {s, 0}));
      cell.configure(*model_.header, groupTitleUnderHeader());
      return &cell;
    }
    case TaskBoardModel::HeaderContent::hidden:
      return nullptr;
    case TaskBoardModel::HeaderContent::section:
      break;
  }
  if (model_.headerCollapsed(s)) return nullptr;
  const auto& section = model_.sections[static_cast<std::size_t>(s)];
  auto& cell = static_cast<SectionHeaderView&>(view.dequeue("SectionHeaderView", {s, 0}));
  // Comes before configure(), which shows or hides a newly hosted title according to this flag. In
  // the other order a title lent to the dragged section's header would be shown for a moment.
  cell.setContentHidden(model_.headerAlpha(s) == 0);
  const bool normal = section.kind.is(Case::normal);
  cell.configure(section.id, section.title, sectionHeaderHorizontalContentPadding,
                 normal && !model_.isArchivePage() ? keptTitle(section.id) : nullptr);
  cell.sectionIndex = s;
  if (normal && !model_.isArchivePage()) {
    cell.sectionID = section.id;
    cell.onDrag = [self = QPointer(this)](SectionHeaderView::Pan pan, QPointF windowPos, std::optional<int> index,
                                          std::optional<std::string> id) {
      if (self) self->handleSectionDrag(pan, windowPos, index, std::move(id));
    };
  } else {
    // configure() has just stored the id, so it is cleared again here: without id and callback the
    // header of a completed or archived section cannot start a reordering.
    cell.sectionID.reset();
    cell.onDrag = nullptr;
  }
  return &cell;
}

QSizeF TaskBoardViewController::itemSize(IndexPath path, const UI::FlowMetrics&) {
  return {rowWidth(), model_.itemHeight(path, rowHeights())};
}

QSizeF TaskBoardViewController::headerSize(int s, const UI::FlowMetrics&) {
  const double w = headerWidth();
  if (model_.headerContent(s) == TaskBoardModel::HeaderContent::project) {
    return {w, ProjectHeaderView::measuredHeight(*model_.header, w, groupTitleUnderHeader())};
  }
  if (model_.headerCollapsed(s)) return {0, 0};
  return {w, SectionHeaderView::preferredHeight()};
}

double TaskBoardViewController::lineSpacing(int, const UI::FlowMetrics&) {
  return model_.isReorderingSections ? 0 : taskRowLineSpacing;
}

void TaskBoardViewController::reloadSections(std::vector<int> sections, const UI::Transaction& tx) {
  // Drops indices that the model or the collection does not have, so callers may pass lists
  // gathered before the sections changed.
  std::erase_if(sections, [&](int s) { return !model_.validSection(s) || s >= collection_->displayedSections(); });
  std::sort(sections.begin(), sections.end());
  // Callers may name a section twice, as endTaskDrag() does when it joins two lists: {3, 1, 3}
  // becomes {1, 3}.
  sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
  if (sections.empty()) return;
  collection_->performBatchUpdates([&](UI::BatchUpdate& b) { b.reloadSections(sections); }, tx);
}

// --- drop side -----------------------------------------------------------------------------------

bool TaskBoardViewController::isOurDrag(const QMimeData* mime) const {
  const auto id = draggedID(mime);
  // Needs a drag begun by this board, since draggingTaskID is set only in beginTaskDrag(); without
  // it any id is refused.
  return id && model_.draggingTaskID && *id == *model_.draggingTaskID;
}

UI::DropOperation TaskBoardViewController::validateDrop(const UI::DropInfo& info, UI::DropSpot& proposed) {
  // Another list's row or another program's text is no task of this board: no placeholder, no
  // move cursor.
  if (!model_.allowsReordering || !isOurDrag(info.data)) return UI::DropOperation::forbidden;
  const int s = proposed.path.section;
  if (!model_.validSection(s) || !model_.sections[static_cast<std::size_t>(s)].kind.is(Case::normal)) {
    return UI::DropOperation::forbidden;  // the placeholder stays in the last section passed
  }
  // Over a task row the gap is above or below it by the pointer's half; elsewhere the layout's
  // proposal counts rows, the placeholder row among them, so past it the gap is one less.
  int item = proposed.path.item;
  const auto hit = collection_->indexPathAt(info.content);
  const auto hitFrame = hit ? collection_->itemFrame(*hit) : std::nullopt;
  // Over the placeholder itself the target stays put. Working out a new gap here could move the
  // placeholder from under the pointer and back again.
  if (hit && hit->section == s && hit == model_.dropTarget) {
    proposed = {*hit, UI::DropPosition::before};
    return UI::DropOperation::move;
  }
  if (const auto t = hit && hit->section == s ? model_.modelIndex(*hit) : std::nullopt; t && hitFrame) {
    // The gap is a model index, counted without the placeholder. Over task 2, the upper half gives
    // gap 2 and the lower half gap 3.
    item = *t + (info.content.y() > hitFrame->center().y() ? 1 : 0);
  } else if (model_.dropTarget && model_.dropTargetWasExplicit && model_.dropTarget->section == s &&
             item > model_.dropTarget->item) {
    // With the placeholder at row 1, a proposed row 3 has two tasks above it, so the gap is 2.
    --item;
  }
  // Has a value, because the section was checked to be a normal one above; dropGap() also clamps
  // the row to the number of tasks.
  const auto gap = model_.dropGap(s, item);
  proposed = {*gap, UI::DropPosition::before};
  setDropTarget(gap);
  return UI::DropOperation::move;
}

bool TaskBoardViewController::isDropPlaceholderShown(IndexPath p) const {
  if (!model_.validSection(p.section) || !model_.sections[static_cast<std::size_t>(p.section)].kind.is(Case::normal)) return false;
  const int tasks = model_.taskCount(p.section);
  if (tasks == 0 || p.section >= collection_->displayedSections()) return false;
  // The dragged task is already out of the model, so a collection that displays more rows than
  // there are tasks is showing the extra placeholder. An empty section was ruled out above, since
  // its single row is there with or without a drag.
  const int shown = collection_->displayedItems(p.section);
  return shown > tasks && p.item < shown;
}

// Moves the placeholder from the old target to the new one with one batch update. In a section
// with tasks the placeholder is a row of its own that is inserted, moved or deleted; in an empty
// section it is the row already standing there, which is only reloaded. With 3 tasks, a target at
// 1 inserts a row, giving the 4 that slotCount() then reports.
void TaskBoardViewController::setDropTarget(std::optional<IndexPath> target) {
  const auto old = model_.dropTarget;
  if (old == target) return;
  const bool oldExplicit = model_.dropTargetWasExplicit;
  const bool newExplicit = model_.needsExplicitPlaceholder(target);
  // Asked before the batch below, while the collection still displays the rows that belong to the
  // old target.
  const bool oldShown = oldExplicit && old && isDropPlaceholderShown(*old);
  // The collection asks the model for its rows during the update, so the model has to hold the new
  // target first.
  model_.dropTarget = target;
  model_.dropTargetWasExplicit = newExplicit;
  const auto reloadEmpty = [&](UI::BatchUpdate& b, int s) {
    if (model_.validSection(s) && model_.sections[static_cast<std::size_t>(s)].kind.is(Case::normal) && model_.taskCount(s) == 0) {
      b.reloadItems({{s, 0}});
    }
  };
  const auto removeOld = [&](UI::BatchUpdate& b) {
    if (!oldExplicit) {
      reloadEmpty(b, old->section);
    } else if (oldShown) {
      b.deleteItems({*old});
    } else {
      // The model expected a placeholder row that the collection does not display. Deleting it
      // would remove a task's row, so the section is read again instead.
      b.reloadSections({old->section});
    }
  };
  const auto addNew = [&](UI::BatchUpdate& b) {
    if (newExplicit) {
      b.insertItems({*target});
    } else {
      reloadEmpty(b, target->section);
    }
  };
  collection_->performBatchUpdates(
      [&](UI::BatchUpdate& b) {
        if (!old) {
          addNew(b);
        } else if (!target) {
          removeOld(b);
        } else if (old->section == target->section) {
          // Within one section the row count stays the same, so the placeholder is moved and not
          // deleted and inserted again.
          if (oldExplicit && newExplicit) {
            if (oldShown) {
              b.moveItem(*old, *target);
            } else {
              b.reloadSections({target->section});
            }
          } else {
            reloadEmpty(b, old->section);
          }
        } else {
          removeOld(b);
          addNew(b);
        }
      },
      UI::Transaction{placeholderMotion});
}

void TaskBoardViewController::clearDropTarget() {
  if (!model_.dropTarget) return;
  const auto target = *model_.dropTarget;
  // Covers a target whose row never reached the collection: the state is reset and the section
  // reloaded, since there is no row to animate away.
  if (model_.dropTargetWasExplicit && !isDropPlaceholderShown(target)) {
    model_.dropTarget.reset();
    model_.dropTargetWasExplicit = false;
    if (model_.validSection(target.section)) {
      reloadSections({target.section});
    } else {
      collection_->reloadData();
    }
    return;
  }
  setDropTarget(std::nullopt);
}

void TaskBoardViewController::dropExited(const UI::DropInfo&) {
  // A drag this board did not start never places a placeholder; should one stand, it goes.
  if (!model_.draggingTaskID && model_.dropTarget) clearDropTarget();
}

std::optional<TaskBoardViewController::AcceptDropContext> TaskBoardViewController::makeAcceptDropContext(
    const QMimeData* mime, IndexPath proposed) const {
  const auto id = draggedID(mime);
  // All of these are set together in beginTaskDrag() and cleared together in acceptDrop() and at
  // the end of the drag, so a second drop of the same drag finds nothing to accept.
  if (!id || !model_.draggingTask || !model_.draggingSource || !model_.draggingSourceKind) return std::nullopt;
  if (*id != model_.draggingTask->id) return std::nullopt;
  const auto source = *model_.draggingSource;
  if (!model_.validSection(source.section) || !model_.validSection(proposed.section)) return std::nullopt;
  if (!model_.sections[static_cast<std::size_t>(proposed.section)].kind.is(Case::normal)) return std::nullopt;
  if (model_.draggingSourceKind->is(Case::completed) && source.section == proposed.section) return std::nullopt;
  // The placeholder is where the user sees the task land, so it takes precedence over the position
  // the collection proposes.
  const IndexPath drop = model_.dropTarget.value_or(proposed);
  if (!model_.validSection(drop.section)) return std::nullopt;
  return AcceptDropContext{source, *model_.draggingSourceKind, drop,
                           model_.sections[static_cast<std::size_t>(drop.section)].id, model_.dropTarget, *model_.draggingTask};
}

// Puts the task into the model and returns what the animation and the save need. The list is
// copied after the insertion, so later changes to the model do not affect the search for a
// neighbour.
TaskBoardViewController::PreparedDrop TaskBoardViewController::prepareAcceptedDrop(const AcceptDropContext& context) {
  auto& items = model_.sections[static_cast<std::size_t>(context.dropIndexPath.section)].items;
  PreparedDrop prepared;
  prepared.wasDestEmpty = items.empty();
  // An index past the end appends: a drop at 5 in a section of 3 tasks inserts at 3.
  prepared.insertIndex = items.empty() ? 0 : std::min(context.dropIndexPath.item, static_cast<int>(items.size()));
  prepared.moved = context.storedTask;
  if (context.sourceKind.is(Case::completed)) {
    // A task from the completed section is shown as open right away; saveDrop() reopens it in the
    // store before filing it.
    prepared.moved.done = false;
    prepared.moved.completionDate.reset();
    if (model_.header) prepared.moved.projectID = model_.header->project.id;
    itemToReloadAfterMove_ = IndexPath{context.dropIndexPath.section, prepared.insertIndex};
  }
  items.insert(items.begin() + prepared.insertIndex, prepared.moved);
  prepared.destinationItems = items;
  prepared.destinationInserted = {context.dropIndexPath.section, prepared.insertIndex};
  return prepared;
}

bool TaskBoardViewController::acceptDrop(const UI::DropInfo& info, UI::DropSpot spot) {
  if (!model_.allowsReordering) return false;
  const auto context = makeAcceptDropContext(info.data, spot.path);
  if (!context) return false;
  // Has to be worked out before prepareAcceptedDrop(): with 3 tasks and 4 displayed rows the
  // placeholder counts as shown, but once the task is inserted there are 4 tasks for 4 rows and
  // the test would fail.
  const bool placeholderShown = context->placeholderVisible && model_.dropTargetWasExplicit &&
                                isDropPlaceholderShown(*context->placeholderVisible);
  const auto prepared = prepareAcceptedDrop(*context);
  // The drop's own batch takes the placeholder row; the end of the drag neither restores the task
  // nor animates the placeholder away.
  model_.dropTarget.reset();
  model_.dropTargetWasExplicit = false;
  model_.draggingTaskID.reset();
  model_.draggingTask.reset();
  model_.draggingSource.reset();
  model_.draggingSourceKind.reset();

  const int s = context->dropIndexPath.section;
  collection_->performBatchUpdates(
      [&](UI::BatchUpdate& b) {
        if (prepared.wasDestEmpty) {
          // An empty section has one row before the drop and one after it, so that row changes
          // from placeholder to task and none is inserted.
          b.reloadItems({{s, 0}});
        } else {
          // The placeholder goes and the task's row comes in the same batch: 4 displayed rows,
          // less one, plus one, match the 4 tasks now in the model.
          if (placeholderShown) b.deleteItems({*context->placeholderVisible});
          b.insertItems({prepared.destinationInserted});
        }
      },
      UI::Transaction{dropMotion});
  persistAcceptedDrop(*context, prepared);
  if (prepared.wasDestEmpty) reloadSections({s});
  if (itemToReloadAfterMove_) {
    const auto row = *itemToReloadAfterMove_;
    // Cleared before the batch, so the pending reload is done once even if the update leads back
    // into this code.
    itemToReloadAfterMove_.reset();
    collection_->performBatchUpdates([&](UI::BatchUpdate& b) { b.reloadItems({row}); });
  }
  return true;
}

void TaskBoardViewController::persistAcceptedDrop(const AcceptDropContext& context, const PreparedDrop& prepared) {
  // The neighbours that count are the shown tasks filed in this list: a task whose section is
  // gone shows here but is no anchor for an order.
  const auto& items = prepared.destinationItems;
  const auto counts = [&](const TaskDo& t) { return t.sectionID == context.destinationSectionID && t.id != prepared.moved.id; };
  std::optional<Neighbour> neighbour;
  // Looks upwards first, then downwards. For A, X, B with X just dropped, the neighbour is A with
  // side `down`; if A is not filed in this section, it is B with side `top`. If neither counts,
  // saveDrop() files the task into the section without a neighbour.
  for (int j = prepared.insertIndex - 1; j >= 0 && !neighbour; --j) {
    if (counts(items[static_cast<std::size_t>(j)])) neighbour = Neighbour{items[static_cast<std::size_t>(j)].id, DragDirection::down};
  }
  for (int j = prepared.insertIndex + 1; j < static_cast<int>(items.size()) && !neighbour; ++j) {
    if (counts(items[static_cast<std::size_t>(j)])) neighbour = Neighbour{items[static_cast<std::size_t>(j)].id, DragDirection::top};
  }
  // The save runs after this call returns and may outlive the board, so it gets copies of the ids
  // and guarded pointers in place of references into the model.
  Platform::spawn(Platform::MainActor::executor(),
                  saveDrop(QPointer(this), [self = QPointer(this)] { if (self) self->showStoredState(); },
                           context.sourceKind.is(Case::completed), prepared.moved.id, neighbour,
                           context.destinationSectionID, logger_));
}

void TaskBoardViewController::showStoredState() {
  if (!model_.lastInput) return;
  // Replacing the sections during a drag would invalidate the indices it works with, so the input
  // is only held back here.
  if (model_.isReordering || model_.isReorderingSections) {
    model_.deferred = model_.lastInput;
    return;
  }
  model_.suppressNextApplyReload = false;
  model_.deferred = model_.lastInput;
  // Takes the input over without comparing it or deferring it, as apply() might, and the reload
  // then replaces rows that still show the unsaved drop.
  model_.applyDeferred();
  reload();
}

// --- drag side -----------------------------------------------------------------------------------

void TaskBoardViewController::beginTaskDrag(IndexPath row, std::optional<QPointF> windowPos) {
  // Takes the task out of the board and hands its id to the system drag. It is refused while
  // another drag is running; dragOwned_ covers the time from the start of the drag until
  // endTaskDrag() reports its end.
  if (!model_.allowsReordering || model_.isReorderingSections || dragOwned_ || !model_.validSection(row.section)) return;
  auto& section = model_.sections[static_cast<std::size_t>(row.section)];
  if (!section.kind.is(Case::normal) && !section.kind.is(Case::completed)) return;
  const int count = static_cast<int>(section.items.size());
  if (count == 0) return;
  // Turns the row into a task index by the same rule as TaskBoardModel::modelIndex(): a
  // placeholder above the row is not a task.
  const int c = row.item - (model_.dropTarget && model_.dropTarget->section == row.section && model_.dropTarget->item < row.item ? 1 : 0);
  if (c < 0 || c >= count) return;

  if (!model_.isReordering) {
    model_.isReordering = true;
    if (onReorderingChanged) onReorderingChanged(true);
    model_.emptySectionsAtDragStart = model_.emptySections();
    reloadSections(model_.emptySectionsAtDragStart);
  }
  // Kind and task are copied, because the task is erased from its section below and is still
  // needed for the drag state and a possible restore.
  const SectionKind kind = section.kind;
  const TaskDo task = section.items[static_cast<std::size_t>(c)];

  UI::DragRequest request;
  request.source = collection_;
  request.item.representations = {{std::string(UI::Pasteboard::taskId), QByteArray::fromStdString(task.id)},
                                  {std::string(UI::Pasteboard::task), QByteArray::fromStdString(task.id)},
                                  {std::string(UI::Pasteboard::plainText), QByteArray::fromStdString(task.id)}};
  request.item.actions = Qt::CopyAction | Qt::MoveAction;
  request.slidesBack = true;
  if (auto* cell = collection_->visibleItem(row)) {
    // The picture must be taken before the batch update below removes the row or turns it into a
    // placeholder.
    request.image = UI::snapshotImage(*cell);
    request.imageFrame = QRectF(QPointF(cell->mapTo(collection_, QPoint(0, 0))), QSizeF(cell->size()));
    if (windowPos && window() != nullptr) {
      // The point within the picture that stays under the pointer. For a row whose top left corner
      // is at (16, 100), a press at (50, 110) gives (34, 10).
      request.hotSpot = QPointF(collection_->mapFrom(window(), windowPos->toPoint())) - request.imageFrame.topLeft();
    }
  }

  model_.draggingTaskID = task.id;
  model_.draggingTask = task;
  // Stores the task index and not the row, as this is where restoreCancelledTask() puts the task
  // back.
  model_.draggingSource = IndexPath{row.section, c};
  model_.draggingSourceKind = kind;
  markSharedTaskDragBegan(task.id);
  section.items.erase(section.items.begin() + c);
  collection_->performBatchUpdates([&](UI::BatchUpdate& b) {
    // Follows slotCount(): a completed section loses a row even when it becomes empty, and a
    // normal one with 2 or more tasks loses one too. A normal section with a single task still has
    // one row afterwards.
    if (kind.is(Case::completed) || count >= 2) {
      b.deleteItems({row});
    } else {
      b.reloadItems({row});  // the section's last task: its row becomes the placeholder
    }
  });
  // Set before the drag starts, so that a drag which ends within the call below leaves it false
  // and does not have it set again afterwards.
  dragOwned_ = true;
  UI::beginDrag(std::move(request), [self = QPointer(this)](const UI::DragOutcome& outcome) {
    if (self) self->endTaskDrag(outcome);
  });
}

// The steps depend on their order: the placeholder goes before the task's row comes back, and the
// restore and the list of empty sections are taken before resetTaskDragState() clears what they
// read. A held-back input is applied last, once isReordering is false.
void TaskBoardViewController::endTaskDrag(const UI::DragOutcome& outcome) {
  dragOwned_ = false;
  const bool moved = outcome.action == Qt::MoveAction;
  clearDropTarget();
  const auto emptyAtStart = model_.emptySectionsAtDragStart;
  // After acceptDrop() the dragged task is already cleared from the model, so there is nothing to
  // put back.
  const auto restore = restoreCancelledTask(moved);
  resetTaskDragState();
  if (moved) {
    // The host's next input is expected to be the stored form of what the board already shows, so
    // it is taken over without a reload that would cut into the drop's animation.
    model_.suppressNextApplyReload = true;
    auto sections = model_.emptySections();
    // Sections that were empty at the start may have received the task, and others may have become
    // empty; both kinds are reloaded, and reloadSections() removes the duplicates.
    sections.insert(sections.end(), emptyAtStart.begin(), emptyAtStart.end());
    reloadSections(sections);
  } else if (restore && model_.validSection(restore->source.section)) {
    const int s = restore->source.section;
    const auto kind = restore->sourceKind.value_or(model_.sections[static_cast<std::size_t>(s)].kind);
    // The task went back into a section it had left empty. The placeholder row is still there, so
    // it is reloaded; an inserted row would make two rows for one task.
    if (kind.is(Case::normal) && model_.taskCount(s) == 1) {
      collection_->performBatchUpdates([&](UI::BatchUpdate& b) { b.reloadItems({{s, 0}}); });
    } else if (kind.is(Case::normal) || kind.is(Case::completed)) {
      collection_->performBatchUpdates([&](UI::BatchUpdate& b) { b.insertItems({{s, restore->insertIndex}}); },
                                       UI::Transaction{restoreMotion});
    }
  }
  if (model_.applyDeferred()) {
    // The reload shows the held-back input, which predates the drop: the stored result of the drop
    // must reload again when it comes, or the board would keep showing the older input.
    model_.suppressNextApplyReload = false;
    reload();
  }
}

std::optional<TaskBoardViewController::CancelledRestore> TaskBoardViewController::restoreCancelledTask(bool moved) {
  if (moved || !model_.draggingTask || !model_.draggingSource) return std::nullopt;
  const auto source = *model_.draggingSource;
  if (!model_.validSection(source.section)) return std::nullopt;
  auto& items = model_.sections[static_cast<std::size_t>(source.section)].items;
  // Kept within the present list: with source index 3 and only 2 tasks left, the task goes in at
  // 2, the end.
  const int insertIndex = std::clamp(source.item, 0, static_cast<int>(items.size()));
  items.insert(items.begin() + insertIndex, *model_.draggingTask);
  return CancelledRestore{source, model_.draggingSourceKind, insertIndex};
}

void TaskBoardViewController::resetTaskDragState() {
  model_.isReordering = false;
  if (onReorderingChanged) onReorderingChanged(false);
  itemToReloadAfterMove_.reset();
  model_.emptySectionsAtDragStart.clear();
  model_.draggingTaskID.reset();
  model_.draggingTask.reset();
  model_.draggingSource.reset();
  model_.draggingSourceKind.reset();
  model_.dropTarget.reset();
  model_.dropTargetWasExplicit = false;
  clearSharedTaskDrag();
}

// --- section reordering --------------------------------------------------------------------------

void TaskBoardViewController::handleSectionDrag(SectionHeaderView::Pan pan, QPointF windowPos, std::optional<int> index,
                                                std::optional<std::string> id) {
  if (!model_.allowsReordering || !index || !id || !model_.validSection(*index)) return;
  if (!model_.sections[static_cast<std::size_t>(*index)].kind.is(Case::normal)) return;
  // The first section keeps its place. targetSectionIndex() and reorderedProjectSections() leave
  // index 0 out in the same way, so the three must be changed together.
  if (*index == 0 && *id == model_.sections.front().id) return;
  if (window() == nullptr) return;
  const QPointF content = collection_->toContent(*window(), windowPos);
  switch (pan) {
    case SectionHeaderView::Pan::began:
      beginSectionDrag(*index, *id);
      break;
    case SectionHeaderView::Pan::changed:
      updateSectionDrag(content);
      break;
    case SectionHeaderView::Pan::ended:
      endSectionDrag();
      break;
  }
}

// Lifts the header off the board as a floating picture and collapses the rows. If the header has
// no visible view the drag goes on without a picture, so later steps test sectionSnapshot_ first.
void TaskBoardViewController::beginSectionDrag(int index, const std::string& id) {
  if (model_.isReorderingSections || model_.isReordering) return;
  model_.isReorderingSections = true;
  if (onReorderingChanged) onReorderingChanged(true);
  // A settling image of the previous drag is left to its own completion.
  sectionSnapshot_ = nullptr;
  if (auto* header = dynamic_cast<SectionHeaderView*>(collection_->visibleHeader(index))) {
    QWidget& source = header->imageSource();
    const QRectF frame(QPointF(source.mapTo(&collection_->canvas(), QPoint(0, 0))), QSizeF(source.size()));
    UI::FloatingImage::Look look{.cornerRadius = snapshotRadius,
                                 .background = Theme::resolve(ZelCore::DesignColor::background(), this),
                                 .shadow = {.color = Qt::black, .opacity = restingShadow, .radius = snapshotShadowRadius, .offset = {0, 3}}};
    // Taken before setContentHidden(true), or the picture of the title would be empty. It starts
    // with the resting look at the header's own place and is then animated to the lifted one.
    sectionSnapshot_ = new UI::FloatingImage(collection_->canvas(), UI::snapshotImage(source), frame, look);
    header->setContentHidden(true);
    look.scale = liftedScale;
    look.shadow.opacity = liftedShadow;
    sectionSnapshot_->animate(frame, look, UI::Transaction{placeholderMotion});
  }
  model_.draggingSectionIndex = index;
  model_.draggingSectionID = id;
  // Rows now have height 0 and no spacing between them, which takes effect only with a new layout.
  collection_->invalidateLayout();
}

void TaskBoardViewController::updateSectionDrag(QPointF content) {
  if (!model_.isReorderingSections || !model_.draggingSectionIndex) return;
  const int current = *model_.draggingSectionIndex;
  if (sectionSnapshot_) {
    QRectF frame = sectionSnapshot_->targetFrame();
    // Only the vertical position follows the pointer, which stays at the picture's middle: at y
    // 200 a picture 40 high gets its top at 180.
    frame.moveTop(content.y() - 0.5 * frame.height());
    sectionSnapshot_->setFrame(frame);
    sectionSnapshot_->raise();
  }
  // The header centres read below must belong to the present order; after a previous move an
  // outdated layout would give a wrong target.
  collection_->layoutIfNeeded();
  std::vector<std::optional<double>> mids;
  for (int s = 0; s < static_cast<int>(model_.sections.size()); ++s) {
    const auto frame = collection_->layout().headerFrame(s);
    mids.push_back(frame ? std::optional(frame->center().y()) : std::nullopt);
  }
  const auto target = model_.targetSectionIndex(current, content.y(), mids);
  if (!target || *target == current) return;
  auto moving = std::move(model_.sections[static_cast<std::size_t>(current)]);
  model_.sections.erase(model_.sections.begin() + current);
  // The target is the index after the move, so it needs no correction for the erased entry. Moving
  // index 1 of P, A, B, C to 3 gives P, B, C after the erase and P, B, C, A after the insertion,
  // which is what moveSection() is told.
  model_.sections.insert(model_.sections.begin() + *target, std::move(moving));
  collection_->performBatchUpdates([&](UI::BatchUpdate& b) { b.moveSection(current, *target); }, UI::Transaction{sectionMotion});
  model_.draggingSectionIndex = target;
  if (sectionSnapshot_) sectionSnapshot_->raise();
}

void TaskBoardViewController::endSectionDrag() {
  if (!model_.isReorderingSections) return;
  const auto all = Platform::Shared(SharedKeys::allSections).value();
  // The order is stored now, when the drop is taken; the image settles afterwards, and a board that
  // goes away meanwhile loses nothing.
  persistSectionOrder(model_.reorderedProjectSections(std::vector<ZelCore::ProjectSection>(all.begin(), all.end())));
  // Must be false before the layout is invalidated, as the row heights and spacing depend on it.
  model_.isReorderingSections = false;
  if (onReorderingChanged) onReorderingChanged(false);
  collection_->invalidateLayout();

  const auto index = model_.draggingSectionIndex;
  model_.draggingSectionIndex.reset();
  model_.draggingSectionID.reset();
  // A guarded pointer of its own for the closure, since sectionSnapshot_ may belong to a new drag
  // by the time this picture has settled.
  QPointer<UI::FloatingImage> image = sectionSnapshot_;
  auto finish = [self = QPointer(this), image] {
    if (!self) return;
    // Compared before the delete, because that sets `image` to null and the comparison would then
    // say nothing about whose picture it was.
    const bool mine = self->sectionSnapshot_ == image;
    delete image.data();
    // A new drag may have begun while this image settled: its board stays as it is.
    if (mine) {
      self->sectionSnapshot_ = nullptr;
      self->reload();
    }
  };
  if (index && image) {
    // The rows have their height again, so the dragged header's final place is known only after
    // this layout pass.
    collection_->layoutIfNeeded();
    if (const auto frame = collection_->layout().headerFrame(*index)) {
      const QRectF target = frame->adjusted(taskHorizontalContentPadding, 0, -taskHorizontalContentPadding, 0);
      UI::FloatingImage::Look look = image->look();
      look.scale = 1;
      look.shadow.opacity = 0;
      image->animate(target, look, UI::Transaction{dropMotion}, finish);
      return;
    }
  }
  // Without a picture or a header frame to move to there is nothing to wait for, so the reload
  // happens at once.
  finish();
}

void TaskBoardViewController::persistSectionOrder(std::vector<ZelCore::ProjectSection> renumbered) {
  if (renumbered.empty()) return;
  // The shared list gets the new order before the database does, so its readers need not wait;
  // saveSectionOrder() writes the stored sections back into it if an update fails.
  Platform::Shared(SharedKeys::allSections).withLock([&](Platform::IdentifiedArray<ZelCore::ProjectSection>& sections) {
    for (const auto& s : renumbered) sections.upsert(s);
  });
  // The override takes the place of the database write only; the shared list has been changed by
  // then.
  if (persistSectionOrderOverride) {
    persistSectionOrderOverride(renumbered);
    return;
  }
  Platform::spawn(Platform::MainActor::executor(), saveSectionOrder(std::move(renumbered), logger_));
}

}  // namespace Vorna
