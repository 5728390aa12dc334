#pragma once

#include <algorithm>
#include <any>
#include <atomic>
#include <concepts>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/SharedBox.hpp"
#include "platform/Shared/SharedChangeContext.hpp"
#include "platform/Shared/SharedKey.hpp"
#include "platform/Shared/SharedSubscription.hpp"
#include "platform/Shared/SnapshotScope.hpp"

namespace Platform {

template <class T>
class Shared;

template <class T>
struct MayHoldShared<Shared<T>> : std::true_type {};

namespace detail {

// Tells whether a write changed the value. Most values are compared with their previous copy; an
// identified array is compared by its revision, so that holding the previous copy does not force
// an in-place change to copy the whole storage.
template <class T>
class ChangeProbe {
 public:
  explicit ChangeProbe(const T& value) : before_(kept(value)) {}
  bool changed(const T& value) const {
    if constexpr (std::equality_comparable<T>) {
      return !(before_ == value);
    } else {
      return true;  // values that cannot be compared count every write as a change
    }
  }

 private:
  // The previous copy, held directly (not in an optional): the optimiser then sees that it is
  // always there and raises no "may be used uninitialized" about it.
  using Kept = std::conditional_t<std::equality_comparable<T>, T, std::monostate>;
  static Kept kept(const T& value) {
    if constexpr (std::equality_comparable<T>) {
      return value;
    } else {
      return {};
    }
  }

  Kept before_;
};

template <class E>
class ChangeProbe<IdentifiedArray<E>> {
 public:
  explicit ChangeProbe(const IdentifiedArray<E>& value) : revision_(value.revision()) {}
  bool changed(const IdentifiedArray<E>& value) const { return value.revision() != revision_; }

 private:
  std::uint64_t revision_;
};

// One key's value in the process, its lock and its observers. Apart from write() (which takes the
// caller's code), the members are defined below the class, not inside it: they are then not
// inline, so a file that declares a type's box instantiated elsewhere ("extern template class")
// calls that one copy instead of compiling its own.
template <class T>
class SharedBox final : public SharedBoxBase {
 public:
  using Callback = std::function<void(const T&, const std::any&)>;

  SharedBox(const SharedKey<T>& key, std::shared_ptr<SharedStorage> storage);
  // A detached copy: holds `value` and belongs to no key.
  SharedBox(std::string_view name, T value);
  ~SharedBox() override;

  T value();
  void set(T newValue);

  template <class Fn>
  auto write(Fn&& fn) {
    using Result = std::decay_t<std::invoke_result_t<Fn&, T&>>;
    std::unique_lock lock(mutex_);
    T& value = current();
    const ChangeProbe<T> probe(value);
    // Runs when `fn` returns or throws: whatever it changed is signalled either way.
    struct Finish {
      SharedBox& box;
      const ChangeProbe<T>& probe;
      std::unique_lock<std::mutex>& lock;
      ~Finish() {
        if (probe.changed(*box.value_)) box.committed(lock);
      }
    };
    const Finish finish{*this, probe, lock};
    return static_cast<Result>(fn(value));
  }

  SharedSubscription observe(Callback callback);

 private:
  struct Observer {
    explicit Observer(Callback c) : callback(std::move(c)) {}
    std::atomic<bool> active{true};
    Callback callback;
  };
  using Observers = std::vector<std::shared_ptr<Observer>>;

  std::shared_ptr<SharedBox> self() { return std::static_pointer_cast<SharedBox>(shared_from_this()); }

  // The value, read from storage or made from the default on first need. Under the lock.
  T& current() {
    if (!value_) load();
    return *value_;
  }

  void load();
  // After a change, under the lock: numbers the change and releases the lock, then stores the
  // value and makes sure a signal is on its way to the main actor. Signals coalesce: while one is
  // pending, later writes only update what it will carry, and it reads the value when it runs. So
  // no copy of the value waits in the main actor's queue, and in-place changes made meanwhile stay
  // in place instead of copying a storage that a pending signal holds.
  void committed(std::unique_lock<std::mutex>& lock) noexcept;
  // On the main actor: signals the observers with the value as it is now.
  void deliverPending();
  void forget(const std::shared_ptr<Observer>& observer);
  // Under the lock: the list to change in place. While a delivery holds it, it is copied first,
  // so the delivery goes on over the observers it started with. Otherwise it is changed where it
  // is: every view subscribes, and copying the whole list per subscription made building and
  // dropping many views cost the square of their number.
  Observers& ownedObservers() {
    if (!observers_) {
      observers_ = std::make_shared<Observers>();
    } else if (observers_.use_count() > 1) {  // copies are only made under the lock
      observers_ = std::make_shared<Observers>(*observers_);
    }
    return *observers_;
  }

