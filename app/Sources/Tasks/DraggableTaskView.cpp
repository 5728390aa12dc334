/*
 * Wraps a task row and its handle in one box and connects drag and drop to the row's store. The
 * detector starts the drag source, which calls back for the item, for the preview image and for
 * the end of the drag. Making the item marks the task as dragged in state shared between rows, and
 * rows that take drops report the pointer to their own store while that shared list is not empty.
 * The end of the drag is handled on the row where it began, which passes a local drop to TaskUtils
 * or resets the drag state.
 */
#include "app/Sources/Tasks/DraggableTaskView.hpp"

#include <QPainter>

#include <algorithm>

#include "app/Sources/Data/TaskUtils/TaskDragDrop.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Tasks/TaskRowLook.hpp"
#include "app/Sources/Tasks/TaskView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/PointerTracking.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/Snapshot.hpp"
#include "platform/UI/SymbolLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using TF = TaskFeature;

namespace {
constexpr auto dropSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
constexpr double handleSpacing = 6;
constexpr double handleWidth = 20;
constexpr double previewBorderOpacity = 0.45;

const Platform::Logger& logger() {
  static const Platform::Logger l("TaskItemProvider");
  return l;
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
}  // namespace

DraggableTaskView::DraggableTaskView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  UI::SymbolLeaf* handle = nullptr;
  // The handle is built even when it is hidden, so setProps can show it later through its key
  // without rebuilding the box.
  box_ = UI::Box::make(
      this, hstack({.spacing = handleSpacing, .alignment = UI::Alignment::center},
                   symbol("line.3.horizontal", {.size = ZelCore::FontSizeManager::scaledSize(ZelCore::TextStyle::body)})
                       .into(handle)
                       .frame(handleWidth)
                       .accessibility({.hidden = true})
                       .key("handle")
                       .hidden(!props_.showsDragHandle),
                   control(row_, TaskView::Props{.showBackground = props_.showBackground,
                                                 .showProjectTitle = props_.showProjectTitle,
                                                 .store = props_.store,
                                                 .isMock = props_.isMock})
                       .maxSize(UI::infinity)));
  tint(*handle, DC::gray());
  source_ = new UI::DragSource(*this);
  source_->makeItem = [this](QPointF) { return dragItem(); };
  source_->preview = [this] { return preview(); };
  source_->ended = [this](const UI::DragOutcome& outcome) { dragEnded(outcome); };
  // The press lands on the row or its check box: a detector over the whole card starts the drag
  // once the pointer has moved far enough, and cancels the click the row would have seen.
  auto* detector = new UI::DragStartDetector(*this);
  // The detector reports a point in window coordinates, while the source is given one in this
  // widget's own.
  detector->began = [this](QPointF windowPos) {
    source_->start(QPointF(mapFrom(window(), windowPos.toPoint())));
  };
  if (props_.detectsDrop) {
    drop_ = new UI::DropTarget(*this, {UI::Pasteboard::task, UI::Pasteboard::plainText});
    // One handler serves both entering and moving. It reads props_ when it is called, so after
    // setProps the action goes to the new store. A move is proposed even when no task is being
    // dragged, but then nothing is sent.
    const auto report = [this](QPointF local, const QMimeData&) {
      const auto& state = props_.store.state();
      if (!state.draggedTasks.value().empty() && props_.detectsDrop) {
        props_.store.send(TF::DropEntered{Point{local.x(), local.y()}}, dropSpring);
      }
      return UI::DropProposal{UI::DropOperation::move};
    };
    drop_->entered = report;
    drop_->updated = report;
    // Accepting the drop is all that happens on the receiving row; the move is made from dragEnded
    // on the row that was dragged.
    drop_->perform = [](QPointF, const QMimeData&) { return true; };
  }
  applyInteraction();
}

DraggableTaskView::~DraggableTaskView() = default;

