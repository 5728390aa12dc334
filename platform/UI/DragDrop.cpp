/*
 * Runs one drag at a time per thread and reports how it ended. beginDrag stores the request in
 * `running` and hands it to the current session; meanwhile the DropTarget filters note pointer
 * positions and local drops through DragTracking. The session's report goes to finish, which
 * corrects the action, may fly the image home, and ends in complete, which clears `running` and
 * calls the callback. DragSource turns presses into such requests. The drag's id ties late
 * callbacks to the drag they belong to.
 */
#include "platform/UI/DragDrop.hpp"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cstdint>

#include "platform/UI/Animator.hpp"
#include "platform/UI/FloatingImage.hpp"

namespace Platform::UI {

namespace {

// The platform's drag loop, entered from a queued call so that beginDrag returns first.
class LiveDragSession final : public DragSession {
 public:
  void start(const DragRequest& request, std::unique_ptr<QMimeData> data,
             std::function<void(Qt::DropAction)> finished) override {
    // A shared pointer keeps the queued lambda copyable and the payload alive until it runs.
    auto payload = std::shared_ptr<QMimeData>(std::move(data));
    QTimer::singleShot(0, qApp, [source = request.source, image = request.image, hotSpot = request.hotSpot,
                                 actions = request.item.actions, payload, finished] {
      if (!source) {
        finished(Qt::IgnoreAction);
        return;
      }
      auto* drag = new QDrag(source.data());  // Qt deletes the drag when it is over
      // QDrag takes ownership of its mime data, while the payload belongs to the shared pointer,
      // so the drag gets a copy of its own.
      auto* mime = new QMimeData;
      for (const QString& format : payload->formats()) mime->setData(format, payload->data(format));
      drag->setMimeData(mime);
      if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(hotSpot.toPoint());
      }
      // exec blocks in a nested event loop until the drag is over, so local destinations have
      // recorded their part before `finished` is called. Move is the preferred action when
      // offered.
      finished(drag->exec(actions, actions.testFlag(Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction));
    });
  }
  std::optional<QPointF> cursorPosition() const override {
    // Wayland does not tell clients where the pointer is outside their surfaces.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) return std::nullopt;
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) return std::nullopt;
    return QPointF(QCursor::pos());
  }
};

struct Running {
  std::uint64_t id = 0;
  DragRequest request;
  std::function<void(const DragOutcome&)> ended;
  bool local = false;
  std::optional<QPointF> lastGlobal;
  bool finishing = false;  // the platform's part is over; the image may still fly back
};

// Set from beginDrag until complete; its presence is what turns a second drag away.
thread_local std::unique_ptr<Running> running;
thread_local std::uint64_t nextId = 1;
thread_local DragSession* installed = nullptr;

DragSession& session() {
  static LiveDragSession live;
  return installed != nullptr ? *installed : live;
}

// A call with an old id does nothing, so both the landing and the destruction of the flying image
// may report the same end. The record is cleared before the callback runs, so that the callback
// can begin another drag.
void complete(std::uint64_t id, const DragOutcome& outcome) {
  if (!running || running->id != id) return;
  auto ended = std::move(running->ended);
  running.reset();
  if (ended) ended(outcome);
}

void finish(std::uint64_t id, Qt::DropAction reported) {
  if (!running || running->id != id || running->finishing) return;
  Running& r = *running;
  r.finishing = true;
  DragOutcome outcome{reported, r.local};
  // With Copy and Move offered, an outside Move becomes Copy; with Move alone it becomes no
  // action, and the image may then slide back.
  if (reported == Qt::MoveAction && !r.local) {
    outcome.action = r.request.item.actions.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
  }
  std::optional<QPointF> from = r.lastGlobal;
  if (!from) from = session().cursorPosition();
  QWidget* source = r.request.source;
  if (outcome.action != Qt::IgnoreAction || !r.request.slidesBack || source == nullptr || r.request.image.isNull() ||
      !from || Animator::shared().reducedMotion()) {
    complete(id, outcome);
    return;
  }
  // Both frames are in window coordinates, as the image is the window's child. A pointer at (100,
  // 80) with hot spot (10, 5) puts the starting corner at (90, 75).
  QWidget* window = source->window();
  const QRectF start(window->mapFromGlobal(*from) - r.request.hotSpot, r.request.imageFrame.size());
  const QRectF home(source->mapTo(window, r.request.imageFrame.topLeft()), r.request.imageFrame.size());
  auto* flying = new FloatingImage(*window, r.request.image, start);  // owned by the window
  // The window may close while the image flies: the drag still ends.
  QObject::connect(flying, &QObject::destroyed, [id, outcome] { complete(id, outcome); });
  QPointer<FloatingImage> guard(flying);
  // The outcome is delivered before the image goes, and the callback may close the window, hence
  // the guard. deleteLater is needed because this runs inside the image's own call.
  flying->animate(home, {}, Transaction{Platform::Animation::easeOut(0.2)}, [guard, id, outcome] {
    complete(id, outcome);
    if (guard) guard->deleteLater();
  });
}

}  // namespace

QString Pasteboard::mimeFormat(std::string_view type) {
  if (type == plainText) return QStringLiteral("text/plain;charset=utf-8");
  return QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
}

std::unique_ptr<QMimeData> DragItem::mimeData() const {
  auto data = std::make_unique<QMimeData>();
  for (const auto& [type, bytes] : representations) {
    data->setData(Pasteboard::mimeFormat(type), bytes);
  }
  return data;
}

