// The link router on links from the desktop or a second start: the web domain is the input's first
// line, the link the rest. A route is only ever found for a URL of the program's scheme, or an
// https URL on exactly that (non-empty) domain, and a route that needs an id has one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "app/Sources/Navigation/DeepLink.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/URLComponents.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Vorna;
  const auto [domain, link] = Fuzz::splitFirstLine(Fuzz::text(data, size));
  const auto route = DeepLink::route(link, domain);
  if (!route) return 0;

  const auto url = Platform::URLComponents::parse(link);
  Fuzz::check(url.has_value(), "a route comes only from text that parses as a URL");
  const auto& scheme = url->scheme();
  Fuzz::check(scheme.has_value(), "a routed URL has a scheme");
  if (*scheme != DeepLink::scheme) {
    Fuzz::check(*scheme == "https", "only the program's scheme and https links route");
    Fuzz::check(!domain.empty() && url->host() == std::string(domain), "an https link routes only on the web domain");
  }
  const auto* id = std::visit(
      [](const auto& value) -> const std::string* {
        if constexpr (requires { value.id; }) {
          return &value.id;
        } else {
          return nullptr;
        }
      },
      route->value);
  Fuzz::check(id == nullptr || !id->empty(), "a route that carries an id has a non-empty one");
  return 0;
}
