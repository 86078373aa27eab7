#pragma once

#include "link/CatalogueBehaviour.h"

#include <cstdint>
#include <string>

namespace orvane {

// The networked component on every client's player object: the catalogue of remote calls shared
// with the controller (17 commands, 24 client calls), the nine synchronised treatment flags, and
// what this remote does with the calls it acts on. Exactly one player object is this remote's own
// (isLocalPlayer); all sending goes through it.
//
// On its first frame the local player's controller announces the remote (CmdAddDevice with
// "Orvane Talk", the device id and the local IPv4 address) and asks for the patients. Client calls
// it acts on become the scene's LinkEvents: the patient list (decoded; for this device or for
// every device), the active patient, the response keys and the headset list; every other client
// call is read and dropped. A controller that goes away raises playerGone. Main thread only.
class NetworkController final : public CatalogueBehaviour {
public:
    static constexpr std::string_view kClassName = "NetworkController";
    static constexpr std::string_view kDeviceName = "Orvane Talk";

    // The catalogue: every call in declaration order (the order of registration), 17 commands
    // and 24 client calls. The class and call names are hashed into the wire ids.
    static constexpr auto kCalls = [] {
        using enum ArgumentType;
        constexpr auto kCommand = RemoteCallKind::Command;
        constexpr auto kClientCall = RemoteCallKind::ClientCall;
        return CallTable{
            kClassName,
            std::to_array<CatalogueCall>({
                {"CmdAddDevice", kCommand, {{"device", String}, {"deviceId", String}, {"ipAddress", String}}},
                {"CmdPlayingClip", kCommand, {{"clipDetails", String}}},
                {"CmdSetTreatment", kCommand, {{"treatmentName", String}}},
                {"CmdAddNote", kCommand, {{"type", String}, {"note", String}}},
                {"CmdSendVentParameters", kCommand, {{"ventMsg", String}}},
                {"CmdGetTreatmentsToLoad",
                 kCommand,
                 {{"patientName", String}, {"patientNameWithModelType", String}}},
                {"CmdSetHololensOneMode", kCommand, {}},
                {"CmdGetInactiveAccessoriesForPatient",
                 kCommand,
                 {{"patientName", String}, {"patientNameWithModelType", String}}},
                {"CmdSetActivePatientFromOrvaneTalk",
                 kCommand,
                 {{"patientName", String}, {"iAmRemote", Bool}}},
                {"CmdGetActivePatient", kCommand, {}},
                {"CmdUpdatePlayerId", kCommand, {{"voicePlayerId", String}}},
                {"CmdResponseTrigger", kCommand, {{"patientName", String}, {"response", String}}},
                {"CmdRemoteConnected", kCommand, {}},
                {"CmdResponseSetup", kCommand, {}},
                {"CmdResendHololensList", kCommand, {}},
                {"CmdGetCharactersToLoad", kCommand, {{"_deviceId", String}}},
                {"CmdGetCharacterClothingOnLoad",
                 kCommand,
                 {{"patientNameWithIndex", String}, {"patientNameWithModelType", String}}},

                {"RpcPlayAudioForPatient", kClientCall, {{"patient", String}, {"response", String}}},
                {"RpcInitTreatments",
                 kClientCall,
                 {{"o2", Bool},
                  {"ecg", Bool},
                  {"aed", Bool},
                  {"iv", Bool},
                  {"nrmlSaline", Bool},
                  {"aspirin", Bool},
                  {"capno", Bool},
                  {"ekg12", Bool}}},
                {"RpcSetInactiveAccessories",
                 kClientCall,
                 {{"patientName", String}, {"inactiveAccessories", Strings}}},
                {"RpcSetCharactersToLoadForDevice",
                 kClientCall,
                 {{"charactersToLoad", Bytes}, {"deviceId", String}}},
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
            })};
    }();
    static const CallCatalogue& Catalogue();
    static void RegisterRemoteCalls(RemoteCalls& calls);

    // Sends a call of the catalogue with its arguments (commands to the controller; client calls,
    // to every ready client, only from a server):
    //
    //   controller.Send<"CmdResponseTrigger">(patientName, response);
    template <CallName name, typename... Values>
    requires CatalogueSendable<kCalls, name, Values...>
    void Send(const Values&... values) { SendCall<kCalls, name>(values...); }

    NetworkController();

    // The nine flags, in declaration order; only the controller sets them.
    bool isECGEnabled = false;
    bool isAEDEnabled = false;
    bool isO2Enabled = false;
    bool isIVEnabled = false;
    bool isAspirinEnabled = false;
    bool isNrmlSalineEnabled = false;
    bool isCapnographyEnabled = false;
    bool isEKG12Enabled = false;
    bool isRemoteActive = false;
    OptionalString deviceId;

    // Flag properties: setting one marks its dirty bit when the value changes.
    bool NetworkisECGEnabled() const { return isECGEnabled; }
    void NetworkisECGEnabled(bool value) { SetFlag(0, value); }
    bool NetworkisAEDEnabled() const { return isAEDEnabled; }
    void NetworkisAEDEnabled(bool value) { SetFlag(1, value); }
    bool NetworkisO2Enabled() const { return isO2Enabled; }
    void NetworkisO2Enabled(bool value) { SetFlag(2, value); }
    bool NetworkisIVEnabled() const { return isIVEnabled; }
    void NetworkisIVEnabled(bool value) { SetFlag(3, value); }
    bool NetworkisAspirinEnabled() const { return isAspirinEnabled; }
    void NetworkisAspirinEnabled(bool value) { SetFlag(4, value); }
    bool NetworkisNrmlSalineEnabled() const { return isNrmlSalineEnabled; }
    void NetworkisNrmlSalineEnabled(bool value) { SetFlag(5, value); }
    bool NetworkisCapnographyEnabled() const { return isCapnographyEnabled; }
    void NetworkisCapnographyEnabled(bool value) { SetFlag(6, value); }
    bool NetworkisEKG12Enabled() const { return isEKG12Enabled; }
    void NetworkisEKG12Enabled(bool value) { SetFlag(7, value); }
    bool NetworkisRemoteActive() const { return isRemoteActive; }
    void NetworkisRemoteActive(bool value) { SetFlag(8, value); }

    bool SerializeSyncVars(NetworkWriter& writer, bool forceAll) override;
    void DeserializeSyncVars(NetworkReader& reader, bool initialState) override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // On the local player's object: CmdRemoteConnected, CmdResponseSetup, CmdResendHololensList,
    // then CmdUpdatePlayerId with the voice player id (LinkEvents::voicePlayerId). Nothing elsewhere.
    void GetResposnses();
    // On the local player's object: CmdGetActivePatient.
    void getActivePatient();
    // The two announcements of the first frame (local player's object only).
    void SetDeviceId();
    void GetCharactersToLoad();
    // Decodes the patient list and raises LinkEvents::patientList; a payload without a list ends
    // the call before anything is raised.
    void LoadCharacters(const ByteArray& charactersToLoad);

private:
    static constexpr bool NetworkController::*kFlags[] = {
        &NetworkController::isECGEnabled,         &NetworkController::isAEDEnabled,
        &NetworkController::isO2Enabled,          &NetworkController::isIVEnabled,
        &NetworkController::isAspirinEnabled,     &NetworkController::isNrmlSalineEnabled,
        &NetworkController::isCapnographyEnabled, &NetworkController::isEKG12Enabled,
        &NetworkController::isRemoteActive,
    };

    void SetFlag(int index, bool value);
    // The host the local address is learnt toward (see LocalAddressProbeHost in the source).
    std::string LocalAddressProbeHost() const;
};

} // namespace orvane
