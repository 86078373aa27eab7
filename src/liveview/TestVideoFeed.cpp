/*
 * Turns two named button messages into playback on one shared player: stop what runs, store a new
 * source, play it. The left handler can leave early, and the player then stays stopped with its
 * earlier source path.
 */
#include "liveview/TestVideoFeed.h"

#include "liveview/DevicePortalAddress.h"
#include "platform/device/AppInfo.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"

namespace orvane {

namespace {

constexpr std::string_view kTestHeadsetKey = "testHeadsetAddress";

} // namespace

const MessageTable& TestVideoFeed::Messages() const {
    // Built once, on the first call, and shared by all instances, so the returned reference stays
    // valid.
    static const auto table = MessageTable::Of<TestVideoFeed>({
        {"OnLeftButtonPressed", &TestVideoFeed::OnLeftButtonPressed},
        {"OnRightButtonPressed", &TestVideoFeed::OnRightButtonPressed},
    });
    return table;
}

void TestVideoFeed::StopIfPlaying() {
    if (mediaPlayer->IsPlaying())
        mediaPlayer->Stop(ClearPicture::Yes);
}

void TestVideoFeed::OnLeftButtonPressed() {
    StopIfPlaying();
    const Settings& settings = Settings::Current();
    if (!settings.Has(kTestHeadsetKey)) {
        log::Error("No test headset stream: the setting {} is not set", kTestHeadsetKey);
        return;
    }
    const auto address =
        DevicePortalAddress::LiveStream(DevicePortalCredentials::FromSettings(settings),
                                        settings.GetString(kTestHeadsetKey), DevicePortalStream::Low);
    // The refusal has already been logged while the address was built.
    if (!address)
        return;
    // Storing the path does not affect current playback, so it has to precede Play.
    mediaPlayer->SetSourcePath(*address);
    mediaPlayer->Play();
}

void TestVideoFeed::OnRightButtonPressed() {
    StopIfPlaying();
    log::Error("ATTEMPTING");
    mediaPlayer->SetSourcePath((AppInfo::AssetFolder() / "TestVideos" / "testvid5.flv").string());
    mediaPlayer->Play();
}

} // namespace orvane
