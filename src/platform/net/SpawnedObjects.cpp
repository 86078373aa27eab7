/*
 * Keeps a map from net id to a weak reference, so an entry can outlast its object. Find and Live
 * pass over such dead entries, while TakeVanished collects their ids and erases them.
 */
#include "platform/net/SpawnedObjects.h"

#include "platform/runtime/Scene.h"

namespace orvane {

NetworkIdentity* SpawnedObjects::Find(std::uint32_t netId) const {
    const auto found = _objects.find(netId);
    return found == _objects.end() ? nullptr : found->second.get();
}

// The entry goes even when its object is already dead, so TakeVanished will not report that id
// later; nullptr covers both an unknown id and a dead object.
NetworkIdentity* SpawnedObjects::Remove(std::uint32_t netId) {
    const auto found = _objects.find(netId);
    if (found == _objects.end())
        return nullptr;
    NetworkIdentity* identity = found->second.get();
    _objects.erase(found);
    return identity;
}

std::vector<NetworkIdentity*> SpawnedObjects::Live() const {
    std::vector<NetworkIdentity*> live;
    live.reserve(_objects.size());
    for (const auto& [netId, object] : _objects)
        if (NetworkIdentity* identity = object.get())
            live.push_back(identity);
    return live;
}

std::vector<std::uint32_t> SpawnedObjects::TakeVanished() {
    std::vector<std::uint32_t> vanished;
    for (auto it = _objects.begin(); it != _objects.end();) {
        if (it->second) {
            ++it;
            continue;
        }
        vanished.push_back(it->first);
        it = _objects.erase(it);
    }
    return vanished;
}

void SpawnedObjects::DestroyAll(Scene& scene) {
    // Live returns a separate list, so the map is not being walked while Destroy runs.
    for (NetworkIdentity* identity : Live())
        scene.Destroy(identity->gameObject());
    _objects.clear();
}

} // namespace orvane
