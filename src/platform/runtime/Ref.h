#pragma once

#include "platform/runtime/Object.h"

#include <string>
#include <type_traits>
#include <vector>

namespace orvane {

// A weak handle to an object or component: the only way to keep one across frames. It reads as
// absent once the target is destroyed, so "if it still exists" is `if (ref)`.
//
//   Ref<Button> button = &templateButton;
//   if (button) button->onClick.Invoke();
//   button->interactable = false;  // throws NullReferenceError when the button is gone
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _id(target ? target->instanceId() : ObjectId{}) {}
    Ref(T& target) : _id(target.instanceId()) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : _id(other.id()) {}

    // The target, or nullptr when it is gone.
    T* get() const { return static_cast<T*>(ObjectRegistry::Find(_id)); }
    explicit operator bool() const { return get() != nullptr; }

    T* operator->() const { return &Required(); }
    T& operator*() const { return Required(); }

    ObjectId id() const { return _id; }
    // For remapping after a copy; see ReferenceVisitor.
    ObjectId& idSlot() { return _id; }

    friend bool operator==(const Ref& a, const Ref& b) { return a._id == b._id; }

private:
    T& Required() const {
        T* target = get();
        if (!target)
            throw NullReferenceError(_id.IsNull() ? "reference is not set"
                                                  : "the referenced object has been destroyed");
        return *target;
    }

    ObjectId _id;
};

// Visits the references a component holds, so that a copy of a subtree can point its references
// into the copy. Components list their fields explicitly in `VisitReferences`:
//
//   void VisitReferences(ReferenceVisitor& visit) override { visit(label); visit(buttons); }
class ReferenceVisitor {
public:
    virtual ~ReferenceVisitor() = default;
    virtual void Visit(ObjectId& id) = 0;

    template <typename T> void operator()(Ref<T>& ref) { Visit(ref.idSlot()); }
    template <typename T> void operator()(std::vector<Ref<T>>& refs) {
        for (auto& ref : refs)
            Visit(ref.idSlot());
    }
};

} // namespace orvane
