#pragma once

#include "platform/address/InterfaceSelection.h"
#include "platform/address/NetworkUri.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

class GameObject;
class MainThreadQueue;
class Scene;

// What the remote's scene takes from the settings.
struct RemoteSceneOptions {
    std::optional<std::int64_t> discoveryHandshake;
    std::uint16_t discoveryPort = 47777;
    double discoveryInterval = 3.0;
    std::string broadcastAddress = "255.255.255.255";
    // The interfaces whose subnets get directed broadcasts; none unless the program says so.
    InterfaceSelection interfaces = InterfaceSelection::None();
    // Connect here instead of searching (controller.address).
    std::optional<NetworkUri> controllerAddress;
    // Where the last controller is remembered; empty: nothing is remembered or tried.
    std::filesystem::path lastControllerFile;
    // The user's settings file, where the status panel stores an address typed into it.
    std::filesystem::path settingsFile;
    // The controller's port where an address gives none.
    std::uint16_t transportPort = 7777;
    double linkTimeout = 3.0;
    // Keep the screen awake while the remote runs.
    bool keepScreenAwake = true;
    // Seconds push-to-talk keeps sending after the release.
    double voiceReleaseTail = 0.2;
    // Where the session record is kept (see docs/session.md); empty: no record, no Session panel.
    std::filesystem::path sessionFolder;
    // Also copy the stream watched in the main player beside the record.
    bool recordVideo = false;
};

// Builds the remote's scene: the operator's screen on a 1080 × 1920 canvas (header with the active
// patient and the link's status, the response board, the headset list beside the video area, the
// talk control, the version label, the patient panel and the status panel over their backdrops),
// the board, selector, headset list and status components wired to it, the connection manager with
// its discovery, and the inactive player template the library copies for every client.
//
// Everything is built under inactive roots and switched on at the end, so every component wakes
// with its references set. Object names are stable: they are the paths that action scripts press
// ("Canvas/Header/PatientName", "Canvas/Board/Viewport/Content/ResponseButton(Clone)").
class RemoteScene {
public:
    static constexpr float kCanvasWidth = 1080;
    static constexpr float kCanvasHeight = 1920;

    // Returns the canvas root.
    static GameObject& Build(Scene& scene, MainThreadQueue& queue, const RemoteSceneOptions& options);
};

} // namespace orvane
