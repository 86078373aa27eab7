#pragma once

#include "link/CatalogueBehaviour.h"

#include <cstdint>
#include <string>

namespace orvane {

using SentStringArray = std::optional<std::vector<std::string>>;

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

    // Every call in declaration order (the order of registration).
    static const CallCatalogue& Catalogue();
    static void RegisterRemoteCalls(RemoteCalls& calls);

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

    // Commands (to the controller), in declaration order.
    void CmdAddDevice(const OptionalString& device, const OptionalString& deviceId, const OptionalString& ipAddress);
    void CmdPlayingClip(const OptionalString& clipDetails);
    void CmdSetTreatment(const OptionalString& treatmentName);
    void CmdAddNote(const OptionalString& type, const OptionalString& note);
    void CmdSendVentParameters(const OptionalString& ventMsg);
    void CmdGetTreatmentsToLoad(const OptionalString& patientName, const OptionalString& patientNameWithModelType);
    void CmdSetHololensOneMode();
    void CmdGetInactiveAccessoriesForPatient(const OptionalString& patientName,
                                             const OptionalString& patientNameWithModelType);
    void CmdSetActivePatientFromOrvaneTalk(const OptionalString& patientName, bool iAmRemote);
    void CmdGetActivePatient();
    void CmdUpdatePlayerId(const OptionalString& voicePlayerId);
    void CmdResponseTrigger(const OptionalString& patientName, const OptionalString& response);
    void CmdRemoteConnected();
    void CmdResponseSetup();
    void CmdResendHololensList();
    void CmdGetCharactersToLoad(const OptionalString& _deviceId);
    void CmdGetCharacterClothingOnLoad(const OptionalString& patientNameWithIndex,
                                       const OptionalString& patientNameWithModelType);

    // Client calls (to every ready client), in declaration order; only a server sends them.
    void RpcPlayAudioForPatient(const OptionalString& patient, const OptionalString& response);
    void RpcInitTreatments(bool o2, bool ecg, bool aed, bool iv, bool nrmlSaline, bool aspirin, bool capno, bool ekg12);
    void RpcSetInactiveAccessories(const OptionalString& patientName, const SentStringArray& inactiveAccessories);
    void RpcSetCharactersToLoadForDevice(const ByteArray& charactersToLoad, const OptionalString& deviceId);
    void RpcSetCharactersToLoad(const ByteArray& charactersToLoad);
    void RpcSetActivePatient(const OptionalString& patientName);
    void RpcSetClinicalStates(const ByteArray& patientClinicalStates);
    void RpcUpdateCharacterClothing(const OptionalString& patientName, std::int32_t clothingType);
    void RpcSetPlayerId(const OptionalString& playerId);
    void RpcSetMinVol(float minVolume);
    void RpcChangeModel(const OptionalString& serverMsg);
    void RpcTreatment(const OptionalString& serverMsg);
    void RpcPlayAnimation(const OptionalString& serverMsg);
    void RpcPlayDefib(const OptionalString& patientName);
    void RpcPlayAudio(const OptionalString& serverMsg);
    void RpcSetVoiceCommands(const SentStringArray& voiceCommands);
    void RpcRemoveTreatments();
    void RpcAllowCharacterToLoad();
    void RpcHoloStreamSetup(const SentStringArray& deviceName, const SentStringArray& deviceIP);
    void RpcResponseSetup(const SentStringArray& cannedResponses);
    void RpcResponseTrigger(const OptionalString& response);
    void RpcRemoveCharacterItem(const OptionalString& patientName, const OptionalString& item);
    void RpcAddCharacterItem(const OptionalString& patientName, const OptionalString& item);
    void RpcTreatmentToLoad(const OptionalString& patientName, const SentStringArray& treatmentsToLoad);

private:
    static constexpr bool NetworkController::*kFlags[] = {
        &NetworkController::isECGEnabled,        &NetworkController::isAEDEnabled,
        &NetworkController::isO2Enabled,         &NetworkController::isIVEnabled,
        &NetworkController::isAspirinEnabled,    &NetworkController::isNrmlSalineEnabled,
        &NetworkController::isCapnographyEnabled, &NetworkController::isEKG12Enabled,
        &NetworkController::isRemoteActive,
    };

    void SetFlag(int index, bool value);
    // The host the local address is learnt toward (see LocalAddressProbeHost in the source).
    std::string LocalAddressProbeHost() const;

    template <typename... Args> void Command(std::string_view call, const Args&... args) {
        Send(kClassName, call, RemoteCallKind::Command, args...);
    }
    template <typename... Args> void ClientCall(std::string_view call, const Args&... args) {
        Send(kClassName, call, RemoteCallKind::ClientCall, args...);
    }
};

} // namespace orvane
