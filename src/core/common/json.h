#pragma once
// One JSON type for the whole program: insertion-ordered, so records keep their field order on the wire
// and in state.json.
#include <nlohmann/json.hpp>

namespace zivo {
using Json = nlohmann::ordered_json;
}  // namespace zivo
