/*
 * Ties the call catalogue to the scene: received calls become LinkEvents, and the local player's
 * requests become commands. Constructing a component registers the receivers, and BodyFor picks
 * the body for each call that has an effect. A body looks up the scene's LinkEvents when it runs
 * and raises nothing if there is none. The nine flags share one numbering, their position in
 * kFlags, which is both the dirty bit and the order on the wire. Start fills deviceId before the
 * two requests that carry it.
 */
#include "link/NetworkController.h"

#include "link/CatalogueReceivers.h"
#include "link/IPManager.h"
#include "link/LinkEvents.h"
#include "platform/address/NetworkUri.h"
#include "platform/device/DeviceIdentifier.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkClient.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "records/CharactersToLoad.h"
#include "records/ObjectSerilazer.h"

#include <stdexcept>

namespace orvane {
namespace {

// Returns a reference into the argument list, so a body can move a value out instead of copying
// it. T must be the exact alternative the catalogue declares for that position; std::get throws on
// any other.
template <typename T> T& Argument(Arguments& arguments, size_t index) {
    return std::get<T>(arguments.at(index));
}

// An absent string array from the wire is handed on as an empty one.
StringArray OrEmpty(OptionalStringArray& array) {
    // Moves the array out of the argument, so take each argument once.
    return array ? std::move(*array) : StringArray{};
}

// The same, with absent elements as empty texts.
std::vector<std::string> Texts(OptionalStringArray& array) {
    // Keeps positions: {"a", absent, "b"} becomes {"a", "", "b"}.
    std::vector<std::string> texts;
    for (auto& text : OrEmpty(array))
        texts.push_back(text ? std::move(*text) : std::string());
    return texts;
}

std::string CurrentDeviceId() {
    return DeviceIdentifier::Current(Settings::Current());
}

template <CallName name> bool Is(std::string_view call) {
    return IsCall<NetworkController::kCalls, name>(call);
}

// What this remote does on the calls it acts on; every other call is read and dropped.
CatalogueReceivers::Body<NetworkController> BodyFor(std::string_view call) {
    if (Is<"CmdGetActivePatient">(call))
        return [](NetworkController&, Arguments&) { log::Debug("obtaining active patient..."); };
    if (Is<"RpcSetCharactersToLoadForDevice">(call))
        return [](NetworkController& controller, Arguments& arguments) {
            log::Debug("inside set characters to load for device");
            // The payload is argument 0 and the addressee argument 1. An absent addressee matches
            // no device. The comparison reads the id afresh because the deviceId field stays
            // absent until Start has run.
            const OptionalString& forDevice = Argument<OptionalString>(arguments, 1);
            if (forDevice && *forDevice == CurrentDeviceId())
                controller.LoadCharacters(Argument<ByteArray>(arguments, 0));
        };
    if (Is<"RpcSetCharactersToLoad">(call))
        return [](NetworkController& controller, Arguments& arguments) {
            log::Debug("inside set characters to load");
            controller.LoadCharacters(Argument<ByteArray>(arguments, 0));
        };
    if (Is<"RpcSetActivePatient">(call))
        return [](NetworkController& controller, Arguments& arguments) {
            const OptionalString& patientName = Argument<OptionalString>(arguments, 0);
            // An absent name is raised as an empty text, so listeners still hear of the change.
            if (LinkEvents* events = LinkEvents::In(controller.scene()))
                events->activePatient.Invoke(patientName.value_or(""));
        };
    if (Is<"RpcHoloStreamSetup">(call))
        return [](NetworkController& controller, Arguments& arguments) {
            log::Debug("Recieving hololense data...");
            if (LinkEvents* events = LinkEvents::In(controller.scene()))
                events->headsetList.Invoke(OrEmpty(Argument<OptionalStringArray>(arguments, 0)),
                                           OrEmpty(Argument<OptionalStringArray>(arguments, 1)));
        };
    if (Is<"RpcResponseSetup">(call))
        return [](NetworkController& controller, Arguments& arguments) {
            if (LinkEvents* events = LinkEvents::In(controller.scene()))
                events->responseKeys.Invoke(Texts(Argument<OptionalStringArray>(arguments, 0)));
        };
    return nullptr;
}

} // namespace

const CallCatalogue& NetworkController::Catalogue() {
    static constexpr CallCatalogue catalogue{kCalls};
    return catalogue;
}

void NetworkController::RegisterRemoteCalls(RemoteCalls& calls) {
    CatalogueReceivers::Register<NetworkController>(calls, Catalogue(), &BodyFor);
}

NetworkController::NetworkController() {
    RegisterRemoteCallsOnce<NetworkController>();
}

// ---- Flags

void NetworkController::SetFlag(int index, bool value) {
    // The index selects both the field and its dirty bit, so the numbers in the header's setters
    // must follow the order of kFlags, 0 to 8. Setting isIVEnabled from false to true uses index 3
    // and marks bit value 8; setting it to true again marks nothing.
    bool& flag = this->*kFlags[index];
    if (flag == value)
        return;
    SetDirtyBit(std::uint64_t{1} << index);
    flag = value;
}

// Two formats: the full state is nine bools with no mask, the delta a mask followed by the marked
// flags in ascending order. With isO2Enabled (2) and isRemoteActive (8) changed, the mask is 4 +
// 256 = 260 and two bools follow.
bool NetworkController::SerializeSyncVars(NetworkWriter& writer, bool forceAll) {
    if (forceAll) {
        for (auto flag : kFlags)
            writer.WriteBool(this->*flag);
        return true;
    }
    const std::uint64_t dirty = syncVarDirtyBits();
    // Written even when it is zero, since the delta reader starts by reading a mask. The return
    // value then tells that no flag followed.
    writer.WriteMask(dirty);
    bool wrote = false;
    for (int bit = 0; bit < static_cast<int>(std::size(kFlags)); ++bit) {
        if (dirty & (std::uint64_t{1} << bit)) {
            writer.WriteBool(this->*kFlags[bit]);
            wrote = true;
        }
    }
    return wrote;
}

// Mirrors SerializeSyncVars, so initialState must agree with the writer's forceAll or the reads
// fall out of step. For mask 260 it reads two bools into flags 2 and 8 and leaves the others as
// they were. Values go through SetFlag, so a received change marks the dirty bit here too.
void NetworkController::DeserializeSyncVars(NetworkReader& reader, bool initialState) {
    if (initialState) {
        for (int index = 0; index < static_cast<int>(std::size(kFlags)); ++index)
            SetFlag(index, reader.ReadBool());
        return;
    }
    const std::uint64_t dirty = reader.ReadMask();
    for (int bit = 0; bit < static_cast<int>(std::size(kFlags)); ++bit)
        if (dirty & (std::uint64_t{1} << bit))
            SetFlag(bit, reader.ReadBool());
}

// ---- Lifecycle

void NetworkController::Awake() {
    gameObject().keepAcrossScenes = true;
}

void NetworkController::Start() {
    // Must come first: both calls below send this field.
    deviceId = CurrentDeviceId();
    SetDeviceId();
    GetCharactersToLoad();
}

void NetworkController::OnDestroy() {
    // Raised for any player object that goes away, not just the local player's.
    if (LinkEvents* events = LinkEvents::In(scene()))
        events->playerGone.Invoke();
}

// Without the setting, the address is learnt toward the controller this client is connected to:
// on an isolated simulation network a public probe address has no route, and the interface that
// faces the controller is the one whose address the controller needs.
std::string NetworkController::LocalAddressProbeHost() const {
    const Settings& settings = Settings::Current();
    if (settings.Has("localAddressProbeHost"))
        return settings.GetString("localAddressProbeHost");
    const NetworkClient* client = NetworkClient::ActiveIn(scene());
    // Without the setting, a connected client with a known server address is required; there is no
    // fallback host.
    if (!client || !client->serverUri())
        throw std::runtime_error("no controller address to learn the local address toward");
    return client->serverUri()->Host();
}

void NetworkController::SetDeviceId() {
    // Checked before the address lookup, which can throw, so other players' objects never reach
    // it. A throw on the local player's object also ends Start before the patient request goes
    // out.
    if (!isLocalPlayer())
        return;
    const std::string address = IPManager::GetLocalIPAddress(LocalAddressProbeHost());
    Send<"CmdAddDevice">(std::string(kDeviceName), deviceId, address);
}

void NetworkController::GetCharactersToLoad() {
    if (isLocalPlayer())
        Send<"CmdGetCharactersToLoad">(deviceId);
}

void NetworkController::GetResposnses() {
    // NetworkHandler calls this on every controller it finds, and this check leaves the sending to
    // the local player's.
    if (!isLocalPlayer())
        return;
    Send<"CmdRemoteConnected">();
    Send<"CmdResponseSetup">();
    Send<"CmdResendHololensList">();
    const LinkEvents* events = LinkEvents::In(scene());
    // The command goes out even when no voice player id can be had; it then carries an absent
    // string.
    Send<"CmdUpdatePlayerId">(events && events->voicePlayerId ? events->voicePlayerId() : std::nullopt);
}

void NetworkController::getActivePatient() {
    if (isLocalPlayer())
        Send<"CmdGetActivePatient">();
}

void NetworkController::LoadCharacters(const ByteArray& charactersToLoad) {
    const std::string libraryName = Settings::Current().GetString("recordLibraryName");
    std::shared_ptr<CharactersToLoad> decoded =
        ObjectSerilazer::Deserialize<CharactersToLoad>(charactersToLoad, libraryName);
    // Checked before LinkEvents is looked up, so a payload without a list throws even in a scene
    // that has no listeners.
    if (!decoded || !decoded->GetPatients())
        throw std::runtime_error("the patient list payload holds no patient list");
    if (LinkEvents* events = LinkEvents::In(scene()))
        events->patientList.Invoke(decoded);
}

} // namespace orvane
