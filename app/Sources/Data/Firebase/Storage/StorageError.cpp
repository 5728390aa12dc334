#include "app/Sources/Data/Firebase/Storage/StorageError.hpp"

namespace Vorna {

StorageError StorageError::unavailable() {
  return StorageError(Code::unavailable, "Cloud file storage is not available in this version.");
}

}  // namespace Vorna
