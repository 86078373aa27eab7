/*
 * Keeps the loaded headset in static fields and builds its stream path from them and the stored
 * login on each request, so a change to either shows in the next path.
 */
#include "liveview/SideLoadController.h"

#include "liveview/DevicePortalAddress.h"

namespace orvane {

void SideLoadController::LoadSideLoadController(std::string name, std::string ip, int32_t index) {
    deviceName = std::move(name);
    deviceIp = std::move(ip);
    deviceIndex = index;
    isSideLoaded = true;
}

void SideLoadController::ResetSideLoadContents() {
    // Loading sets isSideLoaded to true, so the flag is cleared after this call.
    LoadSideLoadController("", "", 0);
    isSideLoaded = false;
}

void SideLoadController::SetCredentials(DevicePortalCredentials credentials) {
    _credentials = std::move(credentials);
}

std::optional<std::string> SideLoadController::GetPlaybackPath() {
    return DevicePortalAddress::LiveStream(_credentials, deviceIp, DevicePortalStream::Medium);
}

} // namespace orvane
