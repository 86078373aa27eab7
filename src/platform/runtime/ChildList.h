#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

class GameObject;

// The ordered children of one object, or the scene's roots. Taking a child out leaves a hole that
// is closed later in one pass (when an index is asked for, or at the frame's end), so clearing a
// list of n siblings costs O(n) rather than O(n²). Counts, indices and enumeration never see the
// holes. Each child knows its slot, so taking it out is O(1). Main thread only.
//
//   list.Add(std::move(object));      // the last child
//   auto owned = list.Take(*object);  // leaves a hole; size() no longer counts it
//   list.At(0);                       // closes the holes first
class ChildList {
public:
    ChildList();
    ~ChildList();
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    // Appends `child` as the last one.
    void Add(std::unique_ptr<GameObject> child);
    void Reserve(size_t count) { _slots.reserve(count); }
    // Takes `child` (which must be in this list) out, leaving a hole.
    std::unique_ptr<GameObject> Take(GameObject& child);

    size_t size() const { return _slots.size() - _holes; }
    // Changes whenever a child is added or taken out, and when MarkChanged is called.
    uint64_t revision() const { return _revision; }
    // Something about one child changed that watchers of the list care about (its active flag,
    // its components).
    void MarkChanged() { ++_revision; }
    bool empty() const { return size() == 0; }
    bool hasHoles() const { return _holes > 0; }

    // The child at `index` among those present; throws std::out_of_range past the end.
    GameObject& At(size_t index) const;
    // The index of `child` (which must be in this list) among those present.
    size_t IndexOf(const GameObject& child) const;
    // The last child present, or null.
    GameObject* Last() const;
    // The children present, in order.
    std::vector<GameObject*> ToVector() const;

    // Visits the children present when the walk begins, in order; a child taken out during the walk
    // is skipped, one added is not visited. Holes stay open while a walk is under way.
    template <typename F> void ForEach(F&& visit) const;
    // Every slot in order, holes (null) included: for walks that run no outside code.
    const std::vector<std::unique_ptr<GameObject>>& slots() const { return _slots; }

    // Closes the holes and renumbers the slots, unless a walk is under way. True when no hole is
    // left. Frees nothing: a hole owns nothing.
    bool CloseHoles() const;

private:
    class WalkScope {
    public:
        explicit WalkScope(const ChildList& list) : _list(list) { ++_list._walking; }
        ~WalkScope() { --_list._walking; }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        const ChildList& _list;
    };

    // Closing holes changes no observable order or count, so the read accessors may do it.
    mutable std::vector<std::unique_ptr<GameObject>> _slots;
    mutable size_t _holes = 0;
    mutable int _walking = 0;
    uint64_t _revision = 0;
};

template <typename F> void ChildList::ForEach(F&& visit) const {
    const WalkScope walk(*this);
    const size_t count = _slots.size();
    for (size_t i = 0; i < count; ++i)
        if (GameObject* child = _slots[i].get())
            visit(*child);
}

} // namespace orvane
