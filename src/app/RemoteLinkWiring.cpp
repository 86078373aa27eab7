/*
 * Subscribes handlers to the link's events and installs one callback through which the link reads
 * the voice id back. Connect only registers them; each handler finds its target when it runs, so
 * the targets need not exist yet when Connect is called.
 */
#include "app/RemoteLinkWiring.h"

#include "controls/PatientManager.h"
#include "controls/ResponseManager.h"
#include "link/LinkEvents.h"
#include "liveview/HololenseManager.h"
#include "platform/device/Log.h"
#include "voice/ServerData.h"

namespace orvane {
namespace {

// Turns a null instance into an exception naming what is absent, so callers can use the reference
// unchecked.
template <typename T> T& Live(T* instance, const char* name) {
    if (!instance)
        throw NullReferenceError(std::string(name) + " is not there");
    return *instance;
}

ResponseManager& Board() {
    return Live(ResponseManager::Instance(), "ResponseManager.Instance");
}

void LoadPatients(const std::shared_ptr<CharactersToLoad>& patients) {
    std::vector<std::string> names;
    // A null patient or missing name becomes an empty string, keeping positions aligned with the
    // list: A, unnamed, C gives "A", "", "C".
    for (const auto& patient : *patients->GetPatients())
        names.push_back(patient && patient->patientName ? *patient->patientName : std::string());
    // Both lookups precede the first update; a later throw would leave the board on the new list
    // and the selector on the old.
    PatientManager& selector = Live(PatientManager::ins(), "PatientManager.ins");
    ResponseManager& board = Board();
    // The board takes the list first: the selector's buttons stand for this list's patients, so
    // the pick of a single patient (made while filling the selector) resolves against it.
    log::Debug("response manager called");
    board.SetPatientsToLoad(patients);
    log::Debug("patient manager called");
    selector.InitializePatientPanel(names);
}

} // namespace

void RemoteLinkWiring::Connect(LinkEvents& events) {
    Scene& scene = events.scene();
    events.patientList.AddListener(&LoadPatients);
    events.activePatient.AddListener(
        [](const std::string& patientName) { Board().SetActivePatient(patientName); });
    events.responseKeys.AddListener([](const std::vector<std::string>& keys) { Board().SetResponses(keys); });
    // Holds the scene by reference, so it must outlive this listener.
    events.headsetList.AddListener([&scene](const StringArray& names, const StringArray& addresses) {
        if (auto* manager = scene.FindObjectOfType<HololenseManager>())
            manager->UpdateList(names, addresses);
    });
    events.playerGone.AddListener([] {
        if (HololenseManager* manager = HololenseManager::Instance())
            manager->RemoveDevice();
    });
    events.linkLost.AddListener([] { Board().DeleteButtonsDueToDisconnection(); });
    // Assigned, not added: this replaces any earlier callback.
    events.voicePlayerId = [&scene]() -> std::optional<std::string> {
        const ServerData* holder = scene.FindObjectOfType<ServerData>();
        return holder ? holder->voicePlayerId : std::nullopt;
    };
}

} // namespace orvane
