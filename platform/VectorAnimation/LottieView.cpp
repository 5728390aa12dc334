/*
 * Draws a Lottie animation through rlottie, choosing the frame from elapsed time, not from a
 * counter, so a late repaint skips frames and does not slow playback. The constructor filters the
 * JSON and loads it; showing the view sets the start time and starts the ticker. Each paint asks
 * currentFrame() for the frame number, renders it to an image and draws that into contentRect().
 */
#include "platform/VectorAnimation/LottieView.hpp"

#include <QPainter>

#include <rlottie.h>

#include <cmath>

#include "platform/Base/Json.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/FrameTicker.hpp"

namespace Platform::UI {

namespace {
const Platform::Logger& log() {
  static const Platform::Logger logger("VectorAnimation");
  return logger;
}
}  // namespace

std::string LottieView::withoutOutsideAssets(const std::string& json) {
  // Key order matters to rlottie's reader (a shape's "ty" before its fields): keep it, and leave
  // the text untouched unless an asset has to go.
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return json;  // rlottie will refuse it
  auto assets = document.find("assets");
  if (assets == document.end() || !assets->is_array()) return json;
  nlohmann::ordered_json kept = nlohmann::ordered_json::array();
  bool dropped = false;
  for (const auto& asset : *assets) {
    const auto path = asset.find("p");
    // An asset goes when its "p" is a string without the "data:" prefix, such as "img_0.png".
    // Assets with no "p" stay.
    const bool outside = path != asset.end() && path->is_string() && !path->get<std::string>().starts_with("data:");
    if (outside) {
      dropped = true;
      continue;
    }
    kept.push_back(asset);
  }
  if (!dropped) return json;
  log().info("assets that refer to files or addresses outside the animation are not loaded");
  *assets = std::move(kept);
  return document.dump();
}

LottieView::LottieView(const std::string& json, const std::string& key, QWidget* parent)
    : QWidget(parent), ticker_(std::make_unique<FrameTicker>(*this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // No resource folder: nothing is read from disk beside the animation's own text.
  animation_ = rlottie::Animation::loadFromData(withoutOutsideAssets(json), key, "", false);
  if (!animation_) log().error("the animation {} could not be read", Platform::pub(key));
  start_ = Animator::shared().now();
}

LottieView::~LottieView() = default;

std::size_t LottieView::totalFrames() const { return animation_ ? animation_->totalFrame() : 0; }
double LottieView::frameRate() const { return animation_ ? animation_->frameRate() : 0; }

std::size_t LottieView::frameAt(double elapsed) const {
  const std::size_t total = totalFrames();
  if (total == 0 || frameRate() <= 0 || elapsed <= 0) return 0;
  // The remainder makes it loop: 2.5 s at 30 frames per second is frame 75, which in a 60-frame
  // animation shows frame 15.
  return static_cast<std::size_t>(std::floor(elapsed * frameRate())) % total;
}

std::size_t LottieView::currentFrame() const {
  // The count is unsigned, so taking one from zero would wrap to a huge number.
  if (still_) return totalFrames() > 0 ? totalFrames() - 1 : 0;
  return frameAt(Animator::shared().now() - start_);
}

void LottieView::setStill(bool still) {
  if (still_ == still) return;
  still_ = still;
  if (still_) {
    ticker_->stop();
  } else if (animation_ && isVisible()) {
    // Playback resumes from the first frame. If the view is hidden, showEvent() does this later.
    start_ = Animator::shared().now();
    ticker_->start();
  }
  update();
}

QRectF LottieView::contentRect() const {
  if (!animation_) return {};
  std::size_t w = 0, h = 0;
  animation_->size(w, h);
  if (w == 0 || h == 0) return {};
  // The smaller ratio fits both sides: a 100 by 50 animation in a 200 by 200 view is doubled to
  // 200 by 100 and starts 50 down.
  const double scale = std::min(width() / static_cast<double>(w), height() / static_cast<double>(h));
  const QSizeF fitted(w * scale, h * scale);
  return {(width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

QImage LottieView::render(std::size_t frame, QSize size) const {
  if (!animation_ || size.isEmpty()) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, so it is cleared before drawing.
  image.fill(Qt::transparent);
  // The surface writes straight into the image's memory, so the image must outlive the render call
  // and the row length must be the image's own.
  rlottie::Surface surface(reinterpret_cast<std::uint32_t*>(image.bits()), static_cast<std::size_t>(size.width()),
                           static_cast<std::size_t>(size.height()), static_cast<std::size_t>(image.bytesPerLine()));
  animation_->renderSync(frame, surface, true);
  return image;
}

void LottieView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  start_ = Animator::shared().now();
  if (animation_ && !still_) ticker_->start();
}

void LottieView::paintEvent(QPaintEvent*) {
  const QRectF target = contentRect();
  if (target.isEmpty()) return;
  const double dpr = devicePixelRatioF();
  // Rendered in device pixels and drawn at logical size: a 24 by 24 area at ratio 2 gets a 48 by
  // 48 image. Without the ratio set below, it would be painted twice as large.
  QImage frame = render(currentFrame(), (target.size() * dpr).toSize());
  frame.setDevicePixelRatio(dpr);
  QPainter painter(this);
  painter.drawImage(target.topLeft(), frame);
}

}  // namespace Platform::UI
