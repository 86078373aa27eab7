#pragma once

#include "platform/device/Log.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

// A control's event (a click, a change of value, a selection) with two kinds of listener:
//
// - persistent listeners, bound in the scene: a target component and the name of one of its
//   operations (its MessageTable), optionally with a component argument bound with them (a
//   label, say). They are part of the control's data: a copy of the control made by Instantiate
//   keeps them, with the target and the argument pointed at the copy's components when they
//   pointed into the copied subtree. A listener without an argument calls an operation that takes
//   none; one with an argument calls an operation that takes a component and passes the argument
//   (null once it is destroyed). The event's own arguments do not reach persistent listeners.
// - runtime listeners, added by code: callables that receive the event's arguments. They belong to
//   the code that added them and are not copied.
//
// Invoke calls the persistent listeners in order, then the runtime ones. Each persistent call runs
// under the scene's failure rule; a target that is gone is skipped. A runtime listener that throws
// ends the Invoke, and so the handler that raised the event. Listeners added or removed
// during an Invoke take effect from the next one.
//
//   button.onClick.AddPersistentListener(selector, "ClosePatientSelectPanel");
//   button.onClick.AddPersistentListener(board, "ForceUpdateButtons", nameLabel);
//   auto id = toggle.onValueChanged.AddListener([](bool on) { ... });
template <typename... Args> class UiEvent {
public:
    using ListenerId = uint64_t;

    struct PersistentListener {
        Ref<Component> target;
        // Shared by the copies of the control, so copying a list of buttons copies no names.
        std::shared_ptr<const std::string> operation;
        bool hasArgument = false;
        Ref<Component> argument;
    };

    UiEvent() = default;
    UiEvent(const UiEvent& other) : _persistent(other._persistent) {}
    UiEvent& operator=(const UiEvent& other) {
        _persistent = other._persistent;
        _runtime.clear();
        return *this;
    }

    void AddPersistentListener(Component& target, std::string operation) {
        _persistent.push_back(
            {Ref<Component>(target), std::make_shared<const std::string>(std::move(operation)), false, {}});
    }
    void AddPersistentListener(Component& target, std::string operation, Component& argument) {
        _persistent.push_back({Ref<Component>(target),
                               std::make_shared<const std::string>(std::move(operation)), true,
                               Ref<Component>(argument)});
    }
    const std::vector<PersistentListener>& persistentListeners() const { return _persistent; }

    ListenerId AddListener(std::function<void(Args...)> listener) {
        _runtime.push_back({++_lastId, std::move(listener)});
        return _lastId;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(_runtime, [id](const auto& entry) { return entry.first == id; });
    }
    // Removes the runtime listeners; the persistent ones stay.
    void RemoveAllListeners() { _runtime.clear(); }
    size_t listenerCount() const { return _runtime.size(); }

    void Invoke(Args... args) {
        const auto persistent = _persistent;
        const auto runtime = _runtime;
        for (const auto& listener : persistent) {
            Component* target = listener.target.get();
            if (!target)
                continue;
            Scene& scene = target->scene();
            const std::string& operation = *listener.operation;
            const bool called = listener.hasArgument
                                    ? scene.CallOperation(*target, operation, listener.argument.get())
                                    : scene.CallOperation(*target, operation);
            if (!called)
                log::Error("{} on '{}' has no operation {}", target->typeName(), target->gameObject().Path(),
                           operation);
        }
        for (const auto& [id, listener] : runtime)
            listener(args...);
    }

    void VisitReferences(ReferenceVisitor& visit) {
        for (auto& listener : _persistent) {
            visit(listener.target);
            visit(listener.argument);
        }
    }

private:
    std::vector<PersistentListener> _persistent;
    std::vector<std::pair<ListenerId, std::function<void(Args...)>>> _runtime;
    ListenerId _lastId = 0;
};

} // namespace orvane
