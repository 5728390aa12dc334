#pragma once

#include <stdexcept>
#include <string>

namespace Vorna {

// The live store exists but cannot be used as it is now (locked by another program, not
// permitted, the disk full, written by a newer version of the program, a log without its store):
// it is left where it is, untouched, and the program cannot start. The message says what happened
// and that the data was left in place.
class StoreUnavailableError : public std::runtime_error {
 public:
  explicit StoreUnavailableError(const std::string& reason);
};

}  // namespace Vorna
