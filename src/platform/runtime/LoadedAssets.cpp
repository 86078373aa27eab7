/*
 * One process-wide list owns the assets; references from Load last until UnloadAll, since growth
 * moves only the owning pointers.
 */
#include "platform/runtime/LoadedAssets.h"

namespace orvane {

std::vector<std::unique_ptr<ScriptableObject>>& LoadedAssets::Assets() {
    static std::vector<std::unique_ptr<ScriptableObject>> assets;
    return assets;
}

ScriptableObject& LoadedAssets::Load(std::unique_ptr<ScriptableObject> asset) {
    Assets().push_back(std::move(asset));
    return *Assets().back();
}

void LoadedAssets::UnloadAll() {
    Assets().clear();
}

} // namespace orvane
