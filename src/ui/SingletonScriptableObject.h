#pragma once

#include "platform/runtime/LoadedAssets.h"
#include "platform/runtime/Ref.h"

namespace orvane {

// Base of a shared settings asset of which one is loaded: T derives from
// SingletonScriptableObject<T>. Instance() finds the first loaded asset of type T (hidden ones
// included) the first time it is asked and keeps it; it is null while none is loaded, and again
// once the kept asset is unloaded.
//
//   class Palette : public SingletonScriptableObject<Palette> { ... };
//   if (Palette* palette = Palette::Instance()) ...
template <typename T> class SingletonScriptableObject : public ScriptableObject {
public:
    static T* Instance() {
        if (!_instance) {
            const auto found = LoadedAssets::FindObjectsOfTypeAll<T>();
            if (!found.empty())
                _instance = found.front();
        }
        return _instance.get();
    }

private:
    static inline Ref<T> _instance;
};

} // namespace orvane
