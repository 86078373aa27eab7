#pragma once

#include "controls/TextInfo.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/RectTransform.h"
#include "records/CharactersToLoad.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The response board: one button per canned response that suits the active patient's model (the
// baby responses for a model whose name holds "baby" in any case, the others for one whose name
// holds "Male", none for a female model). It keeps the latest response keys and patient list from
// the controller and the active patient, and owns the response buttons it makes.
//
// One per scene, reachable through Instance(): a second board destroys its own object when it
// wakes while the first is alive. Main thread only.
//
//   ResponseManager::Instance()->SetPatientsToLoad(list);  // first patient active, no rebuild
//   ResponseManager::Instance()->SetResponses(keys);       // rebuilds for that patient
class ResponseManager final : public Component {
public:
    // The live board, or null.
    static ResponseManager* Instance();

    ResponseManager();

    // Response key (matched exactly) to the response text a button sends.
    std::map<std::string, std::string, std::less<>> responseDictionary;
    TextInfo textInfo;
    // Scene data: a button with a child text label and a ResponseButtonBehavior, and the list
    // container its copies go under.
    Ref<GameObject> responseButtonTemplate;
    Ref<RectTransform> parentTransformForInstantiation;
    // The buttons on the board now, in creation order.
    std::vector<Ref<GameObject>> responseButtons;
    // The latest response keys, in the controller's order; absent until the first list.
    std::optional<std::vector<std::string>> responses;
    std::shared_ptr<CharactersToLoad> patientstoload;
    // Null while no patient is active.
    std::shared_ptr<CharacterToLoad> activePatientCTL;

    void Awake() override;

    // Stores the keys, destroys the buttons and rebuilds the board.
    void SetResponses(std::vector<std::string> responseKeys);
    // Stores the list and makes its first patient active (none for an empty list); no rebuild.
    void SetPatientsToLoad(std::shared_ptr<CharactersToLoad> patientList);
    // Stores the list, destroys the buttons and rebuilds the board.
    void UpdatePatients(std::shared_ptr<CharactersToLoad> patientList);
    // A patient button was picked: the patient named by the label (a Text; compared without case
    // and markup, the last match in the list winning) becomes active and the board is rebuilt.
    // A null label only logs "patientName is null".
    void ForceUpdateButtons(Component* patientNameLabel);
    // Destroys every response button; the list is empty afterwards.
    void DeleteButtons();
    // Forgets the active patient and destroys every response button.
    void DeleteButtonsDueToDisconnection();
    // The board does not follow the controller's active patient: this changes nothing.
    void SetActivePatient(std::string_view patientName);

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override;

private:
    // Builds the board for the active patient; only adds buttons. With no active patient it
    // clears the selector's copied buttons and shows "Load a Scenario" instead.
    void CreateResponseButtons();
    // Makes one button for `patientName` and the key's response; an unknown key makes none.
    void CreateButton(const std::string& patientName, const std::string& responseKey);
    void ShowNoPatient();

    static inline Ref<ResponseManager> _instance;
};

} // namespace orvane
