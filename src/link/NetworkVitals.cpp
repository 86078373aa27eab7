/*
 * Registers a class's remote calls from its compile-time table, giving each one a null body, and
 * marks its object to outlive scene changes.
 */
#include "link/NetworkVitals.h"

#include "link/CatalogueReceivers.h"
#include "platform/runtime/GameObject.h"

namespace orvane {
namespace {

// Every body is empty: the calls are read and dropped.
CatalogueReceivers::Body<NetworkVitals> NoBody(std::string_view) {
    return nullptr;
}

} // namespace

const CallCatalogue& NetworkVitals::Catalogue() {
    // Only a view of kCalls; being static, it stays valid for callers that keep the reference.
    static constexpr CallCatalogue catalogue{kCalls};
    return catalogue;
}

void NetworkVitals::RegisterRemoteCalls(RemoteCalls& calls) {
    CatalogueReceivers::Register<NetworkVitals>(calls, Catalogue(), &NoBody);
}

NetworkVitals::NetworkVitals() {
    RegisterRemoteCallsOnce<NetworkVitals>();
}

void NetworkVitals::Awake() {
    gameObject().keepAcrossScenes = true;
}

} // namespace orvane
