// Any body a local language model server sends for its model list: nothing crashes; a model is
// available only when the body lists a non-empty model id, and a named model is used as named.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/OnDeviceModel/LanguageModel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  const auto body = Vorna::Fuzz::text(data, size);
  const auto first = Platform::LanguageModel::modelFromList(body, "");
  const auto named = Platform::LanguageModel::modelFromList(body, "chosen");
  check(first.has_value() == named.has_value(), "a name changes which model, never whether one is available");
  check(!named || *named == "chosen", "the named model is used as named");
  if (first) {
    check(!first->empty(), "an available model has an id");
    const auto json = Platform::Json::parse(body, nullptr, false);
    bool listed = false;
    for (const auto& entry : json.at("data")) {
      if (entry.is_object() && entry.contains("id") && entry["id"] == *first) listed = true;
    }
    check(listed, "the first model is one the body lists");
  }
  return 0;
}
