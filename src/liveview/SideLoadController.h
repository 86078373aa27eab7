#pragma once

#include "liveview/DevicePortalCredentials.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The process-wide record of the headset loaded for viewing, and the builder of its stream
// address. It outlives list updates and reconnections: once a headset button has been pressed it
// stays loaded for the life of the process. Main thread only.
//
//   SideLoadController::SetCredentials(DevicePortalCredentials::FromSettings(settings));  // start-up
//   SideLoadController::LoadSideLoadController("Hololens 1", "192.168.1.20", 0);
//   if (auto path = SideLoadController::GetPlaybackPath()) player.sourcePath = *path;
class SideLoadController {
public:
    static inline std::string deviceName;
    static inline std::string deviceIp;
    static inline int32_t deviceIndex = 0;
    static inline bool isSideLoaded = false;

    static void LoadSideLoadController(std::string deviceName, std::string deviceIp, int32_t deviceIndex);
    static void ResetSideLoadContents();

    // The device-portal login used in every stream address; the program sets it at start-up from
    // the settings. Until then, and for an unset setting, the login is empty (`http://:@host/...`).
    static void SetCredentials(DevicePortalCredentials credentials);
    // The login SetCredentials gave: also the one the headsets' health polls use.
    static const DevicePortalCredentials& Credentials() { return _credentials; }

    // The loaded headset's medium-quality live stream address, or absent (with an error line)
    // when its address is not a host with an optional port.
    static std::optional<std::string> GetPlaybackPath();

private:
    static inline DevicePortalCredentials _credentials;
};

} // namespace orvane
