#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Sprite.h"

#include <string_view>

namespace orvane {

class CanvasGroup;
class GameObject;
class Image;
class Scene;
class Text;

// The state of the link as the operator sees it: the status panel with its icon and text, which
// fades in while searching or after a loss and fades out two seconds after each connection. One
// second after each connection it has every NetworkController ask for the scenario data; on a
// loss it drops the fade-outs still due from earlier connections, so the panel stays up while the
// link is down. Each connection and each loss ends, after the panel's steps, with the scene's
// LinkEvents linkUp / linkLost (the remote's scene clears the response board on a loss). Main
// thread only.
class NetworkHandler final : public Component {
public:
    enum class State { connected = 0, looking = 1, disconnected = 2 };

    static constexpr std::string_view kLookingText = "<b>Searching for Orvane Controller...</b>";
    static constexpr std::string_view kConnectedText = "<b>Connected to controller successfully.</b>";
    static constexpr std::string_view kDisconnectedText =
        "Attempting to reconnect to Controller...\n <b><i>(Make sure controller is running.)</i></b>";

    // The live status component, or a new "NetworkHandler" object with one (which has no scene
    // references, so its steps fail and are logged).
    static NetworkHandler& Instances(Scene& scene);

    State state = State::looking;
    Ref<GameObject> networkingPanel;
    Ref<CanvasGroup> networkingCanvas;
    Ref<Image> networkImage;
    Sprite connected;
    Sprite looking;
    Sprite disconnected;
    Ref<Text> Description;
    Ref<GameObject> blackBackdropPanel;

    void Awake() override;
    void Start() override;

    void OnConnected();
    void OnDisconnected();
    void FadeInNetworkingPanel();
    void FadeOutNetworkingPanel();
    // Every NetworkController in the scene asks for the scenario data (only the local player's sends).
    void GetResponses();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override;

private:
    void ShowPanelForFadeIn();

    static inline Ref<NetworkHandler> _instance;
};

} // namespace orvane
