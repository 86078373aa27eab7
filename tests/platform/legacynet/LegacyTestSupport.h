#pragma once

#include "platform/legacynet/LegacyDiscovery.h"
#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/runtime/RuntimeTestSupport.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

namespace orvane::testing {

// Steps every world's frame loop until `done` holds, or fails after `limit` of real time so a
// lost packet fails the test instead of hanging it.
inline bool PumpUntil(std::initializer_list<ManualWorld*> worlds, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (ManualWorld* world : worlds)
            world->Frame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Stops every legacy socket of the scene. A ManualWorld destroys its queue before its scene, and a
// transport thread still running then would post into the freed queue; call this first.
inline void StopLegacyNetworking(Scene& scene) {
    for (LegacyNetworkManager* manager : scene.FindObjectsOfType<LegacyNetworkManager>(true)) {
        manager->StopClient();
        manager->StopServer();
    }
    for (LegacyDiscovery* discovery : scene.FindObjectsOfType<LegacyDiscovery>(true))
        discovery->StopBroadcast();
}

} // namespace orvane::testing
