#pragma once

// A stack of cursor shapes shown through one application override cursor: the top entry shows.
// A token removes its own entry when released or destroyed, so a widget that dies while hovered
// leaves no stray cursor behind.

#include <Qt>

#include <cstdint>
#include <utility>

namespace Platform::UI {

class CursorToken {
 public:
  CursorToken() = default;
  explicit CursorToken(std::uint64_t id) : id_(id) {}
  CursorToken(CursorToken&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  CursorToken& operator=(CursorToken&& o) noexcept {
    if (this != &o) {
      release();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  CursorToken(const CursorToken&) = delete;
  CursorToken& operator=(const CursorToken&) = delete;
  ~CursorToken() { release(); }
  void release();
  bool active() const { return id_ != 0; }

 private:
  std::uint64_t id_ = 0;
};

namespace CursorStack {
[[nodiscard]] CursorToken push(Qt::CursorShape shape);
// The shape on top, or nullopt-like ArrowCursor with depth 0 (tests).
Qt::CursorShape top();
int depth();
}  // namespace CursorStack

}  // namespace Platform::UI
