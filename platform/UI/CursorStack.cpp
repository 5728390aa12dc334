/*
 * Keeps the cursor shapes behind the tokens and shows the last one through a single Qt override
 * cursor. push and release both edit the entries first and then call show, which sets, changes or
 * restores that override.
 */
#include "platform/UI/CursorStack.hpp"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <vector>

namespace Platform::UI {

namespace {
struct Entry {
  std::uint64_t id;
  Qt::CursorShape shape;
};
// GUI-thread state of the one override cursor.
struct Stack {
  std::vector<Entry> entries;
  std::uint64_t next = 1;
  bool overriding = false;
  void show() {
    if (qGuiApp == nullptr) return;
    if (entries.empty()) {
      if (overriding) QGuiApplication::restoreOverrideCursor();
      overriding = false;
      return;
    }
    // Qt stacks override cursors too, so setting again would need a second restore.
    if (overriding) {
      QGuiApplication::changeOverrideCursor(QCursor(entries.back().shape));
    } else {
      QGuiApplication::setOverrideCursor(QCursor(entries.back().shape));
      overriding = true;
    }
  }
};
Stack& stack() {
  thread_local Stack s;
  return s;
}
}  // namespace

void CursorToken::release() {
  if (id_ == 0) return;
  auto& s = stack();
  // Found by id because tokens may go in any order: of entries 1, 2 and 3, releasing 2 leaves 3
  // showing.
  std::erase_if(s.entries, [this](const Entry& e) { return e.id == id_; });
  id_ = 0;
  s.show();
}

CursorToken CursorStack::push(Qt::CursorShape shape) {
  auto& s = stack();
  const std::uint64_t id = s.next++;
  s.entries.push_back({id, shape});
  s.show();
  return CursorToken(id);
}

Qt::CursorShape CursorStack::top() {
  const auto& s = stack();
  return s.entries.empty() ? Qt::ArrowCursor : s.entries.back().shape;
}

int CursorStack::depth() { return static_cast<int>(stack().entries.size()); }

}  // namespace Platform::UI
