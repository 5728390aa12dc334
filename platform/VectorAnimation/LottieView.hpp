#pragma once

// Plays a Lottie animation given as its JSON text: scaled to fit the view with its proportions
// kept, centred, starting by itself when shown and looping, at the file's own frame rate, on the
// view layer's frame clock. Assets the file refers to outside itself (image files, addresses) are
// never loaded: only images embedded as data stay. A text rlottie cannot read leaves the view
// empty (`isValid()` false).

#include <QImage>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <string>

namespace rlottie {
class Animation;
}

namespace Platform::UI {

class FrameTicker;

class LottieView final : public QWidget {
  Q_OBJECT
 public:
  // `key` names the animation for rlottie's cache (the file's name).
  LottieView(const std::string& json, const std::string& key, QWidget* parent = nullptr);
  ~LottieView() override;

  bool isValid() const { return animation_ != nullptr; }
  std::size_t totalFrames() const;
  double frameRate() const;
  // The frame shown `elapsed` seconds after the start, looping.
  std::size_t frameAt(double elapsed) const;
  std::size_t currentFrame() const;
  // Still: the last frame stays on show and nothing ticks (for reduced motion); otherwise it loops.
  void setStill(bool still);
  bool isStill() const { return still_; }
  // The area the animation is drawn into: fitted, centred.
  QRectF contentRect() const;
  // One frame rendered at `size` pixels (tests, snapshots).
  QImage render(std::size_t frame, QSize size) const;

  // The JSON with every asset that refers to something outside the file removed.
  static std::string withoutOutsideAssets(const std::string& json);

  QSize sizeHint() const override { return {24, 24}; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<rlottie::Animation> animation_;
  double start_ = 0;
  bool still_ = false;
  std::unique_ptr<FrameTicker> ticker_;
};

}  // namespace Platform::UI
