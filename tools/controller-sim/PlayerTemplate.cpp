/*
 * Builds the inactive object that serves as the pattern for player objects.
 */
#include "PlayerTemplate.h"

#include "link/NetworkController.h"
#include "link/NetworkVitals.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/runtime/Scene.h"

namespace orvane {

GameObject& PlayerTemplate::Create(Scene& scene) {
    GameObject& player = scene.CreateGameObject(std::string(kName));
    // Deactivated before the components are added, so they do not wake up on the template.
    player.SetActive(false);
    player.SetTag("Network");
    player.AddComponent<NetworkIdentity>();
    // Added before NetworkVitals, because the order gives the component numbers 0 and 1.
    player.AddComponent<NetworkController>();
    player.AddComponent<NetworkVitals>();
    return player;
}

} // namespace orvane
