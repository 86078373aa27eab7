#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

// Identity of a scene object or component: a slot in the registry and the generation the slot had
// when the object was registered. A stale id fails the lookup instead of reaching a reused slot.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool IsNull() const { return generation == 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

// Thrown when code reaches through a reference whose target is gone (a destroyed object, a
// component that was never set). The frame loop logs it and ends the handler that threw.
class NullReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of everything that can be referred to weakly: game objects, components, assets.
// Construction registers the object; `Unregister` (on destruction) makes every id of it stale.
// Main thread only.
class Object {
public:
    virtual ~Object();

    ObjectId instanceId() const { return _id; }
    bool IsAlive() const { return !_id.IsNull(); }

protected:
    Object();
    // A copy is a new object with an id of its own.
    Object(const Object&);
    Object& operator=(const Object&) = delete;

    // Makes the object unreachable through ids at once; its memory lives on until its owner frees it.
    void Unregister();

private:
    friend class Scene;
    ObjectId _id;
};

// The process-wide table from id to live object (one scene per process, tests run one at a time).
class ObjectRegistry {
public:
    static Object* Find(ObjectId id);
    static size_t LiveCount();

private:
    friend class Object;
    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
};

} // namespace orvane
