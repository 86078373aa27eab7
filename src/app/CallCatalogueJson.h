#pragma once

#include <nlohmann/json.hpp>

namespace orvane {

// The remote-call catalogue as JSON for integrators building a peer: one entry per call, each
// class's calls in registration order, the networking layer's first, then the legacy layer's:
// `{"layer": "main"|"legacy", "class", "call", "kind": "command"|"rpc", "id", "args": [types],
// "argNames": [names]}` with the types named "bool", "int", "float", "string", "byte[]", "string[]".
nlohmann::json CallCatalogueJson();

} // namespace orvane
