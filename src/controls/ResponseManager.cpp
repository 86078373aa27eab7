#include "controls/ResponseManager.h"

#include "controls/ButtonMetaData.h"
#include "controls/ListItemPlacement.h"
#include "controls/PatientManager.h"
#include "platform/device/Log.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace orvane {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The second "_"-separated part of a model name, or nothing when the name has no "_".
std::optional<std::string_view> SecondPart(std::string_view modelName) {
    const size_t first = modelName.find('_');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = modelName.substr(first + 1);
    return rest.substr(0, rest.find('_'));
}

// The selector whose header names the active patient.
PatientManager& Selector() {
    PatientManager* selector = PatientManager::ins();
    if (!selector)
        throw NullReferenceError("no patient selector in the scene");
    return *selector;
}

} // namespace

ResponseManager* ResponseManager::Instance() {
    return _instance.get();
}

ResponseManager::ResponseManager()
    : responseDictionary{
          {"BabyCooing", "Cooing"},
          {"BabyCrying", "Crying"},
          {"ICantBreathe", "I can't breathe"},
          {"HelpMe", "Help me"},
          {"Seziure sounds", "seizure sounds"},
          {"Chest Pain", "Chest Pain"},
          {"Abdom Pain", "Abdominal Pain"},
          {"Dont feel so Good", "Don't Feel So Good"},
      } {}

void ResponseManager::Awake() {
    if (_instance && _instance.get() != this) {
        scene().Destroy(gameObject());
        return;
    }
    _instance = this;
}

void ResponseManager::SetResponses(std::vector<std::string> responseKeys) {
    responses = std::move(responseKeys);
    MakeActive(activePatientCTL);
}

void ResponseManager::SetPatientsToLoad(std::shared_ptr<CharactersToLoad> patientList) {
    patientstoload = std::move(patientList);
    const CharacterList* patients = patientstoload ? patientstoload->GetPatients().get() : nullptr;
    MakeActive(patients && !patients->empty() ? patients->front() : nullptr);
}

void ResponseManager::UpdatePatients(std::shared_ptr<CharactersToLoad> patientList) {
    patientstoload = std::move(patientList);
    MakeActive(activePatientCTL);
}

void ResponseManager::ForceUpdateButtons(Component* patientNameLabel) {
    const auto* label = dynamic_cast<Text*>(patientNameLabel);
    if (!label) {
        log::Debug("patientName is null");
        return;
    }
    log::Debug("patient Name {}", label->ShownText());
    if (!patientstoload)
        return;
    std::shared_ptr<CharacterToLoad> picked = PatientOfButton(*label);
    if (!picked) {
        MakeActive(activePatientCTL);
        return;
    }
    const std::string name = picked->patientName.value_or("");
    MakeActive(std::move(picked));
    onPatientPicked.Invoke(name);
}

std::shared_ptr<CharacterToLoad> ResponseManager::PatientOfButton(const Text& label) const {
    const PatientManager* selector = PatientManager::ins();
    const CharacterList* patients = patientstoload->GetPatients().get();
    const std::optional<size_t> index = selector ? selector->IndexOfPatientButton(label) : std::nullopt;
    if (!patients || !index || *index >= patients->size())
        return nullptr;
    return (*patients)[*index];
}

void ResponseManager::MakeActive(std::shared_ptr<CharacterToLoad> patient) {
    activePatientCTL = std::move(patient);
    DeleteButtons();
    CreateResponseButtons();
    ShowWhyEmpty();
}

void ResponseManager::ShowWhyEmpty() {
    if (!emptyBoardText)
        return;
    const bool empty = activePatientCTL && responseButtons.empty();
    emptyBoardText->gameObject().SetActive(empty);
    if (empty)
        emptyBoardText->text =
            responses ? "No responses for this patient" : "Waiting for the controller's responses";
}

void ResponseManager::DeleteButtons() {
    const std::vector<Ref<GameObject>> snapshot = responseButtons;
    for (const Ref<GameObject>& button : snapshot) {
        std::erase(responseButtons, button);
        if (GameObject* object = button.get())
            scene().Destroy(*object);
    }
}

