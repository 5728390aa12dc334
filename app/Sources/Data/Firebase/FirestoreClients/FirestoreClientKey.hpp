#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

struct FirestoreClient;

// The dependency key "firestoreClient". Tests put recording clients in its place.
struct FirestoreClientKey {
  using Value = std::shared_ptr<const FirestoreClient>;
  static constexpr std::string_view name = "firestoreClient";
  static Value liveValue();
};

}  // namespace Vorna
