/*
 * Keeps at most one registered instance in a static reference, which Awake claims or else destroys
 * its own object, and which OnDestroy gives up.
 */
#include "voice/GameManager.h"

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"

namespace orvane {

GameManager& GameManager::Instance(Scene& scene) {
    if (GameManager* registered = _instance.get())
        return *registered;
    return scene.CreateGameObject("EKGManager").AddComponent<GameManager>();
}

void GameManager::Awake() {
    if (_instance && _instance.get() != this) {
        scene().Destroy(gameObject());
        return;
    }
    _instance = this;
}

void GameManager::OnDestroy() {
    // A destroyed duplicate must leave the first one's registration alone.
    if (_instance.get() == this)
        _instance = nullptr;
}

} // namespace orvane
