/*
 * Shows the board in a collection view and runs its two kinds of drag, cards between sections and
 * whole areas. The state object holds the sections and decides what a drag may do; this class
 * passes it events and plays the edits it returns as one animated batch. The view reads its
 * counts, cells and sizes back from that state, so the state has to change before the view is
 * updated. Accepted card drops and finished area drags are saved by spawned tasks, which get a
 * callback that reloads the board if it still exists.
 */
#include "platform/Concurrency/Asio.hpp"

#include "app/Sources/AllProjects/AppKit/MacProjectsSelectorBoardController.hpp"

#include <QPainter>
#include <QPointer>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Sources/AllProjects/AllProjectsEmptyStateView.hpp"
#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/AllProjects/AppKit/MacAllProjectsAreaHeaderView.hpp"
#include "app/Sources/AllProjects/AppKit/ProjectsBoardSaving.hpp"
#include "app/Sources/AllProjects/AppKit/SelectorHostingItem.hpp"
#include "app/Sources/AllProjects/ProjectCardView.hpp"
#include "app/Sources/AllProjects/ProjectDropPlaceholderCardView.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/CollectionView.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Snapshot.hpp"

namespace Vorna {

namespace UI = Platform::UI;
using Kind = AllProjectsBoardSectionKind;
using Edit = ProjectsBoardEdit;

namespace {

// The board's paths put the item first and the view's put the section first. Paths should cross
// only through these two functions, since both fields are plain positions and a swap would go
// unnoticed.
ProjectsBoardIndexPath toBoard(UI::IndexPath p) { return {p.item, p.section}; }
UI::IndexPath toView(ProjectsBoardIndexPath p) { return {p.section, p.item}; }

UI::Transaction boardUpdate() {
  return UI::Transaction{Platform::Animation::easeOut(MacProjectsSelectorBoardController::boardUpdateDuration)};
}

// Returns nothing when there is no data or the format is absent; a format that is present with no
// bytes gives an empty string, which is a different answer.
std::optional<std::string> pasteboardString(const QMimeData* data, std::string_view type) {
  if (data == nullptr) return std::nullopt;
  const QString format = UI::Pasteboard::mimeFormat(type);
  if (!data->hasFormat(format)) return std::nullopt;
  return data->data(format).toStdString();
}

UI::CollectionView::Options collectionOptions() {
  UI::CollectionView::Options options;
  options.scroll.showsIndicators = false;
  options.contentInsets = {0, 0, ProjectsBoardState::bottomInset, 0};
  // These sizes are the general metrics; itemSize, headerSize and sectionInset below answer for
  // each item and section from the state and the layout's current width.
  options.metrics = {.itemSize = {200, ProjectsBoardState::cardHeight},
                     .headerSize = {200, ProjectsBoardState::headerHeight},
                     .sectionInset = {0, ProjectsBoardState::horizontalInset, ProjectsBoardState::bottomInset,
                                      ProjectsBoardState::horizontalInset},
                     .lineSpacing = ProjectsBoardState::spacing,
                     .interitemSpacing = ProjectsBoardState::spacing};
  // The same clock key that now() uses, so a replaced clock drives the view's animations and the
  // times given to the state together.
  options.clock = Platform::DependencyValues::current().get<Platform::ContinuousClockKey>();
  return options;
}

}  // namespace

MacProjectsSelectorBoardController::MacProjectsSelectorBoardController(Props props, QWidget* parent)
    : ControlWidget(parent) {
  setAccessibleName(QStringLiteral("All Projects"));
  collection_ = std::make_unique<UI::CollectionView>(collectionOptions(), this);
  collection_->setGeometry(rect());
  // The board is drawn on its page's background: the scroll area would fill its content.
  collection_->canvas().setAutoFillBackground(false);
  collection_->registerReusable(SelectorHostingItem::reuseID, [] { return std::make_unique<SelectorHostingItem>(); });
  collection_->registerReusable(MacAllProjectsAreaHeaderView::reuseID,
                                [] { return std::make_unique<MacAllProjectsAreaHeaderView>(); });
  collection_->registerDropTypes({UI::Pasteboard::projectId, UI::Pasteboard::areaId});
  // Connected before setProps, whose first apply can reload the view and make it ask for sections,
  // cells and sizes at once.
  collection_->dataSource = this;
  collection_->layoutDelegate = this;
  collection_->dropDelegate = this;
  collection_->clicked = [this](UI::IndexPath path) { handleItemSelection(path); };
  setProps(std::move(props), UI::Transaction::none());
}

MacProjectsSelectorBoardController::~MacProjectsSelectorBoardController() {
  // The collection view goes before the state it reads; it asks nothing more on its way out.
  collection_->dataSource = nullptr;
  collection_->layoutDelegate = nullptr;
  collection_->dropDelegate = nullptr;
}

std::unique_ptr<MacProjectsSelectorBoardController> MacProjectsSelectorBoardController::make(Props props,
                                                                                              QWidget* parent) {
  return std::make_unique<MacProjectsSelectorBoardController>(std::move(props), parent);
}

// Reads the shared values as they are at the call; the result is a snapshot and does not follow
// later changes.
MacProjectsSelectorBoardController::Sections MacProjectsSelectorBoardController::currentSections() {
  return AllProjectsProjectOrderPersistence::boardSections(Platform::Shared(SharedKeys::allAreas).value(),
                                                           Platform::Shared(SharedKeys::allProjects).value());
}

void MacProjectsSelectorBoardController::setProps(Props props, const UI::Transaction&) {
  // The sections and the selection are moved out before the rest is kept, so the state is their
  // only holder. Read them from the state, not from props_.
  Sections sections = std::move(props.sections);
  std::optional<std::string> selected = std::move(props.selectedProjectID);
  props_ = std::move(props);
  // A width of 0 or less means none was given, and the board then follows the size of its view.
  explicitLayoutWidth_ = props_.availableWidth > 0 ? std::optional(props_.availableWidth) : std::nullopt;
  refreshLayoutWidth();
  apply(std::move(sections), std::move(selected));
}

Platform::Instant MacProjectsSelectorBoardController::now() const {
  return Platform::Dependency<Platform::ContinuousClockKey>{}()->now();
}

void MacProjectsSelectorBoardController::apply(Sections sections, std::optional<std::string> selectedID) {
  // The state decides whether the new sections need a redraw. With any other answer the collection
  // view is left as it is.
  if (state_->apply(std::move(sections), std::move(selectedID), now()) == ProjectsBoardState::ApplyResult::reload) {
    reloadAll();
  }
}

void MacProjectsSelectorBoardController::reloadAll() {
  // Reloads before measuring, so that the layout and the size hint are worked out from the new
  // sections.
  collection_->reloadData();
  refreshLayoutWidth();
}

// --- width ---------------------------------------------------------------------------------------

double MacProjectsSelectorBoardController::layoutWidth() const {
  // The viewport learns its size only once the scroll view has handled its own resize; the
  // collection view, which the viewport fills, knows it already.
  const double w = std::max(collection_->scrollView().viewport()->width(), collection_->width());
  // A given width is an upper bound: with 700 given, a view 900 wide lays out at 700 and one 500
  // wide at 500. While the view has no size yet, the given width is used alone.
  if (w > 0) return explicitLayoutWidth_ ? std::min(w, *explicitLayoutWidth_) : w;
  if (explicitLayoutWidth_) return *explicitLayoutWidth_;
  return std::max(collection_->width(), width());
}

void MacProjectsSelectorBoardController::refreshLayoutWidth() {
  const double w = layoutWidth();
  // Before the first real size there is nothing to lay out, and the last known width is kept.
  if (w <= 0) return;
  // The first width always counts; later ones only when they differ by more than the tolerance, so
  // rounding noise does not lay out the whole board again.
  const bool changed = !lastKnownLayoutWidth_ || std::abs(*lastKnownLayoutWidth_ - w) > widthTolerance;
  if (changed) {
    lastKnownLayoutWidth_ = w;
    collection_->setLayoutWidth(w);
  }
  // Runs even when the width is unchanged, because callers also come here after the content
  // changed and its height may be new.
  collection_->layoutIfNeeded();
  updateGeometry();
}

QSize MacProjectsSelectorBoardController::sizeHint() const {
  // The height is the content's, rounded up so the last row is not cut: 640.2 gives 641. An empty
  // board still asks for 1.
  const double width = explicitLayoutWidth_ ? *explicitLayoutWidth_ : lastKnownLayoutWidth_.value_or(0);
  return {static_cast<int>(std::ceil(width)),
          std::max(1, static_cast<int>(std::ceil(collection_->contentSize().height())))};
}

void MacProjectsSelectorBoardController::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  collection_->setGeometry(rect());
  refreshLayoutWidth();
}

