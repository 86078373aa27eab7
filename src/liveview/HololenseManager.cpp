/*
 * Keeps the headset buttons in step with the last reported list. UpdateList turns names and
 * addresses into records; RegenerateList turns records into buttons, highlights the playing
 * headset, resizes the scroll content and tells the health monitor, in that order. RemoveDevice
 * drops the buttons but leaves names and records. Each frame, Update handles the resize key and
 * shows or hides the error panel, going by the names and not the buttons.
 */
#include "liveview/HololenseManager.h"

#include "liveview/HeadsetHealthMonitor.h"
#include "liveview/HololenseButtonBehaviour.h"
#include "liveview/SideLoadController.h"
#include "liveview/VideoControlsManager.h"
#include "platform/device/Log.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace orvane {

HololenseManager* HololenseManager::Instance() {
    return _instance.get();
}

void HololenseManager::Awake() {
    // A duplicate returns before the assignment below, so _instance keeps pointing at the first
    // manager.
    if (HololenseManager* current = Instance(); current && current != this) {
        scene().Destroy(gameObject());
        return;
    }
    _instance = this;
}

void HololenseManager::Update() {
    if (!_keyboard)
        _keyboard = Keyboard::Of(scene());
    if (_keyboard->GetKeyDown('d'))
        ResizeWindow();
    ErrorMessageRender();
}

void HololenseManager::UpdateList(StringArray incomingDeviceNames, StringArray incomingDeviceIP) {
    deviceNames = std::move(incomingDeviceNames);
    deviceIPs = std::move(incomingDeviceIP);
    _data.clear();
    // Emptied here because RegenerateList only appends; left-over entries would come before the
    // new ones.
    _hololensButtons.clear();
    log::Debug("Updating list...");
    _data.reserve(deviceNames.size());
    for (size_t i = 0; i < deviceNames.size(); ++i) {
        // Three names with one address give three records: the last two get an empty address and a
        // warning each.
        const bool hasAddress = i < deviceIPs.size() && deviceIPs[i];
        if (!hasAddress)
            log::Warning("Headset list entry {} has no address", i);
        _data.emplace_back(deviceNames[i].value_or(""), hasAddress ? *deviceIPs[i] : "",
                           static_cast<int32_t>(i));
    }
    RegenerateList();
}

void HololenseManager::RegenerateList() {
    ClearContents();
    for (const HololensMetaData& record : _data)
        GenerateHololenseButton(record.deviceName, record.deviceIp, record.deviceIndex);
    // Searches _hololensButtons, so the buttons have to exist by now.
    MarkPlayingHeadset();
    ResizeWindow();
    TellHealthMonitor();
}

void HololenseManager::TellHealthMonitor() {
    if (auto* monitor = GetComponent<HeadsetHealthMonitor>())
        monitor->OnListChanged();
}

void HololenseManager::MarkPlayingHeadset() {
    const VideoControlsManager* hub = VideoControlsManager::Instance();
    if (!SideLoadController::isSideLoaded || !hub || !hub->mediaPlayer || !hub->mediaPlayer->IsPlaying())
        return;
    for (const Ref<GameObject>& entry : _hololensButtons)
        if (auto* button = entry->GetComponent<HololenseButtonBehaviour>();
            button->myName == SideLoadController::deviceName &&
            button->myIP == SideLoadController::deviceIp) {
            // Only highlights: going through a click would load the headset again and show the
            // toast.
            button->UpdateSelectedState();
            return;
        }
}

void HololenseManager::ClearContents() {
    for (GameObject* child : gameObject().Children())
        scene().Destroy(*child);
}

void HololenseManager::GenerateHololenseButton(std::string deviceName, std::string deviceIp,
                                               int32_t deviceIndex) {
    GameObject& entry = scene().Instantiate(*InstantiateThisObject, &gameObject());
    auto* behaviour = entry.GetComponent<HololenseButtonBehaviour>();
    if (!behaviour)
        throw NullReferenceError("no HololenseButtonBehaviour on '" + entry.Path() + "'");
    // Copies the name while it is still intact; it is moved into myName two lines down.
    behaviour->label().text = deviceName;
    behaviour->myIP = std::move(deviceIp);
    behaviour->myName = std::move(deviceName);
    behaviour->myIndex = deviceIndex;
    _hololensButtons.emplace_back(entry);
}

void HololenseManager::ResizeWindow() {
    auto* content = scrollRectContents->GetComponent<RectTransform>();
    if (!content)
        throw NullReferenceError("no RectTransform on '" + scrollRectContents->Path() + "'");
    // Three children give 3 * 226 = 678 units of height, none give 0.
    const auto rows = static_cast<int64_t>(gameObject().childCount());
    content->sizeDelta.y = static_cast<float>(rows * kRowHeight);
}

void HololenseManager::RemoveDevice() {
    log::Debug("removing devices");
    ClearContents();
    _hololensButtons.clear();
    TellHealthMonitor();
}

void HololenseManager::ErrorMessageRender() {
    // RemoveDevice keeps the names, so after a non-empty list the panel stays hidden even with no
    // buttons left.
    ErrorMessagePanel->SetActive(deviceNames.empty() && gameObject().activeInHierarchy());
}

void HololenseManager::VisitReferences(ReferenceVisitor& visit) {
    visit(InstantiateThisObject);
    visit(ErrorMessagePanel);
    visit(scrollRectContents);
    visit(_hololensButtons);
}

} // namespace orvane
