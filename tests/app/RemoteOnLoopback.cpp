/*
 * Runs the remote's scene and a controller's server as two worlds on one thread, so neither end
 * advances unless a frame is run for it here. Patient lists and response keys are dispatched
 * straight to the remote's player object without crossing the socket, while presses do travel over
 * loopback and come back through the command observer into `_sent`. Waiting for the link or for a
 * response therefore goes through PumpUntil, which steps both worlds in turn.
 */
#include "app/RemoteOnLoopback.h"

#include "PlayerTemplate.h"
#include "app/RemoteScene.h"
#include "controls/ButtonMetaData.h"
#include "controls/ControlsScene.h"
#include "controls/PatientManager.h"
#include "controls/ResponseManager.h"
#include "link/CatalogueReceivers.h"
#include "link/CustomNetworkManager.h"
#include "link/NetworkController.h"
#include "link/NetworkHandler.h"
#include "link/NetworkVitals.h"
#include "platform/net/CallDispatcher.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/WriterPool.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toast.h"
#include "records/CharactersToLoad.h"
#include "records/ObjectSerilazer.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <cstdlib>

namespace orvane::testing {

namespace {

constexpr auto kWait = std::chrono::seconds(10); // the watchdog of every wait

ByteArray PatientPayload(const PatientRows& rows) {
    return ObjectSerilazer::SerializeToByteArray(Patients(rows));
}

// An absent string becomes an empty one, so the recorded responses do not tell the two apart.
std::string TextOf(const ArgumentValue& value) {
    const auto& text = std::get<OptionalString>(value);
    return text ? *text : std::string();
}

// The fold writes the arguments from left to right, which must be the order the call's handler
// reads them in. The bytes are copied out because the writer is only borrowed from the pool and is
// given up on return.
template <typename... Args> std::vector<std::uint8_t> ArgumentBlock(const Args&... args) {
    PooledWriter writer = WriterPool::Shared().Borrow();
    (WriteArgument(*writer, args), ...);
    const auto data = writer->Data();
    return {data.begin(), data.end()};
}

} // namespace

RemoteOnLoopback::RemoteOnLoopback() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1); // no sound device is needed, and none may be there
    RemoteSceneOptions options;
    // A free UDP port keeps discovery clear of whatever else is running on the machine.
    options.discoveryPort = static_cast<std::uint16_t>(test::FreeLoopbackPort(test::PortKind::Udp));
    options.broadcastAddress = "127.255.255.255";
    options.keepScreenAwake = false;
    RemoteScene::Build(remote.scene, remote.queue, options);
    _link = remote.scene.FindObjectOfType<CustomNetworkManager>();

    GameObject& holder = controller.scene.CreateGameObject("NetworkManager");
    // The object stays inactive until the template, address and queue are set, so the manager does
    // not become active half configured.
    holder.SetActive(false);
    _server = &holder.AddComponent<NetworkManager>();
    _server->playerTemplate = &PlayerTemplate::Create(controller.scene);
    _server->listenAddress = "127.0.0.1";
    _server->mainThreadQueue = &controller.queue;
    holder.SetActive(true);

    // The observer captures `this`, so it must be removed before this object goes. Arguments 0 and
    // 1 are the patient and the response, in the order of SentResponse's fields.
    CatalogueReceivers::SetServerCommandObserver([this](NetworkBehaviour&, const CallCatalogue&,
                                                        const CatalogueCall& call, const Arguments& arguments,
                                                        ConnectionId) {
        if (call.name == "CmdResponseTrigger")
            _sent.push_back({TextOf(arguments.at(0)), TextOf(arguments.at(1))});
    });
    remote.Frame();
    controller.Frame();
    // Port 0 lets the system choose a free one; the port actually bound is kept for Connect and
    // for a later Reconnect. A failure here is not reported directly, it leaves linked() false.
    if (_link && _server->StartServer(0)) {
        _serverPort = _server->server().port();
        Connect();
    }
}

RemoteOnLoopback::~RemoteOnLoopback() {
    // Cleared before either end stops, so no late command can reach `_sent` during the shutdown.
    CatalogueReceivers::SetServerCommandObserver(nullptr);
    if (_link)
        _link->StopClient();
    _server->StopServer();
}

bool RemoteOnLoopback::linked() const {
    return LocalController() != nullptr;
}

NetworkController* RemoteOnLoopback::LocalController() const {
    NetworkIdentity* local = _link ? _link->client().localPlayer() : nullptr;
    return local ? local->GetComponent<NetworkController>() : nullptr;
}

// The condition is tested before the clock and before any frame, so one that already holds returns
// true without advancing either world. The wait of up to 1 ms per pass keeps the loop from
// spinning while packets are under way.
bool RemoteOnLoopback::PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        controller.Frame();
        remote.Frame();
        remote.queue.WaitForPost(std::chrono::milliseconds(1));
    }
    return true;
}

