#pragma once

// A widget's drawing at its size, at least 1×1 (the image of a drag, a lifted section).

#include <QPixmap>
#include <QWidget>

namespace Platform::UI {

QPixmap snapshotImage(const QWidget& widget);

}  // namespace Platform::UI
