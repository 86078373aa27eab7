/*
 * Finds the scene's media player when the hub is created and, on the first frame, passes the mock
 * records to the headset list as buttons. Other components reach the player through Instance(),
 * which the first hub claims in Awake.
 */
#include "liveview/VideoControlsManager.h"

#include "liveview/HololenseManager.h"
#include "platform/device/Log.h"
#include "platform/runtime/Scene.h"

namespace orvane {

VideoControlsManager* VideoControlsManager::Instance() {
    return _instance.get();
}

void VideoControlsManager::Awake() {
    if (VideoControlsManager* current = Instance(); current && current != this) {
        scene().Destroy(gameObject());
        return;
    }
    _instance = this;
    GameObject* holder = scene().FindWithTag(VideoPlayer::kTag);
    if (!holder)
        throw NullReferenceError(std::string("no object tagged ") + VideoPlayer::kTag);
    // Asks for the VideoPlayer base, so any implementation on the tagged object will do.
    mediaPlayer = holder->GetComponent<VideoPlayer>();
    if (!mediaPlayer)
        throw NullReferenceError("no VideoPlayer on '" + holder->Path() + "'");
}

void VideoControlsManager::Start() {
    TestDataSetup();
}

void VideoControlsManager::TestDataSetup() {
    for (const HololensMetaData& record : _mochHololensData.data()) {
        log::Debug("{}", record.deviceName);
        // Looked up for each record; without a manager the name is only logged and no button is
        // made.
        if (HololenseManager* manager = HololenseManager::Instance())
            manager->GenerateHololenseButton(record.deviceName, record.deviceIp, record.deviceIndex);
    }
}

void VideoControlsManager::VisitReferences(ReferenceVisitor& visit) {
    visit(mediaPlayer);
    visit(videoInformationDisplay);
    visit(playbackControlButton);
    visit(_audioControlButton);
    visit(previousScrubButton);
    visit(nextScrubButton);
    visit(_enlargePlayerButton);
}

} // namespace orvane
