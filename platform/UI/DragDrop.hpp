#pragma once

// Drag and drop with the program's pasteboard type names as MIME formats.
//
// A drag starts with beginDrag, which returns at once: the platform's drag loop (QDrag::exec)
// runs from a queued call, so whatever the caller does after beginDrag (taking the dragged item
// out of its list) happens before the first drag event, in the program as in tests. `ended` runs
// exactly once with the outcome, also when the view that started it is gone.
//
// Qt has no per-destination operation masks: the source offers its actions, and the outcome says
// whether one of the program's own destinations (a DropTarget, a collection view) took the drop.
// A Move that no destination of the program took was made by another application, which cannot
// remove anything here: it is reported as Copy when the source offers Copy, else as no action.
//
// Qt tells a source nothing about the pointer while a drag runs; the program's destinations note
// where they saw it, which is where a refused drag's image slides back from.
//
// Tests replace the platform's drag loop with Testing::DragDriver (UITesting.hpp).

#include <QByteArray>
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::UI {

namespace Pasteboard {
inline constexpr std::string_view task = "com.kobrant.task";
inline constexpr std::string_view taskId = "com.vorna.task-id";
inline constexpr std::string_view projectId = "com.vorna.project-id";
inline constexpr std::string_view areaId = "com.vorna.area-id";
inline constexpr std::string_view plainText = "public.plain-text";
// The MIME format of a pasteboard type: the name itself, except the system's own text type.
QString mimeFormat(std::string_view type);
}  // namespace Pasteboard

struct DragItem {
  std::vector<std::pair<std::string, QByteArray>> representations;  // pasteboard type, bytes
  Qt::DropActions actions = Qt::MoveAction;
  std::unique_ptr<QMimeData> mimeData() const;
};

struct DragRequest {
  // The long-lived view the drag belongs to (the collection view, not a cell that may be reused).
  QPointer<QWidget> source;
  DragItem item;
  QPixmap image;
  QRectF imageFrame;  // where the image stands, in the source's coordinates
  QPointF hotSpot;    // the pointer's place in the image
  bool slidesBack = false;
};

struct DragOutcome {
  Qt::DropAction action = Qt::IgnoreAction;
  bool local = false;  // one of the program's own destinations took the drop
  bool operator==(const DragOutcome&) const = default;
};

// Starts a drag and returns at once; `ended` runs exactly once. While another drag runs, the new
// one ends at once with no action.
void beginDrag(DragRequest request, std::function<void(const DragOutcome&)> ended);
// A drag started by beginDrag has not ended yet (slide-back included).
bool dragInProgress();

// What the program's destinations tell the running drag.
namespace DragTracking {
// The pointer was seen at `local` in `widget`.
void pointerSeen(const QWidget& widget, QPointF local);
// A destination of the program accepted the drop.
void droppedLocally();
}  // namespace DragTracking

// Runs the platform's part of one drag: shows it, delivers the drag events, and calls `finished`
// once, later, with the action the platform reports.
class DragSession {
 public:
  virtual ~DragSession() = default;
  virtual void start(const DragRequest& request, std::unique_ptr<QMimeData> data,
                     std::function<void(Qt::DropAction)> finished) = 0;
  // Where the cursor is, in global coordinates, when the platform says (Wayland may not).
  virtual std::optional<QPointF> cursorPosition() const { return std::nullopt; }

  // Tests: the session that runs drags while it is installed (nullptr: the platform's).
  static void install(DragSession* session);
};

// Starts drags from a widget: a press moved past the threshold, or start().
class DragSource final : public QObject {
  Q_OBJECT
 public:
  explicit DragSource(QWidget& view, double threshold = 4);

  std::function<std::optional<DragItem>(QPointF local)> makeItem;  // nullopt: no drag here
  std::function<QPixmap()> preview;
  bool slidesBack = false;
  std::function<void(const DragOutcome&)> ended;  // once per drag

  // Starts a drag now (what a press moved past the threshold does); false when none started.
  bool start(QPointF local);
  bool dragging() const { return dragging_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> view_;
  double threshold_;
  std::optional<QPointF> pressedAt_;
  bool dragging_ = false;
};

enum class DropOperation { cancel, forbidden, copy, move };
struct DropProposal {
  DropOperation operation = DropOperation::move;
};

// A widget that takes drops of some pasteboard types. `entered` and `updated` answer what a drop
// here would do; an entry answered with forbidden (or cancel) passes the drag on to the parent.
class DropTarget final : public QObject {
  Q_OBJECT
 public:
  DropTarget(QWidget& view, std::vector<std::string_view> acceptedTypes);

  std::function<DropProposal(QPointF local, const QMimeData&)> entered;  // default: move
  std::function<DropProposal(QPointF local, const QMimeData&)> updated;  // default: move
  std::function<void()> exited;
  std::function<bool(QPointF local, const QMimeData&)> perform;

  bool accepts(const QMimeData& data) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> view_;
  std::vector<QString> formats_;
  bool inside_ = false;
};

// The Qt action of a destination's answer (none for cancel and forbidden).
Qt::DropAction dropAction(DropOperation op);

}  // namespace Platform::UI
