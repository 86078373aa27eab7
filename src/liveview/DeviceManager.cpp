/*
 * Loads a headset's stream into the player and starts it through the same toggle that the play
 * button uses. That toggle goes by isPlaying alone, without asking the player.
 */
#include "liveview/DeviceManager.h"

#include "liveview/DevicePortalAddress.h"
#include "platform/device/Settings.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Text.h"

namespace orvane {

const MessageTable& DeviceManager::Messages() const {
    static const auto table = MessageTable::Of<DeviceManager>({{"OnPlayPress", &DeviceManager::OnPlayPress}});
    return table;
}

void DeviceManager::Start() {
    // A panel assigned in the scene data wins; the lookup fills only an empty slot.
    if (!videoPanel)
        videoPanel = scene().Find("Video Housing");
}

void DeviceManager::StartStream(const std::string& IpAddress, const std::string& deviceName) {
    const auto address = DevicePortalAddress::LiveStream(
        DevicePortalCredentials::FromSettings(Settings::Current()), IpAddress, DevicePortalStream::Low);
    if (!address)
        return;
    mediaPlayer->SetSourcePath(*address);
    // The source must be set first, since this call starts playback when isPlaying is false.
    OnPlayPress();
    videoPanel->SetActive(true);
    streamName->text = deviceName;
}

void DeviceManager::OnPlayPress() {
    if (isPlaying)
        mediaPlayer->Stop(ClearPicture::Yes);
    else
        mediaPlayer->Play();
    isPlaying = !isPlaying;
}

} // namespace orvane
