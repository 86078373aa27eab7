#pragma once

#include "controls/TextInfo.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"
#include "records/CharactersToLoad.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class Text;

// The response board: one button per canned response that suits the active patient's model (the
// baby responses for a model whose name holds "baby" in any case, the others for one whose name
// holds "Male", none for a female model). It keeps the latest response keys and patient list from
// the controller (until the link is lost) and the active patient, and owns the response buttons it
// makes.
//
// The active patient changes in one place only, and with it the selector's header and the whole
// board: the header names the active patient and every button is made for that patient, so what
// the operator reads is what a press sends. With no patient active the board is empty, the
// selector's copied buttons are gone and the header reads "Load a Scenario".
//
// One per scene, reachable through Instance(): a second board destroys its own object when it
// wakes while the first is alive. Main thread only.
//
//   ResponseManager::Instance()->SetPatientsToLoad(list);  // first patient active, board rebuilt
//   ResponseManager::Instance()->SetResponses(keys);       // rebuilt for that patient
class ResponseManager final : public Component {
public:
    // The live board, or null.
    static ResponseManager* Instance();

    // The operator picked a patient (its name), and a response went out (patient, response).
    UiEvent<const std::string&> onPatientPicked;
    UiEvent<const std::string&, const std::string&> onResponseSent;

    ResponseManager();

    // Response key (matched exactly) to the response text a button sends.
    std::map<std::string, std::string, std::less<>> responseDictionary;
    TextInfo textInfo;
    // Scene data: a button with a child text label and a ResponseButtonBehavior, and the list
    // container its copies go under.
    Ref<GameObject> responseButtonTemplate;
    Ref<RectTransform> parentTransformForInstantiation;
    // Optional scene data: a label over the board that says why it is empty while a patient is
    // active (the responses have not come, or none suits the patient); hidden otherwise.
    Ref<Text> emptyBoardText;
    // The buttons on the board now, in creation order.
    std::vector<Ref<GameObject>> responseButtons;
    // The latest response keys, in the controller's order; absent until the first list.
    std::optional<std::vector<std::string>> responses;
    std::shared_ptr<CharactersToLoad> patientstoload;
    // Null while no patient is active. Read it; change it only through the operations below,
    // which move the header and the board with it.
    std::shared_ptr<CharacterToLoad> activePatientCTL;

    void Awake() override;

    // Stores the keys, destroys the buttons and rebuilds the board.
    void SetResponses(std::vector<std::string> responseKeys);
    // Stores the list and makes its first patient active (none for an empty list).
    void SetPatientsToLoad(std::shared_ptr<CharactersToLoad> patientList);
    // Stores the list, destroys the buttons and rebuilds the board.
    void UpdatePatients(std::shared_ptr<CharactersToLoad> patientList);
    // A patient button was picked: the patient the button was made for (the selector's buttons
    // follow this board's list, in order) becomes active. The label (a Text) is the button's own
    // name label; its text is not compared, so markup and names that differ only in case pick
    // exactly the pressed patient. A label of no patient button keeps the active patient. A null
    // label only logs "patientName is null"; before any patient list nothing changes.
    void ForceUpdateButtons(Component* patientNameLabel);
    // Destroys every response button; the list is empty afterwards.
    void DeleteButtons();
    // The link is lost: forgets the active patient and both lists; no buttons, and the prompt in
    // the header.
    void DeleteButtonsDueToDisconnection();
    // The board does not follow the controller's active patient: this changes nothing.
    void SetActivePatient(std::string_view patientName);

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override;

private:
    // The one place the active patient changes: stores it, destroys the buttons and builds the
    // board for it.
    void MakeActive(std::shared_ptr<CharacterToLoad> patient);
    // The record of the patient button whose name label is `label`, or null.
    std::shared_ptr<CharacterToLoad> PatientOfButton(const Text& label) const;
    // Builds the board for the active patient: the header takes its name, then the buttons are
    // added. With no active patient it clears the selector's copied buttons and shows
    // "Load a Scenario" instead.
    void CreateResponseButtons();
    // Makes one button for `patientName` and the key's response; an unknown key makes none.
    void CreateButton(const std::string& patientName, const std::string& responseKey);
    void ShowNoPatient();
    // The active patient's position in the patient list, which the selector's buttons follow.
    std::optional<size_t> ActiveIndex() const;
    void ShowWhyEmpty();

    static inline Ref<ResponseManager> _instance;
};

} // namespace orvane
