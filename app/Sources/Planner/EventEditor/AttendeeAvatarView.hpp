#pragma once

// The round picture of one attendee or suggested person: the photo of its URL, fetched through
// the program's image cache and cropped to fill the circle, or, while it loads, when it fails and
// without a URL, the neutral person symbol (`iconSize` square, light grey) on a filled circle.
// Nothing else: no state of its own beyond the loaded photo, no input, no callbacks.

#include <QImage>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

class QObject;

namespace Vorna {

class AttendeeAvatarView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<QUrl> imageURL;
    double size = 24;      // the circle's width and height, in points
    double iconSize = 20;  // the fallback symbol's square
    bool operator==(const Props&) const = default;
  };

  explicit AttendeeAvatarView(Props props, QWidget* parent = nullptr);
  ~AttendeeAvatarView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // Whether the photo is drawn (false: the fallback is).
  bool showsPhoto() const { return !photo_.isNull(); }

  // An avatar's URL from the optional text a model keeps: none for a blank or invalid one.
  static std::optional<QUrl> url(const std::optional<std::string>& text);
  // The image of `url` from the program's image cache: at once when it is in memory, else once
  // fetched, on the main actor, and only while `owner` lives. A failure calls nothing.
  static void loadImage(QObject& owner, const QUrl& url, std::function<void(QImage)> done);
  // The avatar painted into `frame` of any widget: the photo when not null, else the fallback.
  static void paint(QPainter& painter, const QRectF& frame, const QImage& photo, double iconSize,
                    const QWidget& owner);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void load();

  Props props_;
  QImage photo_;
  std::optional<QUrl> loaded_;  // the URL `photo_` belongs to (or is being fetched for)
};

}  // namespace Vorna
