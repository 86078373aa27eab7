#pragma once

#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Scene.h"

#include <functional>

namespace orvane::bench {

// One side of a loopback link in a benchmark: a scene with an inactive player template, a manager
// listening on 127.0.0.1 and the frame loop that steps them. `addToPlayer` puts the benchmark's
// own components on the template. Networking stops before the queue and the scene go.
template <typename ClockType> struct LoopbackLinkSide {
    Scene scene;
    ClockType clock;
    MainThreadQueue queue;
    FrameLoop loop{scene, clock, queue};
    NetworkManager* manager = nullptr;

    explicit LoopbackLinkSide(const std::function<void(GameObject&)>& addToPlayer = {}) {
        GameObject& player = scene.CreateGameObject("Player");
        player.SetActive(false);
        player.AddComponent<NetworkIdentity>();
        if (addToPlayer)
            addToPlayer(player);
        GameObject& holder = scene.CreateGameObject("Network");
        holder.SetActive(false);
        manager = &holder.AddComponent<NetworkManager>();
        manager->playerTemplate = &player;
        manager->listenAddress = "127.0.0.1";
        manager->mainThreadQueue = &queue;
        holder.SetActive(true);
        loop.Step(); // the manager's first frame registers the template
    }
    ~LoopbackLinkSide() {
        manager->StopClient();
        manager->StopServer();
    }
    LoopbackLinkSide(const LoopbackLinkSide&) = delete;
    LoopbackLinkSide& operator=(const LoopbackLinkSide&) = delete;
};

} // namespace orvane::bench
