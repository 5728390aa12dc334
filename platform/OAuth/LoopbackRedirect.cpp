#include "platform/OAuth/LoopbackRedirect.hpp"

#include <optional>
#include <vector>

#include "platform/Base/URLComponents.hpp"
#include "platform/Crypto/Sha256.hpp"

namespace Platform {
namespace {

// Equal texts, in time that depends on neither text: their digests are compared whole.
bool sameSecret(std::string_view a, std::string_view b) {
  const auto left = Sha256::hash(a);
  const auto right = Sha256::hash(b);
  unsigned difference = 0;
  for (std::size_t i = 0; i < left.size(); ++i) difference |= static_cast<unsigned>(left[i] ^ right[i]);
  return difference == 0;
}

}  // namespace

LoopbackRedirect::Outcome LoopbackRedirect::read(std::string_view method, std::string_view target,
                                                 std::string_view expectedState) {
  // "//host" would read as an authority; a request target is a path.
  if (method != "GET" || !target.starts_with('/') || target.starts_with("//")) return Refused{};
  const auto url = URLComponents::parse(target);
  if (!url || url->scheme() || url->fragment() || url->path() != "/") return Refused{};
  const auto items = url->queryItems();
  if (!items) return Refused{};

  std::optional<std::string> state;
  std::optional<std::string> code;
  std::optional<std::string> error;
  for (const auto& item : *items) {
    std::optional<std::string>* slot = item.name == "state" ? &state
                                       : item.name == "code" ? &code
                                       : item.name == "error" ? &error
                                                              : nullptr;
    if (slot == nullptr) continue;
    if (slot->has_value()) return Refused{};  // a repeated member is never guessed at
    *slot = item.value.value_or("");
  }
  if (!state || expectedState.empty() || !sameSecret(*state, expectedState)) return Refused{};
  if (error) return *error == "access_denied" ? Outcome(Denied{}) : Outcome(Failed{});
  if (!code || code->empty()) return Failed{};
  return Granted{*code};
}

}  // namespace Platform
