#pragma once

#include "platform/runtime/Object.h"

#include <memory>
#include <vector>

namespace orvane {

// A shared data asset that lives outside the scene (settings tables and the like).
class ScriptableObject : public Object {
public:
    ~ScriptableObject() override = default;
};

// Every asset loaded in the process, hidden ones included. Main thread only.
class LoadedAssets {
public:
    static ScriptableObject& Load(std::unique_ptr<ScriptableObject> asset);
    static void UnloadAll();

    template <typename T> static std::vector<T*> FindObjectsOfTypeAll() {
        std::vector<T*> found;
        for (const auto& asset : Assets())
            if (auto* typed = dynamic_cast<T*>(asset.get()))
                found.push_back(typed);
        return found;
    }

private:
    static std::vector<std::unique_ptr<ScriptableObject>>& Assets();
};

} // namespace orvane
