#include "link/NetworkController.h"

#include "link/CatalogueReceivers.h"
#include "link/IPManager.h"
#include "link/LinkEvents.h"
#include "platform/device/DeviceIdentifier.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkUri.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "records/CharactersToLoad.h"
#include "records/ObjectSerilazer.h"

#include <stdexcept>

namespace orvane {
namespace {

using enum ArgumentType;
constexpr auto kCommand = RemoteCallKind::Command;
constexpr auto kClientCall = RemoteCallKind::ClientCall;

const CallCatalogue kCatalogue{
    "NetworkController",
    {
        {"CmdAddDevice", kCommand, {{"device", String}, {"deviceId", String}, {"ipAddress", String}}},
        {"CmdPlayingClip", kCommand, {{"clipDetails", String}}},
        {"CmdSetTreatment", kCommand, {{"treatmentName", String}}},
        {"CmdAddNote", kCommand, {{"type", String}, {"note", String}}},
        {"CmdSendVentParameters", kCommand, {{"ventMsg", String}}},
        {"CmdGetTreatmentsToLoad", kCommand, {{"patientName", String}, {"patientNameWithModelType", String}}},
        {"CmdSetHololensOneMode", kCommand, {}},
        {"CmdGetInactiveAccessoriesForPatient", kCommand,
         {{"patientName", String}, {"patientNameWithModelType", String}}},
        {"CmdSetActivePatientFromOrvaneTalk", kCommand, {{"patientName", String}, {"iAmRemote", Bool}}},
        {"CmdGetActivePatient", kCommand, {}},
        {"CmdUpdatePlayerId", kCommand, {{"voicePlayerId", String}}},
        {"CmdResponseTrigger", kCommand, {{"patientName", String}, {"response", String}}},
        {"CmdRemoteConnected", kCommand, {}},
        {"CmdResponseSetup", kCommand, {}},
        {"CmdResendHololensList", kCommand, {}},
        {"CmdGetCharactersToLoad", kCommand, {{"_deviceId", String}}},
        {"CmdGetCharacterClothingOnLoad", kCommand,
         {{"patientNameWithIndex", String}, {"patientNameWithModelType", String}}},

        {"RpcPlayAudioForPatient", kClientCall, {{"patient", String}, {"response", String}}},
        {"RpcInitTreatments", kClientCall,
         {{"o2", Bool},
          {"ecg", Bool},
          {"aed", Bool},
          {"iv", Bool},
          {"nrmlSaline", Bool},
          {"aspirin", Bool},
          {"capno", Bool},
          {"ekg12", Bool}}},
        {"RpcSetInactiveAccessories", kClientCall, {{"patientName", String}, {"inactiveAccessories", Strings}}},
        {"RpcSetCharactersToLoadForDevice", kClientCall, {{"charactersToLoad", Bytes}, {"deviceId", String}}},
        {"RpcSetCharactersToLoad", kClientCall, {{"charactersToLoad", Bytes}}},
        {"RpcSetActivePatient", kClientCall, {{"patientName", String}}},
        {"RpcSetClinicalStates", kClientCall, {{"patientClinicalStates", Bytes}}},
        {"RpcUpdateCharacterClothing", kClientCall, {{"patientName", String}, {"clothingType", Int}}},
        {"RpcSetPlayerId", kClientCall, {{"playerId", String}}},
        {"RpcSetMinVol", kClientCall, {{"minVolume", Float}}},
        {"RpcChangeModel", kClientCall, {{"serverMsg", String}}},
        {"RpcTreatment", kClientCall, {{"serverMsg", String}}},
        {"RpcPlayAnimation", kClientCall, {{"serverMsg", String}}},
        {"RpcPlayDefib", kClientCall, {{"patientName", String}}},
        {"RpcPlayAudio", kClientCall, {{"serverMsg", String}}},
        {"RpcSetVoiceCommands", kClientCall, {{"voiceCommands", Strings}}},
        {"RpcRemoveTreatments", kClientCall, {}},
        {"RpcAllowCharacterToLoad", kClientCall, {}},
        {"RpcHoloStreamSetup", kClientCall, {{"deviceName", Strings}, {"deviceIP", Strings}}},
        {"RpcResponseSetup", kClientCall, {{"cannedResponses", Strings}}},
        {"RpcResponseTrigger", kClientCall, {{"response", String}}},
        {"RpcRemoveCharacterItem", kClientCall, {{"patientName", String}, {"item", String}}},
        {"RpcAddCharacterItem", kClientCall, {{"patientName", String}, {"item", String}}},
        {"RpcTreatmentToLoad", kClientCall, {{"patientName", String}, {"treatmentsToLoad", Strings}}},
    },
};

template <typename T> T& Argument(Arguments& arguments, size_t index) { return std::get<T>(arguments.at(index)); }

// An absent string array from the wire is handed on as an empty one.
StringArray OrEmpty(OptionalStringArray& array) { return array ? std::move(*array) : StringArray{}; }

// The same, with absent elements as empty texts.
std::vector<std::string> Texts(OptionalStringArray& array) {
    std::vector<std::string> texts;
    for (auto& text : OrEmpty(array))
        texts.push_back(text ? std::move(*text) : std::string());
    return texts;
}

std::string CurrentDeviceId() { return DeviceIdentifier::Current(Settings::Current()); }

// What this remote does on the calls it acts on; every other call is read and dropped.
CatalogueReceivers::Body<NetworkController> BodyFor(std::string_view call) {
    if (call == "CmdGetActivePatient")
        return [](NetworkController&, Arguments&) { log::Debug("obtaining active patient..."); };
    if (call == "RpcSetCharactersToLoadForDevice")
        return [](NetworkController& controller, Arguments& arguments) {
            log::Debug("inside set characters to load for device");
            const OptionalString& forDevice = Argument<OptionalString>(arguments, 1);
            if (forDevice && *forDevice == CurrentDeviceId())
                controller.LoadCharacters(Argument<ByteArray>(arguments, 0));
        };
    if (call == "RpcSetCharactersToLoad")
        return [](NetworkController& controller, Arguments& arguments) {
            log::Debug("inside set characters to load");
            controller.LoadCharacters(Argument<ByteArray>(arguments, 0));
        };
    if (call == "RpcSetActivePatient")
        return [](NetworkController& controller, Arguments& arguments) {
            const OptionalString& patientName = Argument<OptionalString>(arguments, 0);
            if (LinkEvents* events = LinkEvents::In(controller.scene()))
                events->activePatient.Invoke(patientName.value_or(""));
        };
    if (call == "RpcHoloStreamSetup")
        return [](NetworkController& controller, Arguments& arguments) {
            log::Debug("Recieving hololense data...");
            if (LinkEvents* events = LinkEvents::In(controller.scene()))
                events->headsetList.Invoke(OrEmpty(Argument<OptionalStringArray>(arguments, 0)),
                                           OrEmpty(Argument<OptionalStringArray>(arguments, 1)));
        };
    if (call == "RpcResponseSetup")
        return [](NetworkController& controller, Arguments& arguments) {
            if (LinkEvents* events = LinkEvents::In(controller.scene()))
                events->responseKeys.Invoke(Texts(Argument<OptionalStringArray>(arguments, 0)));
        };
    return nullptr;
}

} // namespace

const CallCatalogue& NetworkController::Catalogue() { return kCatalogue; }

void NetworkController::RegisterRemoteCalls(RemoteCalls& calls) {
    CatalogueReceivers::Register<NetworkController>(calls, kCatalogue, &BodyFor);
}

NetworkController::NetworkController() { RegisterRemoteCallsOnce<NetworkController>(); }

// ---- Flags

void NetworkController::SetFlag(int index, bool value) {
    bool& flag = this->*kFlags[index];
    if (flag == value)
        return;
    SetDirtyBit(std::uint64_t{1} << index);
    flag = value;
}

bool NetworkController::SerializeSyncVars(NetworkWriter& writer, bool forceAll) {
    if (forceAll) {
        for (auto flag : kFlags)
            writer.WriteBool(this->*flag);
        return true;
    }
    const std::uint64_t dirty = syncVarDirtyBits();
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

void NetworkController::Awake() { gameObject().keepAcrossScenes = true; }

void NetworkController::Start() {
    deviceId = CurrentDeviceId();
    SetDeviceId();
    GetCharactersToLoad();
}

void NetworkController::OnDestroy() {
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
    if (!client || !client->serverUri())
        throw std::runtime_error("no controller address to learn the local address toward");
    return client->serverUri()->Host();
}

void NetworkController::SetDeviceId() {
    if (!isLocalPlayer())
        return;
    const std::string address = IPManager::GetLocalIPAddress(LocalAddressProbeHost());
    CmdAddDevice(std::string(kDeviceName), deviceId, address);
}

void NetworkController::GetCharactersToLoad() {
    if (isLocalPlayer())
        CmdGetCharactersToLoad(deviceId);
}

void NetworkController::GetResposnses() {
    if (!isLocalPlayer())
        return;
    CmdRemoteConnected();
    CmdResponseSetup();
    CmdResendHololensList();
    const LinkEvents* events = LinkEvents::In(scene());
    CmdUpdatePlayerId(events && events->voicePlayerId ? events->voicePlayerId() : std::nullopt);
}

void NetworkController::getActivePatient() {
    if (isLocalPlayer())
        CmdGetActivePatient();
}

void NetworkController::LoadCharacters(const ByteArray& charactersToLoad) {
    const std::string libraryName = Settings::Current().GetString("recordLibraryName");
    std::shared_ptr<CharactersToLoad> decoded = ObjectSerilazer::Deserialize<CharactersToLoad>(charactersToLoad, libraryName);
    if (!decoded || !decoded->GetPatients())
        throw std::runtime_error("the patient list payload holds no patient list");
    if (LinkEvents* events = LinkEvents::In(scene()))
        events->patientList.Invoke(decoded);
}

// ---- Senders

void NetworkController::CmdAddDevice(const OptionalString& device, const OptionalString& forDevice,
                                     const OptionalString& ipAddress) {
    Command("CmdAddDevice", device, forDevice, ipAddress);
}
void NetworkController::CmdPlayingClip(const OptionalString& clipDetails) { Command("CmdPlayingClip", clipDetails); }
void NetworkController::CmdSetTreatment(const OptionalString& treatmentName) {
    Command("CmdSetTreatment", treatmentName);
}
void NetworkController::CmdAddNote(const OptionalString& type, const OptionalString& note) {
    Command("CmdAddNote", type, note);
}
void NetworkController::CmdSendVentParameters(const OptionalString& ventMsg) {
    Command("CmdSendVentParameters", ventMsg);
}
void NetworkController::CmdGetTreatmentsToLoad(const OptionalString& patientName,
                                               const OptionalString& patientNameWithModelType) {
    Command("CmdGetTreatmentsToLoad", patientName, patientNameWithModelType);
}
void NetworkController::CmdSetHololensOneMode() { Command("CmdSetHololensOneMode"); }
void NetworkController::CmdGetInactiveAccessoriesForPatient(const OptionalString& patientName,
                                                            const OptionalString& patientNameWithModelType) {
    Command("CmdGetInactiveAccessoriesForPatient", patientName, patientNameWithModelType);
}
void NetworkController::CmdSetActivePatientFromOrvaneTalk(const OptionalString& patientName, bool iAmRemote) {
    Command("CmdSetActivePatientFromOrvaneTalk", patientName, iAmRemote);
}
void NetworkController::CmdGetActivePatient() { Command("CmdGetActivePatient"); }
void NetworkController::CmdUpdatePlayerId(const OptionalString& voicePlayerId) {
    Command("CmdUpdatePlayerId", voicePlayerId);
}
void NetworkController::CmdResponseTrigger(const OptionalString& patientName, const OptionalString& response) {
    Command("CmdResponseTrigger", patientName, response);
}
void NetworkController::CmdRemoteConnected() { Command("CmdRemoteConnected"); }
void NetworkController::CmdResponseSetup() { Command("CmdResponseSetup"); }
void NetworkController::CmdResendHololensList() { Command("CmdResendHololensList"); }
void NetworkController::CmdGetCharactersToLoad(const OptionalString& _deviceId) {
    Command("CmdGetCharactersToLoad", _deviceId);
}
void NetworkController::CmdGetCharacterClothingOnLoad(const OptionalString& patientNameWithIndex,
                                                      const OptionalString& patientNameWithModelType) {
    Command("CmdGetCharacterClothingOnLoad", patientNameWithIndex, patientNameWithModelType);
}

void NetworkController::RpcPlayAudioForPatient(const OptionalString& patient, const OptionalString& response) {
    ClientCall("RpcPlayAudioForPatient", patient, response);
}
void NetworkController::RpcInitTreatments(bool o2, bool ecg, bool aed, bool iv, bool nrmlSaline, bool aspirin,
                                          bool capno, bool ekg12) {
    ClientCall("RpcInitTreatments", o2, ecg, aed, iv, nrmlSaline, aspirin, capno, ekg12);
}
void NetworkController::RpcSetInactiveAccessories(const OptionalString& patientName,
                                                  const SentStringArray& inactiveAccessories) {
    ClientCall("RpcSetInactiveAccessories", patientName, inactiveAccessories);
}
void NetworkController::RpcSetCharactersToLoadForDevice(const ByteArray& charactersToLoad,
                                                        const OptionalString& forDevice) {
    ClientCall("RpcSetCharactersToLoadForDevice", charactersToLoad, forDevice);
}
void NetworkController::RpcSetCharactersToLoad(const ByteArray& charactersToLoad) {
    ClientCall("RpcSetCharactersToLoad", charactersToLoad);
}
void NetworkController::RpcSetActivePatient(const OptionalString& patientName) {
    ClientCall("RpcSetActivePatient", patientName);
}
void NetworkController::RpcSetClinicalStates(const ByteArray& patientClinicalStates) {
    ClientCall("RpcSetClinicalStates", patientClinicalStates);
}
void NetworkController::RpcUpdateCharacterClothing(const OptionalString& patientName, std::int32_t clothingType) {
    ClientCall("RpcUpdateCharacterClothing", patientName, clothingType);
}
void NetworkController::RpcSetPlayerId(const OptionalString& playerId) { ClientCall("RpcSetPlayerId", playerId); }
void NetworkController::RpcSetMinVol(float minVolume) { ClientCall("RpcSetMinVol", minVolume); }
void NetworkController::RpcChangeModel(const OptionalString& serverMsg) { ClientCall("RpcChangeModel", serverMsg); }
void NetworkController::RpcTreatment(const OptionalString& serverMsg) { ClientCall("RpcTreatment", serverMsg); }
void NetworkController::RpcPlayAnimation(const OptionalString& serverMsg) {
    ClientCall("RpcPlayAnimation", serverMsg);
}
void NetworkController::RpcPlayDefib(const OptionalString& patientName) { ClientCall("RpcPlayDefib", patientName); }
void NetworkController::RpcPlayAudio(const OptionalString& serverMsg) { ClientCall("RpcPlayAudio", serverMsg); }
void NetworkController::RpcSetVoiceCommands(const SentStringArray& voiceCommands) {
    ClientCall("RpcSetVoiceCommands", voiceCommands);
}
void NetworkController::RpcRemoveTreatments() { ClientCall("RpcRemoveTreatments"); }
void NetworkController::RpcAllowCharacterToLoad() { ClientCall("RpcAllowCharacterToLoad"); }
void NetworkController::RpcHoloStreamSetup(const SentStringArray& deviceName, const SentStringArray& deviceIP) {
    ClientCall("RpcHoloStreamSetup", deviceName, deviceIP);
}
void NetworkController::RpcResponseSetup(const SentStringArray& cannedResponses) {
    ClientCall("RpcResponseSetup", cannedResponses);
}
void NetworkController::RpcResponseTrigger(const OptionalString& response) {
    ClientCall("RpcResponseTrigger", response);
}
void NetworkController::RpcRemoveCharacterItem(const OptionalString& patientName, const OptionalString& item) {
    ClientCall("RpcRemoveCharacterItem", patientName, item);
}
void NetworkController::RpcAddCharacterItem(const OptionalString& patientName, const OptionalString& item) {
    ClientCall("RpcAddCharacterItem", patientName, item);
}
void NetworkController::RpcTreatmentToLoad(const OptionalString& patientName, const SentStringArray& treatmentsToLoad) {
    ClientCall("RpcTreatmentToLoad", patientName, treatmentsToLoad);
}

} // namespace orvane