  std::mutex mutex_;
  std::optional<T> value_;
  std::uint64_t version_ = 0;
  typename SharedKey<T>::MakeDefault makeDefault_ = nullptr;
  const SharedCodec<T>* codec_ = nullptr;
  std::shared_ptr<Observers> observers_;
  bool deliveryPending_ = false;
  std::any pendingContext_;  // the latest signalling write's context
};

template <class T>
SharedBox<T>::SharedBox(const SharedKey<T>& key, std::shared_ptr<SharedStorage> storage)
    : SharedBoxBase(key.kind, key.name, typeid(T), std::move(storage)),
      makeDefault_(key.makeDefault),
      codec_(key.codec) {}

template <class T>
SharedBox<T>::SharedBox(std::string_view name, T value)
    : SharedBoxBase(SharedKeyKind::inMemory, name, typeid(T), nullptr), value_(std::move(value)) {}

template <class T>
SharedBox<T>::~SharedBox() = default;

template <class T>
T SharedBox<T>::value() {
  const std::lock_guard lock(mutex_);
  return current();
}

template <class T>
void SharedBox<T>::set(T newValue) {
  std::unique_lock lock(mutex_);
  T& value = current();
  if constexpr (std::equality_comparable<T>) {
    if (value == newValue) return;
  }
  value = std::move(newValue);
  committed(lock);
}

template <class T>
SharedSubscription SharedBox<T>::observe(Callback callback) {
  auto observer = std::make_shared<Observer>(std::move(callback));
  {
    const std::lock_guard lock(mutex_);
    ownedObservers().push_back(observer);
  }
  std::weak_ptr<SharedBox> weak = self();
  return SharedSubscription([weak, observer] {
    observer->active.store(false);
    if (const auto box = weak.lock()) box->forget(observer);
  });
}

template <class T>
void SharedBox<T>::load() {
  if (persistent()) {
    std::optional<T> stored;
    const auto decode = codec_->decode;
    if (loadStored([&stored, decode](const Json& json) { stored.emplace(decode(json)); })) {
      value_ = std::move(stored);
      return;
    }
  }
  if (makeDefault_) {
    value_.emplace(makeDefault_());
  } else if constexpr (std::default_initializable<T>) {
    value_.emplace();
  } else {
    throw std::logic_error("shared key \"" + name() + "\" has no default");
  }
}

template <class T>
void SharedBox<T>::committed(std::unique_lock<std::mutex>& lock) noexcept {
  bool posting = false;
  try {
    const std::uint64_t version = ++version_;
    if (observers_ && !observers_->empty()) {
      pendingContext_ = SharedChangeContext::current();
      posting = !deliveryPending_;
      deliveryPending_ = true;
    }
    std::shared_ptr<const T> stored;
    if (persistent()) stored = std::make_shared<const T>(*value_);
    lock.unlock();
    if (stored) {
      const auto encode = codec_->encode;
      // The copy goes with the job: a storage that coalesces writes keeps the latest one.
      saveStored(version, [stored, encode](Json& out) { encode(*stored, out); });
    }
    if (posting) deliverOnMainActor([box = self()] { box->deliverPending(); });
  } catch (...) {
    // Only allocation can fail here; the value itself is already changed. Let the next write
    // try to signal again.
    if (!lock.owns_lock()) lock.lock();
    if (posting) deliveryPending_ = false;
    lock.unlock();
  }
}

template <class T>
void SharedBox<T>::deliverPending() {
  std::shared_ptr<const Observers> observers;
  std::optional<T> value;
  std::any context;
  {
    const std::lock_guard lock(mutex_);
    deliveryPending_ = false;
    observers = observers_;
    value.emplace(*value_);
    context = std::exchange(pendingContext_, std::any{});
  }
  if (!observers) return;
  for (const auto& observer : *observers) {
    if (!observer->active.load()) continue;
    try {
      observer->callback(*value, context);
    } catch (const std::exception& error) {
      logObserverFailure(name(), error);  // one failing observer does not silence the others
    }
  }
}

template <class T>
void SharedBox<T>::forget(const std::shared_ptr<Observer>& observer) {
  const std::lock_guard lock(mutex_);
  if (!observers_) return;
  const auto found = std::find(observers_->begin(), observers_->end(), observer);
  if (found == observers_->end()) return;
  const auto index = found - observers_->begin();
  Observers& owned = ownedObservers();
  owned.erase(owned.begin() + index);
}

}  // namespace detail

// A handle on the process's one value of a shared key. Every handle made from the same key sees
// and changes the same value:
//
//   Platform::Shared selectedTask{Keys::selectedTask};
//   selectedTask.set("T1");
//   Platform::Shared{Keys::allTasks}.append(task);            // unless a task with that id is there
//   Platform::Shared{Keys::warning}.withLock([](auto& w) { w.reset(); });
//
// Every read and write takes the key's own lock for that step only. Code given to withLock runs
// under the lock: it must be short, must not await, and must not use another key (or this one).
// A write that leaves the value equal to what it was signals no one; any other write signals the
// key's observers on the main actor with the new value. Copying a handle gives another handle on
// the same key, except inside a SnapshotScope (see SnapshotScope.hpp). Two handles compare equal
// when they are on the same key or their current values are equal.
template <class T>
class Shared {
 public:
  using Value = T;