void MacProjectsSelectorBoardController::hideEvent(QHideEvent* event) {
  ControlWidget::hideEvent(event);
  // Hiding the board ends an area drag in the same way as a drop does. When no area is being
  // dragged the state has nothing to save and the call returns at once.
  finishAreaDrag();
}

void MacProjectsSelectorBoardController::toggleSection(int section) {
  // False means the state changed nothing, so there is nothing to redraw.
  if (!state_->toggleSection(section)) return;
  // Only this section is reloaded, without animation; its item count comes from the state, which
  // has already been toggled.
  collection_->performBatchUpdates([section](UI::BatchUpdate& b) { b.reloadSections({section}); },
                                   UI::Transaction::none());
  refreshLayoutWidth();
}

// --- data source ---------------------------------------------------------------------------------

int MacProjectsSelectorBoardController::numberOfSections() const { return static_cast<int>(state_->sections().size()); }

int MacProjectsSelectorBoardController::numberOfItems(int section) const { return state_->numberOfVisibleItems(section); }

UI::ReusableView& MacProjectsSelectorBoardController::item(UI::CollectionView& view, UI::IndexPath path) {
  auto& cell = static_cast<SelectorHostingItem&>(view.dequeue(SelectorHostingItem::reuseID, path));
  // A dequeued cell can still carry the last card's callbacks and alpha. They are cleared before
  // any return below, so a cell without a project does not react as the old card.
  cell.onDragBegan = nullptr;
  cell.onActivate = nullptr;
  cell.setAlpha(1);
  const auto& sections = state_->sections();
  if (path.section < 0 || path.section >= static_cast<int>(sections.size())) return cell;
  const auto board = toBoard(path);
  if (sections[static_cast<std::size_t>(path.section)].kind == Kind::emptyState) {
    // A cell that already hosts the right kind of view keeps it and only gets new props; a new
    // view is made only when the kind changes. The placeholder and the card below follow the same
    // rule.
    if (cell.contentAs<AllProjectsEmptyStateView>() == nullptr) cell.host(std::make_unique<AllProjectsEmptyStateView>());
    return cell;
  }
  // Asked before the project lookup, so a slot the state marks as a placeholder is never drawn as
  // a card. It looks active only while it is the current drop target.
  if (state_->isPlaceholderItem(board)) {
    const bool active = state_->dropTargetIndexPath() == board;
    if (auto* placeholder = cell.contentAs<ProjectDropPlaceholderCardView>()) {
      placeholder->setProps({.isActive = active});
    } else {
      auto made = std::make_unique<ProjectDropPlaceholderCardView>(ProjectDropPlaceholderCardView::Props{active});
      UI::Accessibility::set(*made, {.hidden = true});
      cell.host(std::move(made));
    }
    return cell;
  }
  const ZelCore::Project* project = state_->projectAtIndexPath(board);
  if (project == nullptr) return cell;
  ProjectCardView::Props card{.project = *project,
                              .isSelected = state_->selectedProjectID() == project->id,
                              .showsEditButton = true};
  if (auto* shown = cell.contentAs<ProjectCardView>()) {
    shown->setProps(std::move(card), UI::Transaction::none());
  } else {
    cell.host(std::make_unique<ProjectCardView>(std::move(card)));
  }
  // A card that may not be dragged keeps the empty callback set above.
  if (state_->canDragProject(board)) {
    // The cell asks for its place when the drag starts: a kept cell may have moved since.
    cell.onDragBegan = [this, &cell](QPointF windowPos) { beginProjectDrag(cell, windowPos); };
  }
  cell.onActivate = [this, &cell] {
    // Activating the cell takes the same path as a click, with its position looked up at that
    // moment; a cell no longer on the board does nothing.
    if (const auto at = collection_->indexPathOf(cell)) handleItemSelection(*at);
  };
  // The dragged card's own slot stays empty while its image follows the pointer.
  cell.setAlpha(state_->draggingProjectID() == project->id ? 0 : 1);
  return cell;
}

