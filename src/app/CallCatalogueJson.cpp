#include "app/CallCatalogueJson.h"

#include "link/NetworkController.h"
#include "link/NetworkVitals.h"

namespace orvane {

nlohmann::json CallCatalogueJson() {
    nlohmann::json calls = nlohmann::json::array();
    for (const CallCatalogue* catalogue : {&NetworkController::Catalogue(), &NetworkVitals::Catalogue()}) {
        for (const CatalogueCall& call : catalogue->calls) {
            nlohmann::json types = nlohmann::json::array();
            nlohmann::json names = nlohmann::json::array();
            for (const CallArgument& argument : call.arguments) {
                types.push_back(ArgumentTypeName(argument.type));
                names.push_back(argument.name);
            }
            calls.push_back({{"class", catalogue->className},
                             {"call", call.name},
                             {"kind", call.kind == RemoteCallKind::Command ? "command" : "rpc"},
                             {"id", RemoteCalls::CallId(catalogue->className, call.name)},
                             {"args", std::move(types)},
                             {"argNames", std::move(names)}});
        }
    }
    return calls;
}

} // namespace orvane
