/*
 * Shows a person's photo cropped to a circle, or a symbol on a filled circle when there is no
 * photo. The constructor and setProps() put the props in place and call load(), which asks
 * loadImage() for the picture and keeps it in `photo_`; paintEvent() then hands it to paint().
 * Both loadImage() and paint() are static and take their owner as an argument, so another widget
 * can use them without creating this view. `loaded_` ties the photo to its URL and lets load()
 * recognise answers that are no longer wanted.
 */
#include "app/Sources/Planner/EventEditor/AttendeeAvatarView.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

#include "app/Sources/Utils/ImageCacheKey.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/ImageCache/ImageCache.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;

namespace {
constexpr auto fallbackSymbol = "person.crop.circle.fill";
}

AttendeeAvatarView::AttendeeAvatarView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  load();
}

AttendeeAvatarView::~AttendeeAvatarView() = default;

void AttendeeAvatarView::setProps(Props props, const Platform::UI::Transaction&) {
  if (props == props_) return;
  const bool resized = props.size != props_.size;
  props_ = std::move(props);
  // Must follow the assignment, since load() reads `props_`. It returns at once when the URL is
  // the same, so a new size alone keeps the photo.
  load();
  if (resized) updateGeometry();
  update();
}

QSize AttendeeAvatarView::sizeHint() const {
  // Rounded up so a fractional circle is not cut off: size 22.5 gives a side of 23, and
  // paintEvent() centres the circle with 0.25 to spare on either side.
  const int side = static_cast<int>(std::ceil(props_.size));
  return {side, side};
}

std::optional<QUrl> AttendeeAvatarView::url(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const QUrl url(QString::fromStdString(*text).trimmed());
  // QUrl takes relative text such as "photo.png" as valid, hence the separate test for a scheme.
  if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty()) return std::nullopt;
  return url;
}

void AttendeeAvatarView::loadImage(QObject& owner, const QUrl& url, std::function<void(QImage)> done) {
  auto cache = Platform::Dependency<ImageCacheKey>{}();
  if (!cache) return;
  const std::string address = url.toString().toStdString();
  // On this path `done` runs before loadImage() returns, so callers must have their state ready
  // before they call.
  if (auto cached = cache->cachedImage(address)) {
    done(std::move(*cached));
    return;
  }
  QPointer<QObject> alive(&owner);
  auto deliver = [alive, done = std::move(done)](QImage image) {
    if (alive) done(std::move(image));
  };
  // A picture that cannot be loaded leaves the fallback; nothing is reported.
  Platform::spawn(Platform::MainActor::executor(),
                  [](std::shared_ptr<Platform::ImageCache> images, std::string from,
                     std::function<void(QImage)> then) -> Platform::Async<void> {
                    // Cache, address and callback come in as parameters because those live in the
                    // coroutine's own frame across the co_await; captures would die with the
                    // temporary lambda.
                    auto loading = images->load(std::move(from));
                    const auto image = co_await std::move(loading);
                    if (image.phase == Platform::RemoteImage::Phase::loaded) then(image.image);
                  }(std::move(cache), address, std::move(deliver)));
}

void AttendeeAvatarView::load() {
  if (props_.imageURL == loaded_) return;
  // Set before loadImage(), which may answer at once: the callback compares against `loaded_`, and
  // clearing `photo_` later would wipe a cached picture.
  loaded_ = props_.imageURL;
  photo_ = QImage();
  if (!props_.imageURL) return;
  loadImage(*this, *props_.imageURL, [this, wanted = *props_.imageURL](QImage image) {
    if (loaded_ != wanted) return;  // the URL changed while it loaded
    photo_ = std::move(image);
    update();
  });
}

void AttendeeAvatarView::paint(QPainter& painter, const QRectF& frame, const QImage& photo, double iconSize,
                               const QWidget& owner) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(frame);
  // Intersecting keeps the clip the caller's painter already has; restore() brings it back
  // afterwards.
  painter.setClipPath(circle, Qt::IntersectClip);
  if (!photo.isNull()) {
    // Scaled to fill: the shorter side spans the circle, the longer one is cropped at its edges.
    const QSizeF filled = QSizeF(photo.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    // A 200 by 100 photo in a 24-point frame becomes 48 by 24 and starts 12 points left of the
    // frame; the clip removes both overhangs.
    painter.drawImage(QRectF(frame.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), photo);
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::resolve(DC::secondaryBackground(), &owner));
    painter.drawEllipse(frame);
    const QRectF symbol(frame.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize));
    Platform::UI::Symbols::draw(painter, fallbackSymbol, symbol,
                                {.size = iconSize, .color = Theme::resolve(DC::lightGray(), &owner)});
  }
  painter.restore();
}

void AttendeeAvatarView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF frame(QPointF((width() - props_.size) / 2, (height() - props_.size) / 2),
                     QSizeF(props_.size, props_.size));
  paint(painter, frame, photo_, props_.iconSize, *this);
}

}  // namespace Vorna
