#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/GoogleTestServer/GoogleTestCaller.hpp"

namespace Platform {

// The OAuth scopes of Google's APIs, by the name after "https://www.googleapis.com/auth/".
struct GoogleTestScopes {
  static std::string named(std::string_view name) { return "https://www.googleapis.com/auth/" + std::string(name); }
  static bool grantsAny(const GoogleTestCaller& caller, std::initializer_list<std::string_view> names) {
    return std::ranges::any_of(names, [&](std::string_view name) { return caller.hasScope(named(name)); });
  }
};

}  // namespace Platform