Qt::DropAction dropAction(DropOperation op) {
  switch (op) {
    case DropOperation::copy: return Qt::CopyAction;
    case DropOperation::move: return Qt::MoveAction;
    case DropOperation::cancel:
    case DropOperation::forbidden: break;
  }
  return Qt::IgnoreAction;
}

void DragSession::install(DragSession* s) { installed = s; }

void beginDrag(DragRequest request, std::function<void(const DragOutcome&)> ended) {
  if (running) {
    if (ended) ended(DragOutcome{});
    return;
  }
  running = std::make_unique<Running>();
  const std::uint64_t id = nextId++;
  running->id = id;
  running->request = std::move(request);
  running->ended = std::move(ended);
  // The session gets a reference into `running`, which complete destroys, so a session must copy
  // what it needs for later.
  session().start(running->request, running->request.item.mimeData(), [id](Qt::DropAction a) { finish(id, a); });
}

bool dragInProgress() { return running != nullptr; }

void DragTracking::pointerSeen(const QWidget& widget, QPointF local) {
  if (running && !running->finishing) running->lastGlobal = QPointF(widget.mapToGlobal(local));
}

void DragTracking::droppedLocally() {
  if (running && !running->finishing) running->local = true;
}

DragSource::DragSource(QWidget& view, double threshold) : QObject(&view), view_(&view), threshold_(threshold) {
  view.installEventFilter(this);
}

bool DragSource::start(QPointF local) {
  if (!view_ || dragging_ || !makeItem) return false;
  auto item = makeItem(local);
  if (!item) return false;
  dragging_ = true;
  pressedAt_.reset();
  DragRequest request;
  request.source = view_;
  request.item = std::move(*item);
  request.image = preview ? preview() : QPixmap();
  // Without a preview the frame is the whole view. A pixmap of 200 by 100 pixels at ratio 2 counts
  // as 100 by 50.
  request.imageFrame = QRectF(QPointF(0, 0), request.image.isNull() ? QSizeF(view_->size()) : request.image.deviceIndependentSize());
  request.hotSpot = local;
  request.slidesBack = slidesBack;
  QPointer<DragSource> self(this);
  beginDrag(std::move(request), [self](const DragOutcome& outcome) {
    if (!self) return;
    // dragging_ drops first so that the callback can start again, and the copy keeps the function
    // alive if the callback replaces `ended` or destroys this source.
    self->dragging_ = false;
    if (self->ended) {
      auto callback = self->ended;
      callback(outcome);
    }
  });
  return true;
}

bool DragSource::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::LeftButton) pressedAt_ = e->position();
  } else if (event->type() == QEvent::MouseMove && pressedAt_) {
    auto* e = static_cast<QMouseEvent*>(event);
    // With a threshold of 4, a press at (10, 10) starts a drag at (13, 14), 5 away, but not at
    // (12, 12). The press point is passed on, so makeItem is asked about the place first pressed.
    // If it gives no item, pressedAt_ stays and the next move past the threshold asks again.
    if ((e->buttons() & Qt::LeftButton) && QLineF(*pressedAt_, e->position()).length() >= threshold_) {
      start(*pressedAt_);
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    pressedAt_.reset();
  }
  return false;
}

DropTarget::DropTarget(QWidget& view, std::vector<std::string_view> acceptedTypes) : QObject(&view), view_(&view) {
  for (auto type : acceptedTypes) formats_.push_back(Pasteboard::mimeFormat(type));
  view.setAcceptDrops(true);
  view.installEventFilter(this);
}

bool DropTarget::accepts(const QMimeData& data) const {
  for (const auto& f : formats_) {
    if (data.hasFormat(f)) return true;
  }
  return false;
}

// inside_ is set by an accepted enter and ends with a leave or a drop; moves and drops without it
// are left to the widget.
bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return false;
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(event);
      if (e->mimeData() == nullptr || !accepts(*e->mimeData())) {
        e->ignore();  // Qt offers the drag to the parent next
        return true;
      }
      DragTracking::pointerSeen(*view_, e->position());
      const DropProposal proposal = entered ? entered(e->position(), *e->mimeData()) : DropProposal{};
      const Qt::DropAction action = dropAction(proposal.operation);
      if (action == Qt::IgnoreAction) {
        e->ignore();
        return true;
      }
      inside_ = true;
      e->setDropAction(action);
      e->accept();
      return true;
    }
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (!inside_ || e->mimeData() == nullptr) return false;
      DragTracking::pointerSeen(*view_, e->position());
      const DropProposal proposal = updated ? updated(e->position(), *e->mimeData()) : DropProposal{};
      const Qt::DropAction action = dropAction(proposal.operation);
      // A refused move keeps inside_, so a later move over this widget can be accepted again.
      if (action == Qt::IgnoreAction) {
        e->ignore();
      } else {
        e->setDropAction(action);
        e->accept();  // no answer rect: every movement is reported
      }
      return true;
    }
    case QEvent::DragLeave:
      if (inside_) {
        inside_ = false;
        if (exited) exited();
      }
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      if (!inside_ || e->mimeData() == nullptr) return false;
      inside_ = false;
      DragTracking::pointerSeen(*view_, e->position());
      const bool done = perform ? perform(e->position(), *e->mimeData()) : false;
      if (done) {
        // This must come before the session reports, or finish would take a Move for another
        // application's.
        DragTracking::droppedLocally();
        e->accept();
      } else {
        e->ignore();
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace Platform::UI
