// The recovery code's escrow as the user's cloud document holds it, and the escrow key as the
// keyring holds it: outside input either way. A text either reads or is refused with
// std::invalid_argument; what reads names a cost inside the range this program takes (so no
// document makes a sign-in derive for minutes or take gigabytes), and a key read back keeps again
// into the same text's key.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/Sources/Data/Firebase/FirestoreClients/RecoveryEscrow.hpp"
#include "fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Vorna;
  const std::string text(Fuzz::text(data, size));
  try {
    if (const auto salted = RecoveryEscrow::saltedOf(text)) {
      Fuzz::check(salted->cost.n >= (1U << 10U) && salted->cost.n <= (1U << 20U), "the cost's n stays in range");
      Fuzz::check(salted->cost.r >= 1 && salted->cost.r <= 16, "the cost's r stays in range");
      Fuzz::check(salted->cost.p >= 1 && salted->cost.p <= 4, "the cost's p stays in range");
    }
  } catch (const std::invalid_argument&) {
  }
  if (const auto key = RecoveryEscrow::kept(text)) {
    Fuzz::check(RecoveryEscrow::kept(RecoveryEscrow::keep(*key)) == key, "a kept key reads back as itself");
  }
  return 0;
}
