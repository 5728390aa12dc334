#pragma once

// The application's vector animation resources, compiled in: each under its resource path (a file
// name with the ".json" extension of the Lottie format).

#include <span>
#include <string_view>

namespace Vorna {

struct VornaAnimations {
  struct Resource {
    std::string_view path;
    std::string_view json;
  };
  static constexpr std::string_view fileExtension = "json";
  static std::span<const Resource> all();
};

}  // namespace Vorna
