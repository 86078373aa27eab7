#pragma once

#include <mutex>
#include <unordered_map>

namespace orvane {

class Scene;

// Which client (or server) is active in which scene, so that a networked component can ask "is a
// client active here?" and reach it without holding a pointer. Per scene rather than per process,
// because one process may run a server scene and a client scene side by side (the tests do).
//
// Any thread (scenes of one process may run on different threads).
template <typename Peer> class ActivePeers {
public:
    static void Set(const Scene& scene, Peer& peer) {
        std::lock_guard lock(Mutex());
        Map()[&scene] = &peer;
    }
    // Forgets `peer`, if it is the one registered for `scene`.
    static void Clear(const Scene& scene, const Peer& peer) {
        std::lock_guard lock(Mutex());
        if (const auto found = Map().find(&scene); found != Map().end() && found->second == &peer)
            Map().erase(found);
    }
    static Peer* Find(const Scene& scene) {
        std::lock_guard lock(Mutex());
        const auto found = Map().find(&scene);
        return found == Map().end() ? nullptr : found->second;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::unordered_map<const Scene*, Peer*>& Map() {
        static std::unordered_map<const Scene*, Peer*> map;
        return map;
    }
};

} // namespace orvane
