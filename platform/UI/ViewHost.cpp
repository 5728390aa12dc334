/*
 * Turns change marks into widget updates and ties a view's tasks to its visibility. A mark stores
 * the change's animation on the binding, queues the binding once and posts one flush event. The
 * flush then sorts the queue, gives each binding its transaction and lets it compare and render.
 * Renders may mark further bindings, which later passes of the same flush pick up. The host owns
 * the bindings while the scheduler holds them weakly, so destroying a host drops its queued work.
 */
#include "platform/UI/ViewHost.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <string>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform::UI {

namespace {

const QEvent::Type flushEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Counts the widget itself and its ancestors: null gives 0, a top-level widget 1, its child 2.
// Bindings without a host therefore sort first.
int depthOf(const QWidget* widget) {
  int depth = 0;
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    ++depth;
  }
  return depth;
}

}  // namespace

void detail::markDirty(const std::weak_ptr<BindingBase>& binding, const std::optional<Platform::Animation>& animation) {
  RenderScheduler::shared().mark(binding, animation);
}

RenderScheduler& RenderScheduler::shared() {
  // The application owns the scheduler through the parent link. When the application is destroyed
  // the QPointer turns null, and the next call creates a scheduler for the current one.
  static QPointer<RenderScheduler> instance;
  if (!instance) {
    instance = new RenderScheduler(QCoreApplication::instance());
  }
  return *instance;
}

RenderScheduler::RenderScheduler(QObject* parent) : QObject(parent) {}

void RenderScheduler::mark(const std::weak_ptr<detail::BindingBase>& weak,
                           const std::optional<Platform::Animation>& animation) {
  const auto binding = weak.lock();
  if (!binding) {
    return;
  }
  binding->pending = animation;  // the last change of the turn wins
  if (binding->dirty) {
    return;
  }
  binding->dirty = true;
  dirty_.push_back(weak);
  // During a flush no event is needed, because the pass loop looks at dirty_ again.
  if (!posted_ && !flushing_) {
    posted_ = true;
    QCoreApplication::postEvent(this, new QEvent(flushEventType), Qt::HighEventPriority);
  }
}

bool RenderScheduler::event(QEvent* event) {
  if (event->type() == flushEventType) {
    posted_ = false;
    flush();
    return true;
  }
  return QObject::event(event);
}

void RenderScheduler::flush() {
  if (flushing_) {
    return;
  }
  flushing_ = true;
  // Clears the flag on every way out, including a render that throws; otherwise later flushes
  // would return at once.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{flushing_};
  constexpr int maxPasses = 8;
  for (int pass = 0; pass < maxPasses && !dirty_.empty(); ++pass) {
    struct Entry {
      std::weak_ptr<detail::BindingBase> binding;
      int depth;
      const void* host;
      int order;
    };
    std::vector<Entry> entries;
    // Taking the list leaves dirty_ empty, so marks made by this pass's renders collect for the
    // next pass.
    for (auto& weak : std::exchange(dirty_, {})) {
      if (auto b = weak.lock()) {
        entries.push_back({weak, depthOf(b->host != nullptr ? &b->host->view() : nullptr), b->host,
                           b->implicit ? -1 : b->order});  // implicit animations first in their host
      }
    }
    // Parents first, so a render that removes a child drops the child's bindings before they run.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      // Comparing hosts by address keeps one host's bindings together among equal depths, so its
      // implicit ones (-1) run before its renders (0, 1, ...).
      if (a.depth != b.depth) return a.depth < b.depth;
      if (a.host != b.host) return std::less<const void*>()(a.host, b.host);
      return a.order < b.order;
    });
    std::vector<QPointer<ViewHost>> touched;
    for (const auto& entry : entries) {
      const auto binding = entry.binding.lock();
      if (!binding) {
        continue;
      }
      // Cleared before the render, so that a mark made while it runs queues the binding again
      // instead of being dropped as a duplicate.
      binding->dirty = false;
      Transaction tx{std::exchange(binding->pending, std::nullopt)};
      if (binding->host != nullptr && binding->host->implicitOverride) {
        tx = tx.overriding(*binding->host->implicitOverride);
      }
      const TransactionScope scope{tx};
      const bool changed = binding->flush(tx);
      if (changed && binding->implicit && binding->host != nullptr) {
        // Stays set for the host's remaining bindings in this pass, replacing the animation their
        // changes were sent with.
        binding->host->implicitOverride = binding->implicitAnimation;
        touched.emplace_back(binding->host);
      }
      if (changed) {
        // Layouts invalidated by the render are laid out now, inside the change's transaction.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      }
    }
    // A later render may have deleted a host, hence the QPointer check.
    for (auto& host : touched) {
      if (host) {
        host->implicitOverride.reset();
      }
    }
  }
  if (!dirty_.empty()) {
    static const Platform::Logger logger("RenderScheduler");
    logger.error("Renders still dirty after {} passes: {} bindings; a render keeps sending", maxPasses,
                 dirty_.size());
    // The leftover bindings wait for another event, so a render that keeps marking cannot hold the
    // event loop here forever.
    if (!posted_) {
      posted_ = true;
      QCoreApplication::postEvent(this, new QEvent(flushEventType), Qt::HighEventPriority);
    }
  }
}

ViewHost::ViewHost(QWidget& view) : QObject(&view), view_(&view) {
  view.installEventFilter(this);
}

ViewHost::~ViewHost() {
  // Bindings go first, so changes made by the disappear actions find no binding to render.
  bindings_.clear();
  if (appeared_) {
    disappear();
  }
  for (auto& slot : tasks_) {
    slot->handle.cancel();
  }
}

void ViewHost::task(std::function<Platform::Async<void>()> body) {
  auto slot = std::make_shared<TaskSlot>();
  slot->body = std::move(body);
  tasks_.push_back(slot);
  if (appeared_) {
    start(*slot);
  }
}

void ViewHost::start(TaskSlot& slot) {
  if (slot.body) {
    slot.handle = Platform::spawn(Platform::MainActor::executor(), slot.body);
  }
}

// Before the view has appeared this starts nothing; the slot keeps its new body until appear()
// runs it.
void ViewHost::restart(TaskSlot& slot) {
  slot.handle.cancel();
  slot.handle = {};
  if (appeared_) {
    start(slot);
  }
}

// Repeated calls do nothing until disappear(), so an explicit call followed by a Show event starts
// the tasks once.
void ViewHost::appear() {
  if (appeared_) {
    return;
  }
  appeared_ = true;
  for (auto& action : appear_) {
    action();
  }
  for (auto& slot : tasks_) {
    start(*slot);
  }
}

void ViewHost::disappear() {
  if (!appeared_) {
    return;
  }
  appeared_ = false;
  for (auto& slot : tasks_) {
    slot->handle.cancel();
    slot->handle = {};
  }
  for (auto& action : disappear_) {
    action();
  }
}

bool ViewHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_) {
    // Spontaneous shows and hides come from the window system (minimising): ignored.
    if (event->type() == QEvent::Show && !event->spontaneous() && view_->isVisible()) {
      appear();
    } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
      disappear();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Platform::UI
