/*
 * Flattens the registered call catalogues into one JSON array: each class's calls are walked in
 * turn and handed to a shared entry builder. The layers differ only in their label and in how an
 * id is computed, so the caller works out both and passes them in.
 */
#include "app/CallCatalogueJson.h"

#include "link/NetworkController.h"
#include "link/NetworkFileSync.h"
#include "link/NetworkVitals.h"
#include "platform/legacynet/LegacyCallId.h"

namespace orvane {

namespace {

nlohmann::json Entry(const CallCatalogue& catalogue, const CatalogueCall& call, std::string_view layer,
                     std::int32_t id) {
    // Both arrays are filled in the same pass, so one index describes the same argument in each.
    nlohmann::json types = nlohmann::json::array();
    nlohmann::json names = nlohmann::json::array();
    for (const CallArgument& argument : call.arguments()) {
        types.push_back(ArgumentTypeName(argument.type));
        names.push_back(argument.name);
    }
    return {{"layer", layer},
            {"class", catalogue.className},
            {"call", call.name},
            {"kind", call.kind == RemoteCallKind::Command ? "command" : "rpc"},
            {"id", id},
            {"args", std::move(types)},
            {"argNames", std::move(names)}};
}

} // namespace

nlohmann::json CallCatalogueJson() {
    nlohmann::json calls = nlohmann::json::array();
    for (const CallCatalogue* catalogue : {&NetworkController::Catalogue(), &NetworkVitals::Catalogue()})
        for (const CatalogueCall& call : catalogue->calls)
            calls.push_back(
                Entry(*catalogue, call, "main", RemoteCalls::CallId(catalogue->className, call.name)));
    const CallCatalogue& fileSync = NetworkFileSync::Catalogue();
    for (const CatalogueCall& call : fileSync.calls) {
        // The legacy id depends on the kind as well as on the two names, so the kind is translated
        // first; whatever is not a command counts as a client call.
        const auto kind =
            call.kind == RemoteCallKind::Command ? LegacyCallKind::Command : LegacyCallKind::ClientCall;
        calls.push_back(
            Entry(fileSync, call, "legacy", LegacyCallId::Of(fileSync.className, kind, call.name)));
    }
    return calls;
}

} // namespace orvane