UI::ReusableView* MacProjectsSelectorBoardController::header(UI::CollectionView& view, int section) {
  const auto& sections = state_->sections();
  // Only areas have a header. The built-in lists, the no-area section and the empty state return
  // null, as does a section out of range.
  if (section < 0 || section >= static_cast<int>(sections.size()) ||
      sections[static_cast<std::size_t>(section)].kind != Kind::area) {
    return nullptr;
  }
  auto& header = static_cast<MacAllProjectsAreaHeaderView&>(view.dequeue(MacAllProjectsAreaHeaderView::reuseID, {section, 0}));
  configureHeader(header, section);
  // Each callback asks the collection view which section the header stands for now: a header
  // keeps its view when its area moves.
  header.onToggle = [this, &header](int) {
    if (const auto s = sectionOf(header)) toggleSection(*s);
  };
  header.onEditButtonTapped = [this, &header](int) {
    const auto s = sectionOf(header);
    // The view may still show a section the state no longer has, so the index is checked before it
    // is used.
    if (!s || !state_->isValidSection(*s) || !props_.onRequestEditArea) return;
    const auto& area = state_->sections()[static_cast<std::size_t>(*s)];
    if (area.kind == Kind::area) props_.onRequestEditArea(area.id);
  };
  header.onAreaDragBegan = [this, &header](int, QPointF windowPos) {
    if (const auto s = sectionOf(header)) beginAreaDrag(*s, windowPos);
  };
  header.onProjectDropEntered = [this, &header](int, QPointF local, const QMimeData& mime) {
    const auto s = sectionOf(header);
    return s ? headerDropProposed(*s, local, mime, true) : UI::DropOperation::forbidden;
  };
  header.onProjectDropUpdated = [this, &header](int, QPointF local, const QMimeData& mime) {
    const auto s = sectionOf(header);
    return s ? headerDropProposed(*s, local, mime, false) : UI::DropOperation::forbidden;
  };
  header.onProjectDropExited = [this, &header](int) {
    const auto s = sectionOf(header);
    // Clears the target only if it is still this header. When the pointer goes straight to another
    // header, that one may already be the target and must stay lit.
    if (s && state_->dropTargetHeaderSectionIndex() == *s) {
      state_->setDropTargetHeader(std::nullopt);
      refreshHeaders();
    }
  };
  header.onPerformProjectDrop = [this, &header](int, const QMimeData& mime) {
    const auto s = sectionOf(header);
    // The dropped data must carry the id of the card this board is dragging. A drop on a header
    // names no place among the cards, so it passes index 0 and marks the drop as made through the
    // header.
    return s && isOwnProjectDrag(&mime) && applyAcceptedProjectDrop(*s, 0, true);
  };
  return &header;
}

