#pragma once

// An error as a comparable value that keeps the error's type and case, so that a reducer can match
// on a failure that crossed an effect:
//
//   auto result = co_await Platform::taskResult(people->searchPeople(account, query, 8));
//   if (const auto* e = result.error().as<GooglePeopleError>()) { ... e->code() ... }
//
// A failure holds the thrown exception itself; `raise()` rethrows it with its original type.

#include <exception>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/Feature/TypeName.hpp"

namespace Platform {

// A component error whose case should survive a trip through Failure::current() (where the static
// type is no longer known) derives from this as well as from its std exception base:
//   class GooglePeopleError : public std::runtime_error, public Platform::CaseNamedError { ...
//     std::string_view caseName() const noexcept override { return Platform::enumCaseName(code_); }
class CaseNamedError {
 public:
  virtual ~CaseNamedError() = default;
  virtual std::string_view caseName() const noexcept = 0;

 protected:
  CaseNamedError() = default;
  CaseNamedError(const CaseNamedError&) = default;
  CaseNamedError& operator=(const CaseNamedError&) = default;
};

namespace detail {
template <class E>
constexpr std::string_view errorCaseName(const E& error) {
  if constexpr (std::is_base_of_v<CaseNamedError, E>) {
    return error.caseName();
  } else if constexpr (requires { requires std::is_enum_v<std::remove_cvref_t<decltype(error.code())>>; }) {
    return enumCaseName(error.code());
  } else if constexpr (requires { requires std::is_enum_v<std::remove_cvref_t<decltype(error.kind())>>; }) {
    return enumCaseName(error.kind());
  } else {
    return {};
  }
}
}  // namespace detail

class Failure {
 public:
  // A component error (with code() or kind() naming its case) or any other exception.
  template <class E>
    requires std::is_base_of_v<std::exception, E>
  static Failure of(E error) {
    const std::string_view caseName = detail::errorCaseName(error);
    return Failure(std::make_exception_ptr(std::move(error)), shortTypeName<E>(), caseName);
  }

  // The exception being handled; call inside a catch block only.
  static Failure current();

  // The error as its own type, or nullptr when it is of another type.
  template <class E>
  const E* as() const {
    try {
      std::rethrow_exception(error_);
    } catch (const E& error) {
      return &error;  // the object lives as long as the exception_ptr this failure holds
    } catch (...) {
      return nullptr;
    }
  }

  std::string_view typeName() const { return typeName_; }
  // The component error's case ("missingScope"); empty for errors without cases.
  std::string_view caseName() const { return caseName_; }
  std::string localizedDescription() const { return description_; }
  // "GooglePeopleError.missingScope: The scope is missing".
  std::string debugDescription() const;

  [[noreturn]] void raise() const { std::rethrow_exception(error_); }
  const std::exception_ptr& exception() const { return error_; }

  friend bool operator==(const Failure& a, const Failure& b) {
    return a.typeName_ == b.typeName_ && a.caseName_ == b.caseName_ && a.description_ == b.description_;
  }

 private:
  Failure(std::exception_ptr error, std::string_view typeName, std::string_view caseName);

  std::exception_ptr error_;
  std::string typeName_;
  std::string caseName_;
  std::string description_;
};

template <class T>
using TaskResult = std::expected<T, Failure>;

}  // namespace Platform