// Needs `_link` to be set. A client that cannot start gives false at once, without the ten-second
// wait.
bool RemoteOnLoopback::Connect() {
    if (!_link->StartClient("enet://127.0.0.1:" + std::to_string(_serverPort)))
        return false;
    // Connected, with the own player object past its first frame (it has announced the remote).
    return PumpUntil([&] {
        const NetworkController* local = LocalController();
        return local && local->deviceId.has_value();
    });
}

void RemoteOnLoopback::Receive(const char* call, const std::vector<std::uint8_t>& arguments) {
    // Looked up for every call, since the player object does not outlive a lost link and a
    // reconnection brings another.
    NetworkController* local = LocalController();
    if (!local)
        return; // nothing reaches a remote without a link
    // The net id and component index address the one component, and the call id is derived from
    // the class and call names, so `call` must be spelt exactly as it is registered.
    const CallEnvelope envelope{local->netId(), local->ComponentIndex(),
                                RemoteCalls::CallId(NetworkController::kClassName, call), arguments};
    CallDispatcher::Dispatch(CallDispatcher::Side::Client, RemoteCallKind::ClientCall, envelope,
                             _link->client().spawned(), EnetTransport::kServerConnection);
}

void RemoteOnLoopback::SendPatients(const PatientRows& patients) {
    Receive("RpcSetCharactersToLoad", ArgumentBlock(PatientPayload(patients)));
}

void RemoteOnLoopback::SendPatientsForDevice(const PatientRows& patients, const std::string& deviceId) {
    Receive("RpcSetCharactersToLoadForDevice",
            ArgumentBlock(PatientPayload(patients), OptionalString(deviceId)));
}

void RemoteOnLoopback::SendResponses(const std::vector<std::string>& keys) {
    Receive("RpcResponseSetup", ArgumentBlock(std::optional<std::vector<std::string>>(keys)));
}

bool RemoteOnLoopback::DropLink() {
    _server->StopServer();
    const NetworkHandler* handler = remote.scene.FindObjectOfType<NetworkHandler>();
    // Both are awaited: the player object must be gone and the handler must have registered the
    // loss, so a test can check the screen straight afterwards.
    return PumpUntil([&] { return !linked() && handler->state == NetworkHandler::State::disconnected; });
}

// The server returns on the port it had before; if it cannot, no connection is tried.
bool RemoteOnLoopback::Reconnect() {
    return _server->StartServer(_serverPort) && Connect();
}

bool RemoteOnLoopback::PickPatient(std::size_t index) {
    PatientManager* selector = PatientManager::ins();
    std::vector<Button*> buttons;
    // Empty references are skipped, so `index` counts the remaining buttons: with one empty entry
    // followed by two buttons, index 1 is the second button.
    for (const Ref<GameObject>& button : selector->allPatients())
        if (button)
            buttons.push_back(button->GetComponent<Button>());
    if (index >= buttons.size())
        return false;
    if (!selector->patientPanel->activeInHierarchy())
        selector->patientNameText->GetComponent<Button>()->Press(); // the header opens the panel
    return buttons[index]->Press();
}

std::optional<std::string> RemoteOnLoopback::PressResponse(std::size_t index) {
    ResponseManager* board = ResponseManager::Instance();
    if (index >= board->responseButtons.size())
        return std::nullopt;
    // Held as a Ref and tested again before the press, because the frames run below may destroy
    // the button.
    Ref<GameObject> button = board->responseButtons[index];
    // The button's first frame, and an empty notice queue so that the press's own notice shows.
    Toast& toast = Toast::Of(remote.scene);
    remote.Frame();
    while (toast.Current())
        remote.Frame(Toast::kDefaultDuration);
    if (!button || !button->GetComponent<Button>()->Press())
        return std::nullopt;
    // No frame runs between the press and this read, so the notice found is the one the press
    // raised.
    if (const Toast::Notice* notice = toast.Current())
        return notice->text;
    return std::nullopt;
}

std::string RemoteOnLoopback::Header() const {
    return PatientManager::ins()->patientNameText->text;
}

std::vector<BoardButton> RemoteOnLoopback::Board() const {
    std::vector<BoardButton> buttons;
    for (const Ref<GameObject>& button : ResponseManager::Instance()->responseButtons) {
        // Patient and response come from the data behind the button, not its label, and the two
        // can differ: "Help Me" on the button goes out as "Help me".
        const auto& data = *button->GetComponent<ButtonMetaData>();
        buttons.push_back({button->GetComponentInChildren<Text>(true)->text,
                           data.dataForControllerPatientName, data.dataForControllerCannedResponse});
    }
    return buttons;
}

std::vector<std::string> RemoteOnLoopback::PatientButtons() const {
    std::vector<std::string> names;
    for (const Ref<GameObject>& button : PatientManager::ins()->allPatients())
        if (button)
            names.push_back(button->GetComponentInChildren<Text>(true)->text);
    return names;
}

// `_sent` is never emptied, so `count` is the total since construction, reconnections included.
// More than `count` also passes, so tests compare the whole of sent() afterwards.
bool RemoteOnLoopback::WaitForSent(std::size_t count) {
    return PumpUntil([&] { return _sent.size() >= count; });
}

} // namespace orvane::testing