void MacProjectsSelectorBoardController::configureHeader(MacAllProjectsAreaHeaderView& header, int section) {
  const auto& s = state_->sections()[static_cast<std::size_t>(section)];
  // Cards can be dropped on the header only while its area is collapsed and no area drag is
  // running. Expanding the area or starting such a drag therefore needs a configure before the
  // header stops accepting.
  header.configure(section, {.icon = s.icon,
                             .title = s.title,
                             .isExpanded = s.isExpanded,
                             .acceptsProjectDrop = !s.isExpanded && !state_->isReorderingAreas(),
                             .isDropHighlighted = state_->dropTargetHeaderSectionIndex() == section});
  // The dragged area's own header makes room without showing.
  header.setAlpha(state_->isReorderingAreas() && state_->draggingAreaID() == s.id ? 0 : 1);
}

void MacProjectsSelectorBoardController::refreshHeaders() {
  // The view and the state can briefly disagree on the number of sections. The smaller count keeps
  // configureHeader from reading past the end of the state's sections.
  const int sections = std::min(collection_->displayedSections(), numberOfSections());
  for (int s = 0; s < sections; ++s) {
    if (auto* header = headerView(s)) configureHeader(*header, s);
  }
}

std::optional<int> MacProjectsSelectorBoardController::sectionOf(const MacAllProjectsAreaHeaderView& header) const {
  // Finds the header by identity among those displayed. One that has scrolled away or been taken
  // back gives nothing, and its callbacks then do nothing.
  for (int s = 0; s < collection_->displayedSections(); ++s) {
    if (collection_->visibleHeader(s) == &header) return s;
  }
  return std::nullopt;
}

SelectorHostingItem* MacProjectsSelectorBoardController::itemView(int section, int item) const {
  // Null when the item is not on screen or is another kind of view, so callers must check it.
  return qobject_cast<SelectorHostingItem*>(collection_->visibleItem({section, item}));
}

MacAllProjectsAreaHeaderView* MacProjectsSelectorBoardController::headerView(int section) const {
  return qobject_cast<MacAllProjectsAreaHeaderView*>(collection_->visibleHeader(section));
}

void MacProjectsSelectorBoardController::handleItemSelection(UI::IndexPath path) {
  // A click that comes during a drag selects nothing, since positions may be shifting under the
  // pointer.
  if (state_->isReorderingProjects() || state_->isReorderingAreas()) return;
  if (!state_->isValidSection(path.section)) return;
  const ZelCore::Project* project = state_->projectAtIndexPath(toBoard(path));
  if (project == nullptr) return;
  const ZelCore::Project chosen = *project;  // the handler may hand in new sections
  if (props_.onProjectSelected) props_.onProjectSelected(chosen);
}

// --- layout --------------------------------------------------------------------------------------

QSizeF MacProjectsSelectorBoardController::itemSize(UI::IndexPath path, const UI::FlowMetrics&) {
  const auto size = state_->itemSize(toBoard(path), collection_->layout().width());
  return {size.width, size.height};
}

QSizeF MacProjectsSelectorBoardController::headerSize(int section, const UI::FlowMetrics&) {
  const auto size = state_->headerSize(section, collection_->layout().width());
  return {size.width, size.height};
}

