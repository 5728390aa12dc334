/*
 * Builds a Failure from the exception being handled and formats it for debugging. The type name
 * comes from the C++ runtime, demangled and stripped of its namespaces, and the case name from the
 * error itself if it offers one; both are copied into the Failure beside the exception.
 */
#include "platform/Feature/Failure.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/Base/ExceptionDescription.hpp"

namespace Platform {

namespace {

// The unqualified name of a demangled type ("Platform::HttpError" -> "HttpError").
std::string shortName(const std::type_info* type) {
  if (type == nullptr) {
    return "unknown";
  }
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
  // Colons inside template arguments do not count: "Platform::Box<std::string>" sets begin to 10
  // and gives "Box<std::string>".
  int depth = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') {
      ++depth;
    } else if (name[i] == '>') {
      --depth;
    } else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      begin = i + 2;
    }
  }
  return name.substr(begin);
}

}  // namespace

// error_ is declared before description_, so it is already set when describeException reads it.
Failure::Failure(std::exception_ptr error, std::string_view typeName, std::string_view caseName)
    : error_(std::move(error)), typeName_(typeName), caseName_(caseName), description_(Platform::describeException(error_)) {}

Failure Failure::current() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::exception_ptr error = std::current_exception();
  std::string_view caseName;
  // The static type is unknown here, so a rethrow does the matching; an error without
  // CaseNamedError keeps an empty case.
  try {
    std::rethrow_exception(error);
  } catch (const CaseNamedError& named) {
    caseName = named.caseName();
  } catch (...) {
  }
  return Failure(std::move(error), shortName(type), caseName);
}

std::string Failure::debugDescription() const {
  std::string out = typeName_;
  if (!caseName_.empty()) {
    out += "." + caseName_;
  }
  return out + ": " + description_;
}

}  // namespace Platform
