#include "platform/UI/Snapshot.hpp"

#include <algorithm>

namespace Platform::UI {

QPixmap snapshotImage(const QWidget& widget) {
  const QSize size(std::max(1, widget.width()), std::max(1, widget.height()));
  if (widget.width() > 0 && widget.height() > 0) {
    // grab() is not const in Qt, though it changes nothing visible.
    QPixmap image = const_cast<QWidget&>(widget).grab();
    if (!image.isNull()) return image;
  }
  QPixmap empty(size);
  empty.fill(Qt::transparent);
  return empty;
}

}  // namespace Platform::UI
