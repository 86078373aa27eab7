#pragma once

#include "platform/net/NetworkDiscovery.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace orvane {

// Keeps an idle frame loop waking while LAN discovery searches. Discovery sends its requests
// from Update when they are due, but a window that sleeps until the next event or timer would
// never run that Update; so while the discovery it watches is searching, this component keeps a
// delayed call pending every `period` seconds, whose deadline wakes the loop. Once the link is up
// (discovery stopped) nothing is pending and the loop may sleep. Main thread.
class DiscoveryPoll final : public Component {
public:
    Ref<NetworkDiscovery> discovery;
    // Longest delay of a request past its due time.
    double period = 0.1;

    void Update() override;
    void Tick();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(discovery); }

private:
    bool Searching() const;
};

} // namespace orvane
