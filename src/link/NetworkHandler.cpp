#include "link/NetworkHandler.h"

#include "link/LinkEvents.h"
#include "link/NetworkController.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace orvane {

NetworkHandler& NetworkHandler::Instances(Scene& scene) {
    if (NetworkHandler* live = _instance.get())
        return *live;
    // _instance is not set here; the new component enters itself there in its own Awake.
    return scene.CreateGameObject("NetworkHandler").AddComponent<NetworkHandler>();
}

const MessageTable& NetworkHandler::Messages() const {
    // These names match the strings given to Invoke in OnConnected and GetResponses, so renaming a
    // method means changing both places.
    static const auto table = MessageTable::Of<NetworkHandler>({
        {"GetResponses", &NetworkHandler::GetResponses},
        {"FadeOutNetworkingPanel", &NetworkHandler::FadeOutNetworkingPanel},
    });
    return table;
}

void NetworkHandler::VisitReferences(ReferenceVisitor& visit) {
    visit(networkingPanel);
    visit(networkingCanvas);
    visit(networkImage);
    visit(Description);
    visit(blackBackdropPanel);
}

void NetworkHandler::Awake() {
    // The first component stays the instance; a later one destroys its whole object, not just
    // itself.
    if (_instance && _instance.get() != this)
        scene().Destroy(gameObject());
    else
        _instance = this;
    networkingCanvas = networkingPanel->GetComponent<CanvasGroup>();
}

void NetworkHandler::Start() {
    state = State::looking;
    networkImage->sprite = looking;
    Description->text = kLookingText;
    FadeInNetworkingPanel();
}

void NetworkHandler::OnConnected() {
    state = State::connected;
    networkImage->sprite = connected;
    if (Description->text.find("succe") == std::string::npos)
        FadeInNetworkingPanel();
    Description->text = kConnectedText;
    Invoke("FadeOutNetworkingPanel", 2.0);
    Invoke("GetResponses", 1.0);
    if (LinkEvents* events = LinkEvents::In(scene()))
        events->linkUp.Invoke();
}

void NetworkHandler::OnDisconnected() {
    state = State::disconnected;
    // The lost connection's fade-out must not hide the reconnect text while the link is down.
    CancelInvoke("FadeOutNetworkingPanel");
    networkImage->sprite = disconnected;
    FadeInNetworkingPanel();
    Description->text = kDisconnectedText;
    if (LinkEvents* events = LinkEvents::In(scene()))
        events->linkLost.Invoke();
}

void NetworkHandler::ShowPanelForFadeIn() {
    blackBackdropPanel->SetActive(true);
    RectTransform* panelRect = networkingPanel->GetComponent<RectTransform>();
    if (!panelRect)
        throw NullReferenceError("the networking panel has no RectTransform");
    // The fade starts from 85 % size and zero alpha. Both are set before the object is activated,
    // so the panel does not flash up at full size first.
    panelRect->localScale = {0.85f, 0.85f, 0.85f};
    networkingCanvas->alpha = 0;
    networkingPanel->SetActive(true);
}

// A missing reference on the way makes the panel show without the fade; a failure while doing
// that ends the caller's handling.
void NetworkHandler::FadeInNetworkingPanel() {
    try {
        if (networkingPanel->activeInHierarchy())
            return;
        ShowPanelForFadeIn();
        scene().SendMessage(*networkingPanel, "FadeInPanel", SendMessageOptions::DontRequireReceiver);
    } catch (const NullReferenceError&) {
        ShowPanelForFadeIn();
    }
}

void NetworkHandler::FadeOutNetworkingPanel() {
    try {
        scene().SendMessage(*networkingPanel, "FadeOutPanel", SendMessageOptions::DontRequireReceiver);
        // Only the backdrop is switched off at once; the panel object stays active so that its
        // fade can run.
        blackBackdropPanel->SetActive(false);
    } catch (const NullReferenceError&) {
        blackBackdropPanel->SetActive(false);
        networkingPanel->SetActive(false);
    }
}

// Over a lossy link the player object can arrive after the first try; without it nothing asks for
// the board, so the request is tried again while the link is up.
void NetworkHandler::GetResponses() {
    bool asked = false;
    for (NetworkController* controller : scene().FindObjectsOfType<NetworkController>()) {
        // The flag records whether the local player's controller was among those found; the
        // request below still goes to every controller.
        asked = asked || controller->isLocalPlayer();
        controller->GetResposnses();
    }
    // The retries end once the local player is found or the state leaves connected. If it turns up
    // on the third try, the tries ran 1.0, 1.5 and 2.0 seconds after the connect.
    if (!asked && state == State::connected)
        Invoke("GetResponses", 0.5);
}

} // namespace orvane
