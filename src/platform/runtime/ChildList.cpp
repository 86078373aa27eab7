/*
 * Keeps owned children in a slot vector where a removed child leaves a null, and each child stores
 * its own slot number. Take relies on that number to avoid a search, and CloseHoles rewrites it
 * when it compacts the vector. While a ForEach walk is running, slots must not shift, so At and
 * IndexOf count past the nulls instead.
 */
#include "platform/runtime/ChildList.h"

#include "platform/runtime/GameObject.h"

#include <cassert>
#include <stdexcept>

namespace orvane {

ChildList::ChildList() = default;

// Defined here because destroying the owned pointers needs the complete GameObject type.
ChildList::~ChildList() = default;

void ChildList::Add(std::unique_ptr<GameObject> child) {
    child->_childSlot = _slots.size();
    _slots.push_back(std::move(child));
    ++_revision;
}

std::unique_ptr<GameObject> ChildList::Take(GameObject& child) {
    assert(child._childSlot < _slots.size() && _slots[child._childSlot].get() == &child);
    std::unique_ptr<GameObject> taken = std::move(_slots[child._childSlot]);
    ++_holes;
    ++_revision;
    return taken;
}

GameObject& ChildList::At(size_t index) const {
    if (CloseHoles())
        return *_slots.at(index);
    // A walk keeps the holes open: count past them.
    for (const auto& child : _slots)
        if (child && index-- == 0)
            return *child;
    throw std::out_of_range("child index out of range");
}

size_t ChildList::IndexOf(const GameObject& child) const {
    if (CloseHoles())
        return child._childSlot;
    size_t index = 0;
    for (size_t slot = 0; slot < child._childSlot; ++slot)
        if (_slots[slot])
            ++index;
    return index;
}

GameObject* ChildList::Last() const {
    // Trailing holes are dropped only outside a walk, since ForEach indexes up to the slot count
    // it read at its start.
    if (_walking == 0) {
        while (!_slots.empty() && !_slots.back()) {
            _slots.pop_back();
            --_holes;
        }
    }
    for (auto it = _slots.rbegin(); it != _slots.rend(); ++it)
        if (*it)
            return it->get();
    return nullptr;
}

std::vector<GameObject*> ChildList::ToVector() const {
    std::vector<GameObject*> children;
    children.reserve(size());
    for (const auto& child : _slots)
        if (child)
            children.push_back(child.get());
    return children;
}

bool ChildList::CloseHoles() const {
    if (_holes == 0)
        return true;
    if (_walking > 0)
        return false;
    size_t kept = 0;
    for (auto& child : _slots) {
        if (!child)
            continue;
        // Renumbered before the move, which leaves `child` null. With slots A, null, C, the last
        // goes from slot 2 to 1.
        child->_childSlot = kept;
        if (&_slots[kept] != &child)
            _slots[kept] = std::move(child);
        ++kept;
    }
    _slots.resize(kept);
    _holes = 0;
    return true;
}

} // namespace orvane
