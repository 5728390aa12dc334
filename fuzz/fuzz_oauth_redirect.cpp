// What a sign-in's loopback listener makes of any request: the input's first line is the method
// (GET when there is no line break), the rest the request target. Each request is refused (the
// 400 page) or is one outcome, and only a GET of "/" carrying this sign-in's state, once, is an
// outcome; a granted one carries the code as sent. The answer never depends on anything else.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/OAuth/LoopbackRedirect.hpp"

namespace {

using Platform::LoopbackRedirect;
constexpr std::string_view expectedState = "p8Zt2q0d1oQmV6cX3rJb9sLwE4yKfA7hNuGiT5vOeRk";

// How often a member is in the target's query, and its value (the last one).
int occurrences(const Platform::URLComponents& url, std::string_view name, std::string& value) {
  int count = 0;
  for (const auto& item : url.queryItems().value_or(std::vector<Platform::URLComponents::QueryItem>{})) {
    if (item.name == name) {
      ++count;
      value = item.value.value_or("");
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  const auto input = Vorna::Fuzz::text(data, size);
  const auto [first, rest] = Vorna::Fuzz::splitFirstLine(input);
  const std::string_view method = input.find('\n') == std::string_view::npos ? std::string_view("GET") : first;

  const auto outcome = LoopbackRedirect::read(method, rest, expectedState);
  check(LoopbackRedirect::read(method, rest, expectedState) == outcome, "the same request reads the same");
  if (std::holds_alternative<LoopbackRedirect::Refused>(outcome)) return 0;

  check(method == "GET", "only a GET counts");
  const auto url = Platform::URLComponents::parse(rest);
  check(url.has_value() && url->path() == "/", "only the root counts");
  std::string state;
  check(occurrences(*url, "state", state) == 1 && state == expectedState, "only this sign-in's state, once, counts");
  if (const auto* granted = std::get_if<LoopbackRedirect::Granted>(&outcome)) {
    std::string code;
    std::string error;
    check(occurrences(*url, "code", code) == 1 && code == granted->code && !code.empty(),
          "a granted redirect carries its one code as sent");
    check(occurrences(*url, "error", error) == 0, "a redirect with an error grants nothing");
  }
  return 0;
}