UI::Insets MacProjectsSelectorBoardController::sectionInset(int section, const UI::FlowMetrics&) {
  const auto i = state_->sectionInset(section);
  return {i.top, i.left, i.bottom, i.right};
}

double MacProjectsSelectorBoardController::lineSpacing(int, const UI::FlowMetrics&) { return ProjectsBoardState::spacing; }

double MacProjectsSelectorBoardController::interitemSpacing(int, const UI::FlowMetrics&) {
  return ProjectsBoardState::spacing;
}

// --- batch updates -------------------------------------------------------------------------------

void MacProjectsSelectorBoardController::performBoardUpdates(const ProjectsBoardEdits& edits) {
  // No edits means no batch and no header refresh either; a caller that changed only a header's
  // highlight has to refresh the headers itself.
  if (edits.empty()) return;
  collection_->performBatchUpdates(
      [&edits](UI::BatchUpdate& batch) {
        for (const auto& edit : edits) {
          switch (edit.kind) {
            case Edit::Kind::insertItem: batch.insertItems({toView(edit.at)}); break;
            case Edit::Kind::deleteItem: batch.deleteItems({toView(edit.at)}); break;
            case Edit::Kind::reloadItem: batch.reloadItems({toView(edit.at)}); break;
            case Edit::Kind::moveItem: batch.moveItem(toView(edit.at), toView(edit.to)); break;
            // A section move uses only the section numbers of the two paths; their items are
            // ignored.
            case Edit::Kind::moveSection: batch.moveSection(edit.at.section, edit.to.section); break;
          }
        }
      },
      boardUpdate());
  // After a section moved, each header has to learn its new index, and the highlight and hidden
  // header may belong elsewhere.
  refreshHeaders();
}

// --- autoscroll ----------------------------------------------------------------------------------

void MacProjectsSelectorBoardController::autoScrollDuringDrag(double y) {
  // Each call scrolls by one step at most. Between the two bands at the top and bottom edge it
  // does nothing.
  const QRectF bounds = collection_->visibleBounds();
  const double top = bounds.top() + autoScrollBand;
  const double bottom = bounds.bottom() - autoScrollBand;
  double depth = 0;
  double direction = 0;
  if (y < top) {
    depth = top - y;
    direction = -autoScrollMaxStep;
  } else if (y > bottom) {
    depth = y - bottom;
    direction = autoScrollMaxStep;
  } else {
    return;
  }
  // The step grows with the depth in the band: halfway in gives half of autoScrollMaxStep, and at
  // the edge or beyond the depth is capped and gives the full step. The sign is negative towards
  // the top.
  const double step = std::min(depth, autoScrollBand) / autoScrollBand * direction;
  // The furthest offset: content 1000 high in a view of 600 can scroll to 400, and content shorter
  // than the view not at all.
  const double limit = std::max(0.0, collection_->contentSize().height() - bounds.height());
  const double next = std::min(limit, std::max(0.0, bounds.top() + step));
  if (next != bounds.top()) collection_->setContentOffset(next);
}

// --- card drags ----------------------------------------------------------------------------------

bool MacProjectsSelectorBoardController::isOwnProjectDrag(const QMimeData* mime) const {
  const auto id = pasteboardString(mime, UI::Pasteboard::projectId);
  // All three parts are needed: data with a project id, a card drag running on this board, and the
  // same id in both. A card dragged from elsewhere is therefore refused.
  return id && state_->draggingProjectID() && *id == *state_->draggingProjectID();
}

QPixmap MacProjectsSelectorBoardController::liftedImage(const QWidget& card, QPointF& offset) const {
  // The card as it is lifted: a little larger, on a soft shadow below it.
  const QPixmap content = UI::snapshotImage(card);
  const QSizeF cardSize = QSizeF(card.size()) * liftScale;
  // The widest shadow ring reaches the radius plus the downward offset below the card. That is
  // exactly this margin, so the shadow is not cut off.
  const double margin = liftShadowRadius + liftShadowOffsetY;
  const qreal ratio = content.devicePixelRatio();
  // The pixmap is sized in device pixels and then given the ratio, so the painting below can use
  // logical units and stays sharp on a dense display.
  QPixmap out((QSizeF(cardSize.width() + 2 * margin, cardSize.height() + 2 * margin) * ratio).toSize());
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF frame(QPointF(margin, margin), cardSize);
  const double radius = ProjectCardView::cornerRadius * liftScale;
  constexpr int rings = 6;
  // Builds the soft edge from six rounded rectangles, widest first, each with a sixth of the
  // opacity. Only one covers the outermost strip, while all six overlap next to the card, so the
  // shadow darkens inwards.
  for (int i = rings; i >= 1; --i) {
    const double grow = liftShadowRadius * i / rings;
    const QRectF ring = frame.translated(0, liftShadowOffsetY).adjusted(-grow, -grow, grow, grow);
    QColor shade(0, 0, 0);
    shade.setAlphaF(static_cast<float>(liftShadowOpacity / rings));
    p.fillPath(UI::Shapes::roundedRect(ring, UI::Shapes::CornerRadii::all(radius + grow)), shade);
  }
  // The target is in logical units, but the source rectangle is in the snapshot's own pixels,
  // which is why it uses the undivided size.
  p.drawPixmap(frame, content, QRectF(QPointF(0, 0), QSizeF(content.size())));
  p.end();
  // Where the card's top left lands in the image, so the image covers the card it lifts.
  offset = QPointF(margin + (cardSize.width() - card.width()) / 2, margin + (cardSize.height() - card.height()) / 2);
  return out;
}

