#pragma once

#include "liveview/HololensMetaData.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Keyboard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The headset list: one button per headset, copied from `InstantiateThisObject` under this
// component's own object (the list container), with the scroll content `scrollRectContents`
// sized at 226 units per row (again whenever the D key goes down while the list is shown).
// `ErrorMessagePanel` shows while the list is visible and no headset names have arrived. It must
// not sit under the container, whose children are the list's rows.
//
// The remote's scene hands every headset list the link reports to UpdateList, which replaces the
// records and the buttons (absent names read as "", missing or absent addresses as "", extra
// addresses are ignored), and calls RemoveDevice when a networked controller object goes away,
// which removes the buttons and keeps the records. The pick itself lives in SideLoadController and survives
// both.
//
// A HeadsetHealthMonitor on the same object hears of every change of the buttons.
//
// One per scene: a second manager destroys its own object when it is created. Main thread only.
//
//   if (auto* manager = scene.FindObjectOfType<HololenseManager>())
//       manager->UpdateList(names, addresses);
//   if (auto* manager = HololenseManager::Instance())
//       manager->RemoveDevice();
class HololenseManager final : public Component {
public:
    // The link's string array: entries may be absent.
    using StringArray = std::vector<std::optional<std::string>>;
    static constexpr int kRowHeight = 226;

    // The live manager, or null once it is destroyed or before one is created.
    static HololenseManager* Instance();

    StringArray deviceNames;
    StringArray deviceIPs;
    Ref<GameObject> InstantiateThisObject;
    Ref<GameObject> ErrorMessagePanel;
    Ref<GameObject> scrollRectContents;

    // One record per headset of the last list, in order; data()[i].deviceIndex == i.
    const std::vector<HololensMetaData>& data() const { return _data; }
    // The button entries, in the order they were made.
    const std::vector<Ref<GameObject>>& hololensButtons() const { return _hololensButtons; }

    void Awake() override;
    void Update() override;

    void UpdateList(StringArray incomingDeviceNames, StringArray incomingDeviceIP);
    // Also marks the button of the loaded headset (same name and address) while its stream plays,
    // so that a list that comes again (a reconnection) keeps showing what is on screen.
    void RegenerateList();
    void GenerateHololenseButton(std::string deviceName, std::string deviceIp, int32_t deviceIndex);
    void ResizeWindow();
    void RemoveDevice();

    void VisitReferences(ReferenceVisitor& visit) override;

private:
    // The live one, held weakly (see docs/architecture.md, single instances).
    static inline Ref<HololenseManager> _instance;

    void ClearContents();
    void MarkPlayingHeadset();
    void TellHealthMonitor();
    void ErrorMessageRender();

    std::vector<HololensMetaData> _data;
    std::vector<Ref<GameObject>> _hololensButtons;
    Ref<Keyboard> _keyboard; // the scene's, found on the first frame
};

} // namespace orvane
