#pragma once

#include "platform/Concurrency/TaskContext.hpp"
#include "platform/Dependencies/DependencyKey.hpp"

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Platform {

// The services in force: a base (live, preview or test), whose values are made on first use and
// then kept, under a short list of overrides, newest first. A copy is two pointer copies; set()
// changes only that copy.
//
// The values current for running code are those of its task (they travel with spawn, actor hops
// and every co_await), else of the innermost withDependencies scope on this thread, else the
// process default.
class DependencyValues {
 public:
  enum class Mode { live, preview, test };

  // A fresh base: its values are made on first use and then kept by it (and by its copies).
  static DependencyValues base(Mode mode);
  // The values in force for the calling code.
  static DependencyValues current();
  // The values used where no task or scope says otherwise (the live base until one is set).
  static DependencyValues processDefault();
  static void setProcessDefault(DependencyValues values);

  Mode mode() const noexcept;

  // The newest override of the key, else the base's value (made now if it is the first use).
  // A key that fails loudly (a test without testValue()) reports and throws UnimplementedDependency.
  template <DependencyKey K>
  typename K::Value get() const {
    if (const auto* value = findOverride(&keyTag<K>)) {
      return std::any_cast<const typename K::Value&>(*value);
    }
    const auto& value = baseValue(&keyTag<K>, [mode = mode()]() -> std::any {
      switch (mode) {
        case Mode::live:
          break;
        case Mode::preview:
          if constexpr (HasPreviewValue<K>) return K::previewValue();
          break;
        case Mode::test:
          if constexpr (HasTestValue<K>) {
            return K::testValue();
          } else {
            detail::failUnimplemented(K::name, {});
          }
      }
      return K::liveValue();
    });
    return std::any_cast<const typename K::Value&>(value);
  }

  // Overrides the key in this copy only.
  template <DependencyKey K>
  void set(typename K::Value value) {
    addOverride(&keyTag<K>, std::any(std::move(value)));
  }

  // The same values as another copy (same base, same overrides).
  bool operator==(const DependencyValues&) const = default;

 private:
  template <class K>
  static constexpr char keyTag = 0;

  struct Base;
  struct Override;
  DependencyValues(std::shared_ptr<Base> base, std::shared_ptr<const Override> overrides)
      : base_(std::move(base)), overrides_(std::move(overrides)) {}

  const std::any* findOverride(const void* key) const noexcept;
  const std::any& baseValue(const void* key, const std::function<std::any()>& make) const;
  void addOverride(const void* key, std::any value);

  std::shared_ptr<Base> base_;
  std::shared_ptr<const Override> overrides_;

  friend class DependencyScope;
};

// Installs values as the current ones for a synchronous scope on this thread: what runs inside,
// and every task spawned or store made inside, uses them. Not across a co_await (use the
// awaitable withDependencies of WithDependencies.hpp there).
class DependencyScope {
 public:
  explicit DependencyScope(DependencyValues values);
  DependencyScope(const DependencyScope&) = delete;
  DependencyScope& operator=(const DependencyScope&) = delete;

 private:
  ContextScope scope_;
};

// The task context of `base` with `values` as its dependency values.
TaskContext::Ptr contextWithDependencies(const TaskContext::Ptr& base, DependencyValues values);

// A feature's or service's reference to a key: resolves at the moment of use.
//   Platform::Dependency<ContinuousClockKey> clock;   ...   clock()->sleep(1s)
template <DependencyKey K>
struct Dependency {
  typename K::Value operator()() const { return DependencyValues::current().get<K>(); }
};

// The current values (DependencyValues::current()).
inline DependencyValues dependencies() { return DependencyValues::current(); }

// Runs `body` with the current values changed by `modify`; work started inside keeps them.
//   auto store = Platform::withDependencies([](auto& d) { d.set<DateKey>(DateGenerator::constant(t)); },
//                                           [&] { return makeStore<TaskFeature>(state); });
template <class Modify, class Body>
  requires std::invocable<Modify&, DependencyValues&> && std::invocable<Body&>
decltype(auto) withDependencies(Modify&& modify, Body&& body) {
  auto values = DependencyValues::current();
  modify(values);
  DependencyScope scope{std::move(values)};
  return body();
}

}  // namespace Platform
