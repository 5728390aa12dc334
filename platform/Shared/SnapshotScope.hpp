#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Platform {

// Whether a value of T can contain a Shared handle somewhere inside it. Containers that share their
// storage between copies (IdentifiedArray) consult it to decide whether a snapshot must copy their
// elements one by one so that every Shared inside detaches. Value types that embed Shared fields
// specialise it (a constrained partial specialisation works for a whole family of types).
template <class T>
struct MayHoldShared : std::false_type {};

template <class T>
struct MayHoldShared<const T> : MayHoldShared<T> {};
template <class T>
struct MayHoldShared<std::optional<T>> : MayHoldShared<T> {};
template <class T, class A>
struct MayHoldShared<std::vector<T, A>> : MayHoldShared<T> {};
template <class... T>
struct MayHoldShared<std::variant<T...>> : std::disjunction<MayHoldShared<T>...> {};

// While a SnapshotScope is active on a thread, copying a Shared handle there does not give another
// handle on the live key: it gives a detached copy holding the key's value at that moment, so a test
// can keep and edit the copy without touching the program's state. Within one scope every copy of
// the same key shares one detached copy, so fields that alias one key keep aliasing each other.
// Scopes nest; the innermost one is in force.
class SnapshotScope {
 public:
  SnapshotScope();
  ~SnapshotScope();
  SnapshotScope(const SnapshotScope&) = delete;
  SnapshotScope& operator=(const SnapshotScope&) = delete;

  // The scope in force on this thread, or null.
  static SnapshotScope* current();

  // The names of the keys whose handles were copied inside this scope, in first-copy order.
  const std::vector<std::string>& keysSeen() const { return keysSeen_; }

  // The detached copy standing for `source` in this scope, made by `make` on first need.
  // `make` runs with no scope in force, so copying the value itself never detaches again.
  std::shared_ptr<void> detached(const void* source, std::string_view keyName,
                                 const std::function<std::shared_ptr<void>()>& make);

 private:
  SnapshotScope* previous_;
  std::unordered_map<const void*, std::shared_ptr<void>> detached_;
  std::vector<std::string> keysSeen_;
};

}  // namespace Platform
