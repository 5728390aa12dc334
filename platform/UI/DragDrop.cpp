#include "platform/UI/DragDrop.hpp"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

namespace Platform::UI {

namespace {

class LiveDragSession final : public DragSession {
 public:
  Qt::DropAction run(QWidget& source, std::unique_ptr<QMimeData> data, const QPixmap& preview,
                     Qt::DropActions actions) override {
    auto* drag = new QDrag(&source);  // Qt deletes the drag when it is over
    drag->setMimeData(data.release());
    if (!preview.isNull()) {
      drag->setPixmap(preview);
      drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2));
    }
    return drag->exec(actions, actions.testFlag(Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction);
  }
};

std::function<std::unique_ptr<DragSession>()>& sessionFactory() {
  thread_local std::function<std::unique_ptr<DragSession>()> factory;
  return factory;
}

Qt::DropAction toAction(DropOperation op) {
  switch (op) {
    case DropOperation::copy: return Qt::CopyAction;
    case DropOperation::move: return Qt::MoveAction;
    case DropOperation::cancel:
    case DropOperation::forbidden: break;
  }
  return Qt::IgnoreAction;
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

DragSource::DragSource(QWidget& view, double threshold) : QObject(&view), view_(&view), threshold_(threshold) {
  view.installEventFilter(this);
}

void DragSource::setSessionFactory(std::function<std::unique_ptr<DragSession>()> factory) {
  sessionFactory() = std::move(factory);
}

void DragSource::start(QPointF local) {
  if (!view_ || dragging_ || !makeItem) return;
  auto item = makeItem(local);
  if (!item) return;
  dragging_ = true;
  std::unique_ptr<DragSession> session = sessionFactory() ? sessionFactory()() : std::make_unique<LiveDragSession>();
  const QPixmap image = preview ? preview() : QPixmap();
  QPointer<DragSource> self(this);
  // The drag runs its own event loop; stores, effects and animations go on meanwhile, and this
  // source may be destroyed before it returns.
  const Qt::DropAction result = session->run(*view_, item->mimeData(), image, item->actions);
  if (!self) return;
  dragging_ = false;
  pressedAt_.reset();
  if (ended) {
    auto callback = ended;
    callback(result);
  }
}

bool DragSource::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::LeftButton) pressedAt_ = e->position();
  } else if (event->type() == QEvent::MouseMove && pressedAt_) {
    auto* e = static_cast<QMouseEvent*>(event);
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

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return false;
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(event);
      if (e->mimeData() == nullptr || !accepts(*e->mimeData())) {
        e->ignore();
        return true;
      }
      inside_ = true;
      if (entered) entered(e->position(), *e->mimeData());
      e->acceptProposedAction();
      return true;
    }
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (!inside_ || e->mimeData() == nullptr) return false;
      const DropProposal proposal = updated ? updated(e->position(), *e->mimeData()) : DropProposal{};
      const Qt::DropAction action = toAction(proposal.operation);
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
      const bool done = perform ? perform(e->position(), *e->mimeData()) : false;
      if (done) {
        e->acceptProposedAction();
      } else {
        e->ignore();
      }
      return true;
    }
    default:
      return false;
  }
}

Qt::DropAction SimulatedDragSession::run(QWidget&, std::unique_ptr<QMimeData> data, const QPixmap&,
                                         Qt::DropActions actions) {
  QPointer<QWidget> current;
  bool accepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
  for (std::size_t i = 0; i < path_.size(); ++i) {
    const auto& step = path_[i];
    if (step.widget != current) {
      if (current && accepted) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(current, &leave);
      }
      current = step.widget;
      accepted = false;
      if (!current) continue;
      QDragEnterEvent enter(step.local.toPoint(), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(current, &enter);
      accepted = enter.isAccepted();
    }
    if (!current || !accepted) continue;
    QDragMoveEvent move(step.local.toPoint(), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(current, &move);
    action = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
  }
  if (!current || !accepted) return Qt::IgnoreAction;
  if (!drop_ || action == Qt::IgnoreAction) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(current, &leave);
    return Qt::IgnoreAction;
  }
  QDropEvent dropEvent(path_.back().local, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
  dropEvent.setDropAction(action);
  QApplication::sendEvent(current, &dropEvent);
  return dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
}

}  // namespace Platform::UI
