#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

class ListItemPlacement;

// The patient selector: a header label with the active patient's name and a panel with one button
// per loadable patient. A new list rebuilds the buttons; a single patient is picked at once, a
// longer list opens the panel. The patient button template's click event is bound in the scene to
// ChangeActivePatient and to the board's ForceUpdateButtons, each with the button's own name label.
// The header is the board's to write: it names the patient the board is showing (see
// ResponseManager), so that it always names the patient a press goes out for.
//
// Reachable through ins(): each selector that wakes takes the place of the earlier one. Main
// thread only.
//
//   PatientManager::ins()->InitializePatientPanel({"Ann", "Ben"});  // two buttons, panel opens
class PatientManager final : public Component {
public:
    // The live selector, or null.
    static PatientManager* ins();

    // Scene data.
    Ref<GameObject> patientSelectBtnTemplate; // a button with a child text label
    Ref<GameObject> contentContainer;         // the panel's list; the buttons become its children
    Ref<GameObject> blackBackdrop;
    Ref<GameObject> patientPanel; // with a CanvasGroup and a PanelHandler
    Ref<Text> patientNameText;
    // Optional: a hidden child of the patient button template; its copy shows on the active
    // patient's button (see MarkActivePatient).
    Ref<GameObject> activeMark;

    void Awake() override;

    // Rebuilds the buttons from `patientNames`, in order, then picks the only patient or opens the
    // panel. An empty list closes the panel.
    void InitializePatientPanel(const std::vector<std::string>& patientNames);
    // Destroys the buttons that still exist (the board may have destroyed some) and forgets them all.
    void ClearListOfPatients();
    void OpenPatientSelectPanel();
    void ClosePatientSelectPanel();
    // Closes the panel while it is shown (also while it fades out), else opens it.
    void TogglePatientPanel();
    // The back key (Escape): closes the panel while it is open and not already closing; true when
    // it did.
    bool Back();
    // Shows the active mark on the button at `index` (the active patient's) and hides it on the
    // others; nothing marks none.
    void MarkActivePatient(std::optional<size_t> index);
    // A patient button was pressed: the panel closes and the local player's controller is told
    // the new active patient, the label's (a Text) text.
    void ChangeActivePatient(Component* newPatientNameText);

    // The patient buttons, in the order of the names they were made from.
    const std::vector<Ref<GameObject>>& allPatients() const { return _allPatients; }
    // The position among them of the live button whose name label is `label`; nothing when no
    // button has it.
    std::optional<size_t> IndexOfPatientButton(const Text& label) const;

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override;

private:
    GameObject& MakePatientButton(const ListItemPlacement& placement, const std::string& patientName);

    std::vector<Ref<GameObject>> _allPatients;

    static inline Ref<PatientManager> s_ins;
};

} // namespace orvane
