#pragma once

// Hosting a store in a widget. A view builds its widget tree once; bindings keep it current. A
// binding pairs a projection of a source (a store, a shared key, a StoreRef, a State) with a
// render that updates only what draws that projection:
//
//   host_.bind(store_, [](const State& s) { return s.title; },
//              [this](const std::string& title, const UI::Transaction& tx) { title_->setText(...); });
//
// A source's publication only marks its bindings dirty. Once per event-loop turn the render
// scheduler flushes them, parents first; a value equal (==) to the one last rendered renders
// nothing. Renders run with the change's transaction current, and pending layouts are activated
// inside it, so geometry moves with the animation the action was sent with.
//
// The host must be the view's LAST member, so it is destroyed first and no render reaches a
// half-destroyed view.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Transaction.hpp"

namespace Platform::UI {

class ViewHost;

namespace detail {

class BindingBase {
 public:
  virtual ~BindingBase() = default;
  // Re-reads the projection; runs the render or hook when the value changed. True when it did.
  virtual bool flush(const Transaction& tx) = 0;

  ViewHost* host = nullptr;
  int order = 0;           // creation order within the host
  bool implicit = false;   // an implicit animation: a change overrides the host's transaction
  std::optional<Platform::Animation> implicitAnimation;
  bool dirty = false;
  std::optional<Platform::Animation> pending;  // the animation of the last change marked
  Platform::Subscription subscription;
};

void markDirty(const std::weak_ptr<BindingBase>& binding, const std::optional<Platform::Animation>& animation);

// How a source is read and observed: stores, StoreRef and State through state()/subscribe(),
// shared keys through value()/observe().
template <class Src>
concept PublishingSource = requires(Src& s, Platform::PublishCallback cb) {
  s.state();
  { s.subscribe(cb) } -> std::same_as<Platform::Subscription>;
};
template <class Src>
concept SharedSource = requires(Src& s) {
  s.value();
  s.observe(std::function<void(const decltype(s.value())&, const std::any&)>{});
};

template <class Src>
auto subscribeTo(Src& src, std::function<void(const std::optional<Platform::Animation>&)> mark) {
  if constexpr (PublishingSource<Src>) {
    return src.subscribe(std::move(mark));
  } else {
    static_assert(SharedSource<Src>, "a binding's source is a store, a StoreRef, a State or a Shared key");
    using Value = std::remove_cvref_t<decltype(src.value())>;
    return src.observe([mark = std::move(mark)](const Value&, const std::any& context) {
      mark(Platform::detail::animationOf(context));
    });
  }
}

template <class Src, class Proj>
auto project(Src& src, Proj& proj) {
  if constexpr (PublishingSource<Src>) {
    return proj(src.state());
  } else {
    return proj(src.value());
  }
}

template <class Src>
bool present(Src& src) {
  if constexpr (requires { src.isPresent(); }) {
    return src.isPresent();
  } else {
    return true;
  }
}

template <class V>
class Binding final : public BindingBase {
 public:
  using Apply = std::function<void(const std::optional<V>& old, const V& now, const Transaction& tx)>;
  Binding(std::function<bool()> isPresent, std::function<V()> read, Apply apply)
      : isPresent_(std::move(isPresent)), read_(std::move(read)), apply_(std::move(apply)) {}

  // The first value: rendered at once (bind) or only remembered (onChange).
  void start(bool render) {
    if (!isPresent_()) {
      return;
    }
    last_.emplace(read_());
    if (render) {
      apply_(std::nullopt, *last_, Transaction::none());
    }
  }
  bool flush(const Transaction& tx) override {
    if (!isPresent_()) {
      return false;
    }
    V now = read_();
    if (last_ && *last_ == now) {
      return false;
    }
    std::optional<V> old = std::exchange(last_, std::move(now));
    apply_(old, *last_, tx);
    return true;
  }

