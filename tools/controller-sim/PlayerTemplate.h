#pragma once

#include <string_view>

namespace orvane {

class GameObject;
class Scene;

// The player object template that controller and remote share: an inactive object carrying
// NetworkIdentity, NetworkController (networked component 0) and NetworkVitals (1), tagged
// "Network". Both sides of a link must register the same template under the same name.
//
//   GameObject& player = PlayerTemplate::Create(scene);
//   manager.playerTemplate = &player;
class PlayerTemplate {
public:
    static constexpr std::string_view kName = "Player";

    static GameObject& Create(Scene& scene);
};

} // namespace orvane
