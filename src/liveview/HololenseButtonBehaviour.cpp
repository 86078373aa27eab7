/*
 * Turns a press on a headset button into a loaded headset and a highlighted button. The click
 * listener, registered on the first frame, checks for a repeat, hands the headset's name, address
 * and position to SideLoadController, then lights this button and turns off the others in the
 * manager's list. The manager can also light a button directly, without a press.
 */
#include "liveview/HololenseButtonBehaviour.h"

#include "liveview/HeadsetHealthView.h"
#include "liveview/HololenseManager.h"
#include "liveview/SideLoadController.h"
#include "platform/ui/Button.h"
#include "platform/ui/RequiredComponent.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toast.h"

namespace orvane {

void HololenseButtonBehaviour::Start() {
    // Through a Ref: the button may outlive this component.
    RequiredComponent<Button>(*this).onClick.AddListener([self = Ref<HololenseButtonBehaviour>(this)] {
        if (self)
            self->OnClick();
    });
}

void HololenseButtonBehaviour::OnClick() {
    // Must come before the load: afterwards the loaded address would be this button's own, and
    // even a first press would show the toast.
    CheckIfSideLoaded();
    SideLoadController::LoadSideLoadController(myName, myIP, myIndex);
    UpdateSelectedState();
}

void HololenseButtonBehaviour::CheckIfSideLoaded() {
    if (SideLoadController::isSideLoaded && SideLoadController::deviceIp == myIP)
        Toast::Show(scene(), myName + " is already selected");
}

void HololenseButtonBehaviour::UpdateSelectedState() {
    ShowSelected(true);
    HololenseManager* manager = HololenseManager::Instance();
    if (!manager)
        return;
    for (const Ref<GameObject>& entry : manager->hololensButtons()) {
        // Skipping this entry keeps the highlight just set; a null entry has no object to ask.
        if (!entry || entry.get() == &gameObject())
            continue;
        if (auto* other = entry->GetComponent<HololenseButtonBehaviour>())
            other->DisableSelectedState();
    }
}

void HololenseButtonBehaviour::DisableSelectedState() {
    ShowSelected(false);
}

void HololenseButtonBehaviour::ShowSelected(bool selected) {
    isSelected = selected;
    pressedIndicator->SetActive(selected);
    label().color = selected ? _offWhiteText : _blackText;
    // Comes after the label's colour is set, since the health view is given that same colour.
    if (auto* health = GetComponent<HeadsetHealthView>())
        health->SetTextColor(label().color);
}

Text& HololenseButtonBehaviour::label() const {
    Text* found = gameObject().GetComponentInChildren<Text>(true);
    if (!found)
        throw NullReferenceError("no Text under '" + gameObject().Path() + "'");
    return *found;
}

void HololenseButtonBehaviour::SetMyDeviceInfo(std::string incomingName, std::string incomingIP,
                                               int32_t incomingIndex) {
    myName = std::move(incomingName);
    myIP = std::move(incomingIP);
    myIndex = incomingIndex;
}

} // namespace orvane