QPointF MacProjectsSelectorBoardController::hotSpot(QPointF windowPos, const QRectF& imageFrame) const {
  // The pointer goes from window to screen to collection view coordinates, then relative to the
  // image. Clamping keeps it on the image, and an empty frame gives the point 0, 0.
  const QPointF at = collection_->mapFromGlobal(window()->mapToGlobal(windowPos)) - imageFrame.topLeft();
  return {std::clamp(at.x(), 0.0, imageFrame.width()), std::clamp(at.y(), 0.0, imageFrame.height())};
}

void MacProjectsSelectorBoardController::beginProjectDrag(SelectorHostingItem& cell, QPointF windowPos) {
  if (window() == nullptr) return;
  const auto at = collection_->indexPathOf(cell);
  if (!at) return;
  // The image is taken before the card leaves its slot.
  QPointF offset;
  const QPixmap image = liftedImage(cell, offset);
  // Measured before performBoardUpdates below, which can move or reuse this cell.
  const QPointF cardTopLeft = collection_->mapFromGlobal(cell.mapToGlobal(QPointF(0, 0)));
  const QRectF imageFrame(cardTopLeft - offset, QSizeF(image.size()) / image.devicePixelRatio());
  ProjectsBoardEdits edits;
  const auto started = state_->startProjectDrag(toBoard(*at), edits);
  // The state may refuse the drag. Nothing has been changed in the view by then, so returning is
  // enough.
  if (!started) return;
  performBoardUpdates(edits);
  UI::DragRequest request{.source = collection_.get(),
                          .item = {.representations = {{std::string(UI::Pasteboard::projectId),
                                                        QByteArray::fromStdString(started->project.id)}},
                                   .actions = Qt::MoveAction},
                          .image = image,
                          .imageFrame = imageFrame,
                          .hotSpot = hotSpot(windowPos, imageFrame),
                          .slidesBack = true};
  // The session can outlive the board, so the callback holds a QPointer and does nothing once the
  // board is gone.
  UI::beginDrag(std::move(request), [board = QPointer(this)](const UI::DragOutcome& outcome) {
    if (board) board->projectSessionEnded(outcome.action);
  });
}

UI::DropOperation MacProjectsSelectorBoardController::headerDropProposed(int section, QPointF local,
                                                                         const QMimeData& mime, bool entering) {
  if (!state_->isCollapsedAreaDropTarget(section)) {
    // The header can stop being a target while the pointer is over it, for instance when its area
    // opens. An update then clears its highlight; on entering, no highlight has been set for it
    // yet.
    if (!entering && state_->dropTargetHeaderSectionIndex() == section) {
      state_->setDropTargetHeader(std::nullopt);
      refreshHeaders();
    }
    return UI::DropOperation::forbidden;
  }
  if (!isOwnProjectDrag(&mime)) return UI::DropOperation::forbidden;
  ProjectsBoardEdits edits;
  state_->proposeHeaderDrop(section, edits);
  performBoardUpdates(edits);
  refreshHeaders();
  // The header is looked up again because the batch may have replaced its view. The local point is
  // turned into content coordinates, the ones autoScrollDuringDrag compares with the visible
  // bounds.
  if (auto* header = headerView(section)) autoScrollDuringDrag(collection_->toContent(*header, local).y());
  return UI::DropOperation::move;
}

