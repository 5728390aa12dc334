#include "app/Sources/Navigation/Sidebar/SyncIndicatorPlace.hpp"

namespace Vorna {

std::unique_ptr<QWidget> SyncIndicatorPlace::make() {
  auto empty = std::make_unique<QWidget>();
  empty->setFixedSize(side, side);
  empty->setAccessibleName(QStringLiteral("Calendar sync indicator (not available yet)"));
  return empty;
}

}  // namespace Vorna
