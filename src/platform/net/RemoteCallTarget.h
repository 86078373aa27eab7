#pragma once

namespace orvane {

// What a remote call is delivered to. The networked component base derives from it, so the call
// registry can hand a receiver its target without knowing the component runtime; the receiver
// casts to its own class (`dynamic_cast<NetworkController&>(target)`, a cast error when the
// target is some other class).
class RemoteCallTarget {
public:
    virtual ~RemoteCallTarget() = default;
};

} // namespace orvane