UI::DropOperation MacProjectsSelectorBoardController::validateDrop(const UI::DropInfo& info, UI::DropSpot& proposed) {
  const double y = info.content.y();
  // An area drag uses only the pointer's height, so the proposed section does not matter and the
  // spot is set to "on". The areas are rearranged here, while dragging, and not at the drop.
  if (state_->isReorderingAreas()) {
    const auto id = pasteboardString(info.data, UI::Pasteboard::areaId);
    if (id && state_->draggingAreaID() == *id) {
      moveDraggedArea(y);
      proposed.position = UI::DropPosition::on;
      return UI::DropOperation::move;
    }
  }
  if (!isOwnProjectDrag(info.data)) return UI::DropOperation::forbidden;
  const int s = proposed.path.section;
  if (!state_->isValidSection(s)) return UI::DropOperation::forbidden;
  const auto& section = state_->sections()[static_cast<std::size_t>(s)];
  ProjectsBoardEdits edits;
  // A collapsed area has no cards to place one between, so the whole section acts as its header
  // does: it lights up and takes the card as a whole.
  if (section.kind == Kind::area && !section.isExpanded) {
    state_->proposeHeaderDrop(s, edits);
    performBoardUpdates(edits);
    refreshHeaders();
    proposed.position = UI::DropPosition::on;
    autoScrollDuringDrag(y);
    return UI::DropOperation::move;
  }
  if (section.kind != Kind::noArea && section.kind != Kind::area) return UI::DropOperation::forbidden;
  // Noted before the state takes the new proposal, which can clear the header target. Without this
  // an old highlight would stay when the proposal brings no edits, since performBoardUpdates then
  // refreshes nothing.
  const bool hadHeaderTarget = state_->dropTargetHeaderSectionIndex().has_value();
  if (!state_->proposeProjectDrop(s, proposed.path.item, edits)) return UI::DropOperation::forbidden;
  performBoardUpdates(edits);
  if (hadHeaderTarget) refreshHeaders();
  // The state may settle on another slot than the one proposed. Handing its choice back keeps the
  // view's drop spot and the placeholder together.
  if (const auto& target = state_->dropTargetIndexPath()) proposed = {toView(*target), UI::DropPosition::before};
  autoScrollDuringDrag(y);
  return UI::DropOperation::move;
}

bool MacProjectsSelectorBoardController::acceptDrop(const UI::DropInfo& info, UI::DropSpot spot) {
  if (state_->isReorderingAreas()) {
    const auto id = pasteboardString(info.data, UI::Pasteboard::areaId);
    if (id && state_->draggingAreaID() == *id) return true;  // saved when the session ends
  }
  if (!isOwnProjectDrag(info.data) || !state_->isValidSection(spot.path.section)) return false;
  const auto& section = state_->sections()[static_cast<std::size_t>(spot.path.section)];
  if (section.kind == Kind::area && !section.isExpanded) return applyAcceptedProjectDrop(spot.path.section, 0, true);
  const int n = static_cast<int>(section.projects.size());
  // An insertion point may lie after the last card, so the upper bound is n and not n - 1: a
  // section of 3 cards takes 0 to 3.
  return applyAcceptedProjectDrop(spot.path.section, std::clamp(spot.path.item, 0, n), false);
}

bool MacProjectsSelectorBoardController::applyAcceptedProjectDrop(int destination, int insertIndex, bool viaHeader) {
  ProjectsBoardEdits edits;
  auto saved = state_->applyAcceptedProjectDrop(destination, insertIndex, viaHeader, now(), edits);
  // Without sections to save the state has refused the drop, and the view is left untouched.
  if (!saved) return false;
  performBoardUpdates(edits);
  refreshHeaders();
  // The drop is reported as accepted without waiting for the save to finish.
  Platform::spawn(Platform::MainActor::executor(),
                  ProjectsBoardSaving::persistProjectOrder(state_, std::move(*saved), state_->snapshotBeforeDrag(),
                                                           [board = QPointer(this)] {
                                                             if (board) board->reloadAll();
                                                           }));
  return true;
}

void MacProjectsSelectorBoardController::projectSessionEnded(Qt::DropAction action) {
  ProjectsBoardEdits edits;
  // Only the slide back fills the edits and is animated. "Kept" needs no redraw, and "reloaded"
  // shows the state's sections afresh.
  switch (state_->endProjectSession(action == Qt::MoveAction, edits)) {
    case ProjectsBoardState::SessionEnd::kept: break;
    case ProjectsBoardState::SessionEnd::reloaded: reloadAll(); break;
    case ProjectsBoardState::SessionEnd::slidBack:
      performBoardUpdates(edits);
      refreshHeaders();
      break;
  }
}

// --- area drags ----------------------------------------------------------------------------------

std::vector<UI::IndexPath> MacProjectsSelectorBoardController::visibleProjectItems() const {
  std::vector<UI::IndexPath> out;
  for (const auto& path : collection_->visibleItemPaths()) {
    if (!state_->isValidSection(path.section)) continue;
    const Kind kind = state_->sections()[static_cast<std::size_t>(path.section)].kind;
    // Leaves out the built-in lists and the empty state, so their cells do not fade during an area
    // drag.
    if (kind == Kind::noArea || kind == Kind::area) out.push_back(path);
  }
  return out;
}

