#pragma once

// Model headers name the JSON type without pulling in the whole library.
#include <nlohmann/json_fwd.hpp>

namespace Platform {
using Json = nlohmann::ordered_json;
}