// The lists came over the lost link: the next controller sends its own, and a patient list that
// comes before its response list must not be shown with the old scenario's responses.
void ResponseManager::DeleteButtonsDueToDisconnection() {
    responses.reset();
    patientstoload = nullptr;
    MakeActive(nullptr);
}

void ResponseManager::SetActivePatient(std::string_view) {}

void ResponseManager::CreateResponseButtons() {
    if (!activePatientCTL) {
        ShowNoPatient();
        return;
    }
    PatientManager& selector = Selector();
    selector.patientNameText->text = activePatientCTL->patientName.value_or("");
    selector.MarkActivePatient(ActiveIndex());
    // An absent model name counts as empty, and a name without "_" as not female.
    const std::string modelName = activePatientCTL->modelName.value_or("");
    if (modelName.empty())
        return;
    const std::string model = textInfo.ToLower(modelName);
    if (const auto second = SecondPart(model); second && *second == "female")
        return;
    if (!responses)
        return;
    const std::string patientName = activePatientCTL->patientName.value_or("");
    std::vector<bool> isBaby;
    isBaby.reserve(responses->size());
    for (const std::string& key : *responses)
        isBaby.push_back(Contains(textInfo.ToLower(key), "baby"));
    if (Contains(model, "baby"))
        for (size_t i = 0; i < responses->size(); ++i)
            if (isBaby[i])
                CreateButton(patientName, (*responses)[i]);
    if (Contains(modelName, "Male"))
        for (size_t i = 0; i < responses->size(); ++i)
            if (!isBaby[i])
                CreateButton(patientName, (*responses)[i]);
}

void ResponseManager::CreateButton(const std::string& patientName, const std::string& responseKey) {
    const auto response = responseDictionary.find(responseKey);
    if (response == responseDictionary.end()) {
        log::Warning("No response text for the key \"{}\": no button made for it", responseKey);
        return;
    }
    const std::string& cannedResponse = response->second;
    GameObject& button =
        ListItemPlacement::CopyInto(*responseButtonTemplate, parentTransformForInstantiation->gameObject());
    // Owned from the moment it exists, so a failing step below leaves nothing the next rebuild misses.
    responseButtons.emplace_back(button);
    button.AddComponent<ButtonMetaData>();
    // The first one is the one the button's behaviour reads.
    auto& metaData = *button.GetComponent<ButtonMetaData>();
    metaData.dataForButton = textInfo.ToTitleCase(cannedResponse);
    metaData.SetDataForController(patientName, cannedResponse);
    auto* label = button.GetComponentInChildren<Text>(true);
    if (!label)
        throw NullReferenceError("the response button template has no text label");
    label->text = metaData.dataForButton;
    if (auto* rect = button.GetComponent<RectTransform>()) {
        const Vector3 canvasAt = ListItemPlacement::CanvasPosition(*rect);
        rect->SetLocalPosition({canvasAt.x, canvasAt.y, 0});
    }
    button.SetActive(true); // the template may be kept hidden in the scene
}

std::optional<size_t> ResponseManager::ActiveIndex() const {
    const CharacterList* patients = patientstoload ? patientstoload->GetPatients().get() : nullptr;
    if (!patients)
        return std::nullopt;
    const auto found = std::find(patients->begin(), patients->end(), activePatientCTL);
    return found == patients->end() ? std::nullopt : std::optional<size_t>(found - patients->begin());
}

void ResponseManager::ShowNoPatient() {
    PatientManager& selector = Selector();
    // Its buttons go: an open panel would be left empty.
    if (selector.patientPanel->activeInHierarchy())
        selector.ClosePatientSelectPanel();
    for (GameObject* child : selector.contentContainer->Children())
        if (Contains(child->name(), "(Clone)"))
            scene().Destroy(*child);
    selector.patientNameText->text = "Load a Scenario";
}

const MessageTable& ResponseManager::Messages() const {
    static const auto table = MessageTable::Of<ResponseManager>({
        {"ForceUpdateButtons", &ResponseManager::ForceUpdateButtons},
    });
    return table;
}

void ResponseManager::VisitReferences(ReferenceVisitor& visit) {
    visit(responseButtonTemplate);
    visit(parentTransformForInstantiation);
    visit(emptyBoardText);
    visit(responseButtons);
}

} // namespace orvane
