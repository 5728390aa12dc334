#pragma once

// Recognisers of pointer gestures over a widget and everything inside it: the start of a drag
// from a press (DragStartDetector) and a pan that follows the pointer (PanRecognizer). Both watch
// the widget and all its descendants, also those added later, so a row's hosted controls do not
// hide the gesture; positions are in the window's coordinates.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace Platform::UI {

// Reports once per press that the pointer has moved far enough from where it was pressed (the
// left button held). The press on the content is then cancelled: a release the content sees far
// outside, so no click happens and nothing stays pressed; the real release is swallowed.
class DragStartDetector final : public QObject {
  Q_OBJECT
 public:
  struct Options {
    double threshold = 3;
    bool inclusive = false;              // a move of exactly `threshold` counts
    bool swallowCrossingEvent = true;    // the move that crosses goes to no content
    bool deferred = true;                // `began` runs from a posted call, after the event
  };
  DragStartDetector(QWidget& widget, Options options);
  DragStartDetector(QWidget& widget) : DragStartDetector(widget, Options{}) {}

  std::function<void(QPointF windowPos)> began;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> root_;
  Options options_;
  std::optional<QPointF> pressedAt_;
  bool reported_ = false;
  bool swallowRelease_ = false;
};

// A pan with one button: began once the pointer has moved `threshold` points from the press,
// changed on every move after, ended at the release; cancelled by Escape, by losing the button
// (a move without it, the window going inactive) or by the widget being hidden. Presses still
// reach the content, and a press in a text field being edited never pans (text selection works).
class PanRecognizer final : public QObject {
  Q_OBJECT
 public:
  struct Options {
    double threshold = 4;
    Qt::MouseButton button = Qt::LeftButton;
  };
  PanRecognizer(QWidget& widget, Options options);
  PanRecognizer(QWidget& widget) : PanRecognizer(widget, Options{}) {}
  ~PanRecognizer() override;

  std::function<void(QPointF windowPos)> began, changed, ended, cancelled;
  bool panning() const { return panning_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cancel();
  void finish();
  QPointer<QWidget> root_;
  Options options_;
  std::optional<QPointF> pressedAt_;
  QPointF last_;
  bool panning_ = false;
  bool swallowRelease_ = false;
};

namespace detail {
// Installs `filter` on `root` and its descendants now and as they are added.
void filterTree(QWidget& root, QObject& filter);
// Handles a ChildAdded seen by a tree filter: the new child's tree is filtered too.
void followNewChild(QEvent* event, QObject& filter);
// A release far outside `widget`, which ends its press without a click.
void cancelPress(QObject* widget, Qt::MouseButton button);
}  // namespace detail

}  // namespace Platform::UI
