#pragma once

#include "platform/net/NetworkIdentity.h"
#include "platform/runtime/Ref.h"

#include <cstdint>
#include <map>
#include <vector>

namespace orvane {

class Scene;

// The networked objects one side has spawned, by net id, held weakly: an object that scene code
// destroys behind the library's back reads as absent and is reported by TakeVanished. Kept in net
// id order, so objects are shown to a newcomer in the order they were made. Main thread only.
class SpawnedObjects {
public:
    void Add(NetworkIdentity& identity) { _objects[identity.netId()] = &identity; }
    // nullptr for an id that is unknown or whose object is gone.
    NetworkIdentity* Find(std::uint32_t netId) const;
    // Forgets the id; returns the object if it still lives.
    NetworkIdentity* Remove(std::uint32_t netId);
    // The live objects, in net id order.
    std::vector<NetworkIdentity*> Live() const;
    // Forgets the objects that were destroyed without Remove and returns their ids.
    std::vector<std::uint32_t> TakeVanished();
    // Destroys every live object and forgets them all.
    void DestroyAll(Scene& scene);
    std::size_t size() const { return _objects.size(); }

private:
    std::map<std::uint32_t, Ref<NetworkIdentity>> _objects;
};

} // namespace orvane
