#pragma once

#include "platform/net/ConnectionId.h"
#include "platform/runtime/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

class NetworkBehaviour;

// Makes its object a networked object: the id both sides know it by, who owns it, and its
// networked components (the NetworkBehaviours on the same object, in component order, which is
// the order of the wire's component indices).
//
// The library sets the fields when it spawns the object (NetworkServer on the server, NetworkClient
// on a client); a template's identity is unspawned (net id 0). Main thread only.
//
//   NetworkIdentity* identity = player.GetComponent<NetworkIdentity>();
//   if (identity->isLocalPlayer()) ...
class NetworkIdentity final : public Component {
public:
    std::uint32_t netId() const { return _netId; }
    bool isSpawned() const { return _netId != 0; }
    // Client side: this client's own player object.
    bool isLocalPlayer() const { return _isLocalPlayer; }
    // Client side: this client owns the object and may send its commands.
    bool isOwned() const { return _isOwned; }
    // Server side: the owning client's connection; None on clients and for unowned objects.
    ConnectionId connectionToClient() const { return _connectionToClient; }
    // The registered template the object was copied from.
    const std::string& templateName() const { return _templateName; }

    std::vector<NetworkBehaviour*> NetworkBehaviours() const;
    // nullptr when the object has no networked component at `index`.
    NetworkBehaviour* NetworkBehaviourAt(std::int32_t index) const;
    // The index of `behaviour` among the networked components; −1 when it is not one of them.
    std::int32_t IndexOf(const NetworkBehaviour& behaviour) const;

private:
    friend class NetworkClient;
    friend class NetworkServer;

    std::uint32_t _netId = 0;
    bool _isLocalPlayer = false;
    bool _isOwned = false;
    ConnectionId _connectionToClient = ConnectionId::None;
    std::string _templateName;
};

} // namespace orvane
