/*
 * Converts between a networked component and its index by fetching the object's NetworkBehaviours
 * anew on each call; nothing is cached, so an index stays good only while the object's component
 * list does not change.
 */
#include "platform/net/NetworkIdentity.h"

#include "platform/net/NetworkBehaviour.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>

namespace orvane {

std::vector<NetworkBehaviour*> NetworkIdentity::NetworkBehaviours() const {
    return gameObject().GetComponents<NetworkBehaviour>();
}

NetworkBehaviour* NetworkIdentity::NetworkBehaviourAt(std::int32_t index) const {
    const std::vector<NetworkBehaviour*> behaviours = NetworkBehaviours();
    return index >= 0 && static_cast<std::size_t>(index) < behaviours.size() ? behaviours[index] : nullptr;
}

std::int32_t NetworkIdentity::IndexOf(const NetworkBehaviour& behaviour) const {
    const std::vector<NetworkBehaviour*> behaviours = NetworkBehaviours();
    const auto found = std::find(behaviours.begin(), behaviours.end(), &behaviour);
    // The distance from the start is the index, so a match on the third component gives 2.
    return found == behaviours.end() ? -1 : static_cast<std::int32_t>(found - behaviours.begin());
}

} // namespace orvane
