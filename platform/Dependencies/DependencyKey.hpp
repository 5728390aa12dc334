#pragma once

#include "platform/Dependencies/IssueReporter.hpp"

#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Platform {

// A dependency key: a type naming one service, with the value the running program uses and,
// optionally, those of previews and tests.
//   struct TaskDatabaseKey {
//     using Value = TaskDatabaseClient;                      // cheap to copy: a record or a shared_ptr
//     static constexpr std::string_view name = "taskDatabase";
//     static TaskDatabaseClient liveValue();
//     static TaskDatabaseClient testValue();                 // optional; previewValue() likewise
//   };
// Without previewValue() a preview uses the live value; without testValue() a test that reads the
// key without overriding it fails ("override it in the test").
template <class K>
concept DependencyKey = requires {
  typename K::Value;
  { K::name } -> std::convertible_to<std::string_view>;
  { K::liveValue() } -> std::same_as<typename K::Value>;
} && std::copy_constructible<typename K::Value>;

template <class K>
concept HasPreviewValue = requires {
  { K::previewValue() } -> std::same_as<typename K::Value>;
};
template <class K>
concept HasTestValue = requires {
  { K::testValue() } -> std::same_as<typename K::Value>;
};

// Thrown after reporting the use of a dependency that a test did not provide; it ends the work
// that used it without being reported a second time.
class UnimplementedDependency : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

namespace detail {
// Reports the use of a dependency a test did not provide, then throws UnimplementedDependency.
[[noreturn]] void failUnimplemented(std::string_view key, std::string_view what);

template <class Sig>
struct Unimplemented;
template <class R, class... Args>
struct Unimplemented<R(Args...)> {
  std::string key;
  std::string what;
  R operator()(Args...) const { failUnimplemented(key, what); }
};
}  // namespace detail

// A callable of the given signature that fails loudly when called: the test value of a client's
// operation. `what` names the operation ("completeTask").
//   .completeTask = Platform::unimplemented<Async<void>(std::string)>(name, "completeTask")
template <class Sig>
auto unimplemented(std::string_view key, std::string_view what = {}) {
  return detail::Unimplemented<Sig>{std::string(key), std::string(what)};
}

}  // namespace Platform
