/*
 * Starts the demo's simulator from a delayed call that Start schedules by name, so the name in the
 * message table must match the one passed to Invoke.
 */
#include "app/DemoSimulator.h"

#include "platform/device/Log.h"
#include "platform/net/NetworkClient.h"

namespace orvane {

void DemoSimulator::StartIfAlone() {
    if (!manager || manager->client().isActive() || !startSimulator)
        return;
    log::Debug("No controller answered: starting the demo's controller simulator");
    startSimulator();
}

const MessageTable& DemoSimulator::Messages() const {
    static const auto table =
        MessageTable::Of<DemoSimulator>({{"StartIfAlone", &DemoSimulator::StartIfAlone}});
    return table;
}

} // namespace orvane
