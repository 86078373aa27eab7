#include "app/DiscoveryPoll.h"

namespace orvane {

bool DiscoveryPoll::Searching() const {
    return discovery && discovery->isSearching();
}

void DiscoveryPoll::Update() {
    if (Searching() && !IsInvoking("Tick"))
        Invoke("Tick", period);
}

void DiscoveryPoll::Tick() {
    // Delayed calls run after Update in a frame: the frame this one wakes has seen it pending.
    if (Searching())
        Invoke("Tick", period);
}

const MessageTable& DiscoveryPoll::Messages() const {
    static const auto table = MessageTable::Of<DiscoveryPoll>({{"Tick", &DiscoveryPoll::Tick}});
    return table;
}

} // namespace orvane
