#pragma once

// A caller's child of a control: the control keeps what `make` made while `key` stays the same and
// makes it again only when the key changes, so the child keeps its hover, focus and store across
// the control's updates.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace Vorna {

struct ChildView {
  std::string key;
  std::function<std::unique_ptr<QWidget>()> make;
};

}  // namespace Vorna
