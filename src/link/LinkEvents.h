#pragma once

#include "platform/net/NetworkReader.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/UiEvent.h"
#include "records/CharactersToLoad.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// What arrived over the link, as typed events. The link's components (NetworkController,
// NetworkHandler) raise them, on the main thread, on the scene's one LinkEvents; the remote's scene
// connects them to the subsystems that act on them, which send through the link in turn. Without a
// LinkEvents in the scene, or without listeners, what arrives is read and dropped. A listener that
// throws ends the handler of the call that raised the event (written to the error log with it).
//
//   events.responseKeys.AddListener([](const std::vector<std::string>& keys) { board.SetResponses(keys); });
class LinkEvents final : public Component {
public:
    // The scene's live events, or null.
    static LinkEvents* In(const Scene& scene) { return scene.FindObjectOfType<LinkEvents>(); }

    // A patient list for this remote, decoded; it holds a list.
    UiEvent<const std::shared_ptr<CharactersToLoad>&> patientList;
    // The active patient's name ("" for an absent one).
    UiEvent<const std::string&> activePatient;
    // The response keys, absent keys as empty texts.
    UiEvent<const std::vector<std::string>&> responseKeys;
    // The headsets' names and addresses (an absent array as an empty one).
    UiEvent<const StringArray&, const StringArray&> headsetList;
    // A player object's controller went away.
    UiEvent<> playerGone;
    // The link to the controller came up, or was lost.
    UiEvent<> linkUp;
    UiEvent<> linkLost;

    // Asked for the voice player id the remote reports to the controller; absent until it is
    // learnt. Null reads as absent.
    std::function<std::optional<std::string>()> voicePlayerId;
};

} // namespace orvane
