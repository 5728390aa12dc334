#pragma once

// The place of the calendar sync indicator in the sidebar: 20 by 20, the indicator's own size.

#include <QWidget>

#include <memory>

namespace Vorna {

struct SyncIndicatorPlace {
  static constexpr int side = 20;
  static std::unique_ptr<QWidget> make();
};

}  // namespace Vorna
