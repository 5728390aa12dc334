#pragma once

// Drag and drop with the program's pasteboard type names as MIME formats. A drag ends when the
// drag call returns (QDrag::exec runs its own loop until the drop), so `ended` is where a source
// learns the drag is over, wherever it went. Targets accept without an answer rect, so every
// movement is reported to `updated`.
//
// Offscreen, QDrag::exec returns at once; tests install a session factory and drive a
// SimulatedDragSession, which sends enter, move, leave and drop events along a path.

#include <QByteArray>
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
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

// Runs one drag to its end and returns what the target did.
class DragSession {
 public:
  virtual ~DragSession() = default;
  virtual Qt::DropAction run(QWidget& source, std::unique_ptr<QMimeData> data, const QPixmap& preview,
                             Qt::DropActions actions) = 0;
};

class DragSource final : public QObject {
  Q_OBJECT
 public:
  explicit DragSource(QWidget& view, double threshold = 4);

  std::function<std::optional<DragItem>(QPointF local)> makeItem;  // nullopt: no drag here
  std::function<QPixmap()> preview;
  std::function<void(Qt::DropAction)> ended;  // once per drag

  // Starts a drag now (what a press moved past the threshold does).
  void start(QPointF local);

  // Tests: how drags run (empty restores QDrag::exec).
  static void setSessionFactory(std::function<std::unique_ptr<DragSession>()> factory);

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

class DropTarget final : public QObject {
  Q_OBJECT
 public:
  DropTarget(QWidget& view, std::vector<std::string_view> acceptedTypes);

  std::function<void(QPointF local, const QMimeData&)> entered;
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

// A drag along a path of (widget, local position) steps: enter/leave when the widget changes,
// a move at every step, and a drop at the last (or a leave when `drop` is false).
class SimulatedDragSession final : public DragSession {
 public:
  struct Step {
    QPointer<QWidget> widget;
    QPointF local;
  };
  SimulatedDragSession(std::vector<Step> path, bool drop = true) : path_(std::move(path)), drop_(drop) {}
  Qt::DropAction run(QWidget& source, std::unique_ptr<QMimeData> data, const QPixmap& preview,
                     Qt::DropActions actions) override;

 private:
  std::vector<Step> path_;
  bool drop_;
};

}  // namespace Platform::UI
