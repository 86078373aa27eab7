#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace orvane {

// The app-start component, one per process: its object also carries MicrophoneAndroidPermissions.
// A second one destroys its own object when it is created; Instance makes an "EKGManager" object
// with a GameManager when none is registered.
//
// Main thread only.
//
//   GameManager& manager = GameManager::Instance(scene());
class GameManager : public Component {
public:
    static GameManager& Instance(Scene& scene);

    void Awake() override;
    void OnDestroy() override;

private:
    static inline Ref<GameManager> _instance;
};

} // namespace orvane