 private:
  std::function<bool()> isPresent_;
  std::function<V()> read_;
  Apply apply_;
  std::optional<V> last_;
};

}  // namespace detail

// Runs the dirty bindings, once per event-loop turn (a high-priority posted event).
class RenderScheduler final : public QObject {
  Q_OBJECT
 public:
  static RenderScheduler& shared();
  void mark(const std::weak_ptr<detail::BindingBase>& binding, const std::optional<Platform::Animation>& animation);
  // Runs every dirty binding now (tests; before a snapshot).
  void flush();
  bool hasDirty() const { return !dirty_.empty(); }

 protected:
  bool event(QEvent* event) override;

 private:
  explicit RenderScheduler(QObject* parent);
  std::vector<std::weak_ptr<detail::BindingBase>> dirty_;
  bool posted_ = false;
  bool flushing_ = false;
};

// The view's own observable value; a source like a store.
template <class T>
class State {
 public:
  explicit State(T initial = T{}) : value_(std::move(initial)) {}
  const T& state() const { return value_; }
  const T& operator*() const { return value_; }
  // An equal value publishes nothing.
  void set(T value, const Transaction& tx = Transaction::current()) {
    if (value == value_) {
      return;
    }
    value_ = std::move(value);
    publish(tx.animation);
  }
  Platform::Subscription subscribe(Platform::PublishCallback callback) {
    auto entry = std::make_shared<Platform::PublishCallback>(std::move(callback));
    subscribers_.push_back(entry);
    const auto* raw = entry.get();
    return Platform::Subscription([this, raw] {
      std::erase_if(subscribers_, [raw](const auto& s) { return s.get() == raw; });
    });
  }

 private:
  void publish(const std::optional<Platform::Animation>& animation) {
    auto copy = subscribers_;
    for (const auto& s : copy) {
      (*s)(animation);
    }
  }
  T value_;
  std::vector<std::shared_ptr<Platform::PublishCallback>> subscribers_;
};

// What a view holds of a store; itself a source whose bindings survive a replacement.
template <class F>
class StoreRef {
 public:
  using StoreType = Platform::Store<F>;
  using StateType = typename F::State;

  StoreRef() = default;
  StoreRef(const StoreRef&) = delete;
  StoreRef& operator=(const StoreRef&) = delete;

  // The store given first stays while the view keeps its identity: later calls are ignored.
  void keepFirst(const std::function<StoreType()>& make) {
    if (!store_) {
      attach(make(), Transaction::none());
    }
  }
  // A store passed on each render: bindings re-render from the new store's state under `tx`.
  void replace(StoreType store, const Transaction& tx) { attach(std::move(store), tx); }

  bool hasStore() const { return store_.has_value(); }
  const StoreType* operator->() const { return &*store_; }
  const StoreType& operator*() const { return *store_; }
  const StateType& state() const { return store_->state(); }
  bool isPresent() const { return store_ && store_->isPresent(); }

  Platform::Subscription subscribe(Platform::PublishCallback callback) {
    auto entry = std::make_shared<Platform::PublishCallback>(std::move(callback));
    fanOut_->push_back(entry);
    std::weak_ptr<std::vector<std::shared_ptr<Platform::PublishCallback>>> list = fanOut_;
    const auto* raw = entry.get();
    return Platform::Subscription([list, raw] {
      if (auto l = list.lock()) {
        std::erase_if(*l, [raw](const auto& s) { return s.get() == raw; });
      }
    });
  }

 private:
  void attach(StoreType store, const Transaction& tx) {
    store_.emplace(std::move(store));
    std::weak_ptr<std::vector<std::shared_ptr<Platform::PublishCallback>>> list = fanOut_;
    upstream_ = store_->subscribe([list](const std::optional<Platform::Animation>& animation) {
      if (auto l = list.lock()) {
        auto copy = *l;
        for (const auto& s : copy) {
          (*s)(animation);
        }
      }
    });
    auto copy = *fanOut_;
    for (const auto& s : copy) {
      (*s)(tx.animation);
    }
  }

