#include "controls/PatientManager.h"

#include "controls/ListItemPlacement.h"
#include "link/NetworkController.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

namespace {

constexpr float kOpeningScale = 0.85f;

} // namespace

PatientManager* PatientManager::ins() {
    return s_ins.get();
}

void PatientManager::Awake() {
    s_ins = this;
}

void PatientManager::InitializePatientPanel(const std::vector<std::string>& patientNames) {
    ClearListOfPatients();
    if (!patientNames.empty()) {
        const ListItemPlacement placement(*patientSelectBtnTemplate, *contentContainer);
        _allPatients.reserve(patientNames.size());
        for (const std::string& name : patientNames)
            MakePatientButton(placement, name);
    }
    if (patientNames.size() >= 2) {
        OpenPatientSelectPanel();
    } else if (patientNames.size() == 1) {
        auto* button = _allPatients.front()->GetComponent<Button>();
        if (!button)
            throw NullReferenceError("the patient button template has no Button");
        button->onClick.Invoke();
    } else if (patientPanel->activeInHierarchy()) {
        ClosePatientSelectPanel(); // nothing to pick: no empty panel left open
    }
}

GameObject& PatientManager::MakePatientButton(const ListItemPlacement& placement,
                                              const std::string& patientName) {
    GameObject& button = placement.Copy();
    // Owned from the moment it exists, so a failing step below leaves nothing the next clear misses.
    _allPatients.emplace_back(button);
    auto* label = button.GetComponentInChildren<Text>(true);
    if (!label)
        throw NullReferenceError("the patient button template has no text label");
    label->text = patientName;
    button.SetActive(true);
    return button;
}

std::optional<size_t> PatientManager::IndexOfPatientButton(const Text& label) const {
    for (size_t i = 0; i < _allPatients.size(); ++i)
        if (const GameObject* button = _allPatients[i].get();
            button && button->GetComponentInChildren<Text>(true) == &label)
            return i;
    return std::nullopt;
}

void PatientManager::ClearListOfPatients() {
    // A reference whose object is already gone yields null and is skipped, so clearing twice or
    // after an outside destroy does no harm.
    for (const Ref<GameObject>& button : _allPatients)
        if (GameObject* object = button.get())
            scene().Destroy(*object);
    _allPatients.clear();
}

void PatientManager::OpenPatientSelectPanel() {
    blackBackdrop->SetActive(true);
    // Scale and alpha are set before the panel is activated, so it appears at 0.85 size and fully
    // transparent rather than flashing at its last look.
    if (auto* rect = patientPanel->GetComponent<RectTransform>())
        rect->localScale = Vector3::One() * kOpeningScale;
    if (auto* group = patientPanel->GetComponent<CanvasGroup>())
        group->alpha = 0;
    patientPanel->SetActive(true);
    scene().SendMessage(*patientPanel, "FadeInPanel", SendMessageOptions::DontRequireReceiver);
}

// Only the backdrop goes off at once. The panel is not deactivated here, so that its fade can
// still be seen.
void PatientManager::ClosePatientSelectPanel() {
    blackBackdrop->SetActive(false);
    scene().SendMessage(*patientPanel, "FadeOutPanel", SendMessageOptions::DontRequireReceiver);
}

void PatientManager::TogglePatientPanel() {
    if (patientPanel->activeInHierarchy())
        ClosePatientSelectPanel();
    else
        OpenPatientSelectPanel();
}

bool PatientManager::Back() {
    if (!blackBackdrop->activeSelf() || !patientPanel->activeInHierarchy())
        return false;
    ClosePatientSelectPanel();
    return true;
}

void PatientManager::MarkActivePatient(std::optional<size_t> index) {
    if (!activeMark)
        return;
    for (size_t i = 0; i < _allPatients.size(); ++i)
        if (const GameObject* button = _allPatients[i].get())
            for (GameObject* child : button->Children())
                if (child->name() == activeMark->name())
                    child->SetActive(index == i);
}

void PatientManager::ChangeActivePatient(Component* newPatientNameText) {
    const auto* label = dynamic_cast<Text*>(newPatientNameText);
    if (!label)
        throw NullReferenceError("the picked patient button has no name label");
    ClosePatientSelectPanel();
    for (GameObject* player : scene().FindGameObjectsWithTag("Network"))
        if (auto* controller = player->GetComponent<NetworkController>();
            controller && controller->isLocalPlayer())
            controller->Send<"CmdSetActivePatientFromOrvaneTalk">(label->text, true);
}

const MessageTable& PatientManager::Messages() const {
    // Built on the first call and shared by all instances, which works because the entries are
    // member pointers, not bound objects.
    static const auto table = MessageTable::Of<PatientManager>({
        {"OpenPatientSelectPanel", &PatientManager::OpenPatientSelectPanel},
        {"ClosePatientSelectPanel", &PatientManager::ClosePatientSelectPanel},
        {"TogglePatientPanel", &PatientManager::TogglePatientPanel},
        {"ChangeActivePatient", &PatientManager::ChangeActivePatient},
    });
    return table;
}

void PatientManager::VisitReferences(ReferenceVisitor& visit) {
    visit(patientSelectBtnTemplate);
    visit(contentContainer);
    visit(blackBackdrop);
    visit(patientPanel);
    visit(patientNameText);
    visit(activeMark);
    visit(_allPatients);
}

} // namespace orvane