void DraggableTaskView::setProps(Props props, const UI::Transaction& tx) {
  // Whether the row takes drops is fixed when it is made, as its list decides once.
  props.detectsDrop = props_.detectsDrop;
  props_ = std::move(props);
  box_->item("handle")->setShown(props_.showsDragHandle, tx);
  row_->setProps({.showBackground = props_.showBackground,
                  .showProjectTitle = props_.showProjectTitle,
                  .store = props_.store,
                  .isMock = props_.isMock},
                 tx);
  // The new props may change whether the row takes clicks, so the mouse attribute has to be set
  // again.
  applyInteraction();
}

void DraggableTaskView::applyInteraction() {
  // Without interaction the row takes no clicks or hover, while the whole card still drags.
  row_->setAttribute(Qt::WA_TransparentForMouseEvents, !props_.allowsTaskInteraction);
}

bool DraggableTaskView::showsDragHandle() const { return box_->item("handle")->shown(); }

// Calling this has a side effect: OnDrag puts the task into the shared dragged list. A second call
// while the id is still in that list returns nothing and sends nothing.
std::optional<UI::DragItem> DraggableTaskView::dragItem() {
  const auto& state = props_.store.state();
  if (contains(state.draggedTasks.value(), state.id)) return std::nullopt;
  // The position sent is the centre of the card in its own coordinates, not the pointer's place: a
  // card of 300 by 40 sends (150, 20).
  const QRectF frame = rect();
  props_.store.send(TF::OnDrag{Point{frame.center().x(), frame.center().y()}});
  const auto& task = props_.store.state().task;
  const std::string title =
      task.title.empty() ? LocalizedStringKey("New Task").localizedText().value_or("New Task") : task.title;
  UI::DragItem item;
  item.representations = {{std::string(UI::Pasteboard::task), QByteArray::fromStdString(task.id)},
                          {std::string(UI::Pasteboard::plainText), QByteArray::fromStdString(title)}};
  item.actions = Qt::MoveAction | Qt::CopyAction;
  return item;
}

void DraggableTaskView::dragEnded(const UI::DragOutcome& outcome) {
  if (outcome.local) {
    TaskUtils::handleDrop(props_.store.state().id, std::nullopt, logger());
  } else {
    TaskUtils::resetDragState();
  }
}

// Paints a separate card fed by the same store instead of grabbing the live row, so the image has
// a background and no handle whatever the row's own props say.
QPixmap DraggableTaskView::preview() const {
  TaskView card({.showBackground = true, .showProjectTitle = props_.showProjectTitle, .store = props_.store, .isMock = true});
  Theme::setAppearance(card, Theme::appearanceOf(this));
  // A row 180 wide is pictured at 220 and one 900 wide at 320. As the card may then be narrower
  // than the row, its height is the larger of the row's height and the card's own hint.
  const int width = static_cast<int>(std::clamp<double>(row_->width(), previewMinWidth, previewMaxWidth));
  card.resize(width, std::max(row_->height(), card.sizeHint().height()));
  // The card is never shown, so the polishing Qt does on first show has to be asked for here.
  card.ensurePolished();
  const QPixmap content = UI::snapshotImage(card);
  QPixmap out(content.size());
  // The pixmap's size is in device pixels. With the ratio copied, the painter below works in the
  // card's logical units: at a ratio of 2, a width of 320 covers 640 pixels.
  out.setDevicePixelRatio(content.devicePixelRatio());
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(QPointF(0, 0), QSizeF(card.size()));
  // A pen of width 1 is centred on its path, so the half-unit inset keeps the whole border inside
  // the image.
  const auto shape = UI::Shapes::roundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), UI::Shapes::CornerRadii::all(ZelCore::Radius::card));
  p.fillPath(shape, Theme::resolve(DC::background(), Theme::appearanceOf(this)));
  p.setClipPath(shape);
  p.drawPixmap(0, 0, content);
  // The clip follows the same path as the border and would cut off the outer half of its stroke,
  // so it is lifted first.
  p.setClipping(false);
  p.setPen(QPen(Theme::resolve(DC::border().opacity(previewBorderOpacity), Theme::appearanceOf(this)), 1));
  p.drawPath(shape);
  return out;
}

}  // namespace Vorna