  std::optional<StoreType> store_;
  std::shared_ptr<std::vector<std::shared_ptr<Platform::PublishCallback>>> fanOut_ =
      std::make_shared<std::vector<std::shared_ptr<Platform::PublishCallback>>>();
  Platform::Subscription upstream_;
};

class ViewHost final : public QObject {
  Q_OBJECT
 public:
  explicit ViewHost(QWidget& view);
  ~ViewHost() override;

  QWidget& view() const { return *view_; }

  // Renders now, then whenever the projected value changes by ==. render(value, tx).
  template <class Src, class Proj, class Render>
  void bind(Src& src, Proj proj, Render render) {
    add(src, std::move(proj), [render = std::move(render)](const auto&, const auto& now, const Transaction& tx) mutable {
      render(now, tx);
    }, true, std::nullopt);
  }
  // hook(old, now, tx) on every change; never for the initial value.
  template <class Src, class Proj, class Hook>
  void onChange(Src& src, Proj proj, Hook hook) {
    add(src, std::move(proj), [hook = std::move(hook)](const auto& old, const auto& now, const Transaction& tx) mutable {
      hook(*old, now, tx);
    }, false, std::nullopt);
  }
  // An implicit animation: when the projection changes, this view's renders in that flush move
  // with `animation`, whatever the change was sent with.
  template <class Src, class Proj>
  void animateChanges(Src& src, Proj proj, Platform::Animation animation) {
    add(src, std::move(proj), [](const auto&, const auto&, const Transaction&) {}, false, animation);
  }

  void onAppear(std::function<void()> action) { appear_.push_back(std::move(action)); }
  void onDisappear(std::function<void()> action) { disappear_.push_back(std::move(action)); }

  // Work tied to the view: started when it appears, cancelled when it disappears.
  void task(std::function<Platform::Async<void>()> body);
  // The same, restarted (the old one cancelled, not awaited) whenever the id changes.
  template <class Src, class Proj, class Body>
  void task(Src& src, Proj id, Body body) {
    auto slot = std::make_shared<TaskSlot>();
    tasks_.push_back(slot);
    auto setBody = [slot, body](const auto& value) mutable {
      slot->body = [body, value]() mutable { return body(value); };
    };
    setBody(detail::project(src, id));
    add(src, std::move(id), [this, slot, setBody](const auto&, const auto& now, const Transaction&) mutable {
      setBody(now);
      restart(*slot);
    }, false, std::nullopt);
  }

  bool appeared() const { return appeared_; }
  // Called by lists that materialise a row, and by windows shown for the first time.
  void appear();
  void disappear();

  // This host's transaction override in the running flush (an implicit animation fired).
  std::optional<Platform::Animation> implicitOverride;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TaskSlot {
    std::function<Platform::Async<void>()> body;
    Platform::AnyTaskHandle handle;
  };

  template <class Src, class Proj, class Apply>
  void add(Src& src, Proj proj, Apply apply, bool render, std::optional<Platform::Animation> implicit) {
    using V = std::remove_cvref_t<decltype(detail::project(src, proj))>;
    auto* source = &src;
    auto binding = std::make_shared<detail::Binding<V>>(
        [source] { return detail::present(*source); },
        [source, proj = std::move(proj)]() mutable { return detail::project(*source, proj); },
        typename detail::Binding<V>::Apply(std::move(apply)));
    binding->host = this;
    binding->order = static_cast<int>(bindings_.size());
    binding->implicit = implicit.has_value();
    binding->implicitAnimation = implicit;
    std::weak_ptr<detail::BindingBase> weak = binding;
    binding->subscription = detail::subscribeTo(src, [weak](const std::optional<Platform::Animation>& animation) {
      detail::markDirty(weak, animation);
    });
    binding->start(render);
    bindings_.push_back(std::move(binding));
  }
  void start(TaskSlot& slot);
  void restart(TaskSlot& slot);

  QPointer<QWidget> view_;
  std::vector<std::shared_ptr<detail::BindingBase>> bindings_;
  std::vector<std::shared_ptr<TaskSlot>> tasks_;
  std::vector<std::function<void()>> appear_;
  std::vector<std::function<void()>> disappear_;
  bool appeared_ = false;
};

}  // namespace Platform::UI