  explicit Shared(const SharedKey<T>& key) : box_(open(key)) {}
  Shared(const Shared& other) : box_(copied(other.box_)) {}
  Shared& operator=(const Shared& other) {
    box_ = copied(other.box_);
    return *this;
  }
  ~Shared() = default;

  // A copy of the current value.
  T value() const { return box_->value(); }

  void set(T newValue) { box_->set(std::move(newValue)); }

  // Runs `fn(T&)` under the key's lock and returns what it returns (by value).
  template <class Fn>
  auto withLock(Fn&& fn) {
    return box_->write(std::forward<Fn>(fn));
  }

  // In-place changes of an identified collection, each under the lock.
  // Appends unless an element with the same id is present; returns whether it appended.
  template <class E>
  bool append(E element)
    requires detail::IsIdentifiedArray<T>::value && std::convertible_to<E, typename T::value_type>
  {
    return withLock([&element](T& array) { return array.append(std::move(element)); });
  }
  // Replaces the element with the same id, or appends; returns whether it appended.
  template <class E>
  bool upsert(E element)
    requires detail::IsIdentifiedArray<T>::value && std::convertible_to<E, typename T::value_type>
  {
    return withLock([&element](T& array) { return array.upsert(std::move(element)); });
  }
  // Removes the element with the id; returns whether there was one.
  template <class Id>
  bool remove(const Id& id)
    requires detail::IsIdentifiedArray<T>::value
  {
    return withLock([&id](T& array) { return array.remove(id).has_value(); });
  }

  // Calls `callback(value)` or `callback(value, context)` on the main actor after each change,
  // with the new value and the SharedChangeContext the writer had.
  template <class Fn>
  SharedSubscription observe(Fn callback) const {
    if constexpr (std::invocable<Fn&, const T&, const std::any&>) {
      return box_->observe(std::move(callback));
    } else {
      return box_->observe(
          [callback = std::move(callback)](const T& value, const std::any&) mutable { callback(value); });
    }
  }

  std::string_view keyName() const { return box_->name(); }
  // Equal for every handle on the same key (a detached copy has its own).
  const void* identity() const { return box_.get(); }

  friend bool operator==(const Shared& a, const Shared& b)
    requires std::equality_comparable<T>
  {
    if (a.box_ == b.box_) return true;
    const T left = a.value();  // one lock at a time
    return left == b.value();
  }

 private:
  using Box = detail::SharedBox<T>;

  // Defined below the class (not inline), like the box's members.
  static std::shared_ptr<Box> open(const SharedKey<T>& key);
  static std::shared_ptr<Box> copied(const std::shared_ptr<Box>& source);

  std::shared_ptr<Box> box_;
};

template <class T>
std::shared_ptr<detail::SharedBox<T>> Shared<T>::open(const SharedKey<T>& key) {
  const detail::SharedBoxRequest request{key.kind, key.name, key.folder, key.locate, typeid(T), key.writeDelay};
  auto box = detail::findOrMakeBox(
      request, [&key](std::shared_ptr<detail::SharedStorage> storage) -> std::shared_ptr<detail::SharedBoxBase> {
        return std::make_shared<Box>(key, std::move(storage));
      });
  return std::static_pointer_cast<Box>(std::move(box));
}

template <class T>
std::shared_ptr<detail::SharedBox<T>> Shared<T>::copied(const std::shared_ptr<Box>& source) {
  SnapshotScope* scope = SnapshotScope::current();
  if (scope == nullptr) return source;
  return std::static_pointer_cast<Box>(scope->detached(source.get(), source->name(), [&source] {
    return std::static_pointer_cast<void>(std::make_shared<Box>(source->name(), source->value()));
  }));
}

template <class T>
Shared(const SharedKey<T>&) -> Shared<T>;

}  // namespace Platform