void MacProjectsSelectorBoardController::animateProjectItemsAlpha(double duration, double alpha) {
  const UI::Transaction tx{Platform::Animation::easeOut(duration)};
  for (const auto& path : visibleProjectItems()) {
    if (auto* view = collection_->visibleItem(path)) view->setAlpha(alpha, tx);
  }
}

void MacProjectsSelectorBoardController::reloadAreaSections() {
  // The no-area section is reloaded together with the areas; the built-in section keeps its cells.
  // Reloading nothing is avoided by the check below.
  std::vector<int> sections;
  for (int s = 0; s < numberOfSections(); ++s) {
    const Kind kind = state_->sections()[static_cast<std::size_t>(s)].kind;
    if (kind == Kind::noArea || kind == Kind::area) sections.push_back(s);
  }
  if (sections.empty()) return;
  collection_->performBatchUpdates([&sections](UI::BatchUpdate& b) { b.reloadSections(sections); },
                                   UI::Transaction::none());
}

void MacProjectsSelectorBoardController::beginAreaDrag(int section, QPointF windowPos) {
  // The board runs one drag at a time; a second one would overwrite what the state remembers of
  // the first.
  if (state_->isReorderingProjects() || state_->isReorderingAreas() || window() == nullptr) return;
  auto* header = headerView(section);
  QPixmap image;
  QRectF imageFrame;
  if (header != nullptr) {
    // Taken while the header is still visible, since refreshHeaders below sets the dragged one's
    // alpha to 0. If the header is not on screen, the drag goes on with an empty image.
    image = UI::snapshotImage(*header);
    imageFrame = QRectF(collection_->mapFromGlobal(header->mapToGlobal(QPointF(0, 0))), QSizeF(header->size()));
  }
  if (!state_->beginAreaDrag(section)) return;
  animateProjectItemsAlpha(fadeOutDuration, 0);
  reloadAreaSections();
  refreshLayoutWidth();
  refreshHeaders();
  const std::string id = *state_->draggingAreaID();
  UI::DragRequest request{
      .source = collection_.get(),
      .item = {.representations = {{std::string(UI::Pasteboard::areaId), QByteArray::fromStdString(id)}},
               .actions = Qt::MoveAction},
      .image = image,
      .imageFrame = imageFrame,
      .hotSpot = hotSpot(windowPos, imageFrame),
      .slidesBack = false};
  // The outcome is ignored: the order was already changed while dragging, so a drop and a
  // cancelled session end alike.
  UI::beginDrag(std::move(request), [board = QPointer(this)](const UI::DragOutcome&) {
    if (board) board->finishAreaDrag();
  });
}

void MacProjectsSelectorBoardController::moveDraggedArea(double y) {
  if (!state_->isReorderingAreas() || !state_->draggingAreaSectionIndex()) return;
  // Scrolls and lays out before measuring, so the header positions read below match what is on
  // screen.
  autoScrollDuringDrag(y);
  collection_->layoutIfNeeded();
  // One entry for each section, empty where there is no header, so that an entry's position is
  // always its section number.
  std::vector<std::optional<double>> middles;
  for (int s = 0; s < numberOfSections(); ++s) {
    const auto frame = collection_->headerFrame(s);
    middles.push_back(frame ? std::optional(frame->center().y()) : std::nullopt);
  }
  ProjectsBoardEdits edits;
  // False means the dragged area keeps its place, so no batch is started for this move.
  if (!state_->moveDraggedArea(y, middles, edits)) return;
  performBoardUpdates(edits);
  refreshLayoutWidth();
}

void MacProjectsSelectorBoardController::finishAreaDrag() {
  // Both the end of the session and hiding the board lead here; a call that gets no sections to
  // save must do nothing further.
  auto saved = state_->finishAreaDrag(now());
  if (!saved) return;
  reloadAreaSections();
  refreshLayoutWidth();
  refreshHeaders();
  for (const auto& path : visibleProjectItems()) {
    // The reload made the cells anew with alpha 1. They are set to 0 without animation first, so
    // the fade in below has somewhere to start.
    if (auto* view = collection_->visibleItem(path)) view->setAlpha(0);
  }
  animateProjectItemsAlpha(fadeInDuration, 1);
  // The new order is already on screen when the save starts; the callback can reload the board
  // from the state if the save calls for it.
  Platform::spawn(Platform::MainActor::executor(),
                  ProjectsBoardSaving::persistAreaOrder(state_, std::move(*saved), [board = QPointer(this)] {
                    if (board) board->reloadAll();
                  }));
}

}  // namespace Vorna
