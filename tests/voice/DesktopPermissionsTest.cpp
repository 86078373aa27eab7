// The desktop's permission service as the program wires it: record audio granted when a capture
// device opens.
#include "platform/audio/CaptureDevice.h"
#include "platform/device/Log.h"
#include "platform/device/Permissions.h"
#include "platform/device/Settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace orvane {
namespace {

// Each test gets a fresh service with nothing remembered, but the environment variables belong to
// the whole process. That is why each test here sets the audio driver before its first query.
class DesktopPermissionsTest : public ::testing::Test {
protected:
    // Installed settings outlive the test object, so the defaults go back in; otherwise the
    // refusal set by one test would decide the next.
    void TearDown() override { Settings::Install(Settings{}); }

    int probes = 0;
    // The probe really opens a device through the driver named in the environment, and counts
    // itself so that a test can tell a kept answer from a new look.
    DesktopPermissions desktop{{{std::string(kRecordAudioPermission), [this] {
                                     ++probes;
                                     return CaptureDevice::CanOpen();
                                 }}}};
};

TEST_F(DesktopPermissionsTest, RecordAudioIsGrantedWhenACaptureDeviceOpensAndTheAnswerIsKept) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(desktop.HasUserAuthorizedPermission(kRecordAudioPermission));
    EXPECT_TRUE(desktop.HasUserAuthorizedPermission(kRecordAudioPermission));
    // Two queries, one probe: the second answer comes from the first.
    EXPECT_EQ(probes, 1) << "opening a device every frame would stall the interface";
    EXPECT_FALSE(desktop.HasUserAuthorizedPermission("android.permission.CAMERA")) << "no probe, refused";
}

TEST_F(DesktopPermissionsTest, RecordAudioIsRefusedWithoutACaptureDeviceAndARequestLooksAgain) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", "/nonexistent/orvane-no-input.raw", 1);
    log::Capture logs;
    EXPECT_FALSE(desktop.HasUserAuthorizedPermission(kRecordAudioPermission));
    desktop.RequestUserPermission(kRecordAudioPermission);
    EXPECT_EQ(probes, 2);
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "android.permission.RECORD_AUDIO refused"));

    EXPECT_EQ(desktop.StateOf(kRecordAudioPermission), PermissionState::Unavailable) << "no microphone";

    ::setenv("SDL_AUDIODRIVER", "dummy", 1); // a microphone was plugged in
    EXPECT_FALSE(desktop.HasUserAuthorizedPermission(kRecordAudioPermission)) << "not asked again yet";
    desktop.RequestUserPermission(kRecordAudioPermission);
    EXPECT_TRUE(desktop.HasUserAuthorizedPermission(kRecordAudioPermission));
    EXPECT_EQ(desktop.StateOf(kRecordAudioPermission), PermissionState::Granted);
}

TEST_F(DesktopPermissionsTest, TheSettingRefusesRecordAudioWhateverTheDevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Settings settings;
    settings.Set("permissions.refuseRecordAudio", true);
    Settings::Install(settings);
    log::Capture logs;
    EXPECT_FALSE(desktop.HasUserAuthorizedPermission(kRecordAudioPermission));
    desktop.RequestUserPermission(kRecordAudioPermission);
    EXPECT_FALSE(desktop.HasUserAuthorizedPermission(kRecordAudioPermission));
    EXPECT_EQ(desktop.StateOf(kRecordAudioPermission), PermissionState::Refused) << "the user's refusal";
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "permissions.refuseRecordAudio"));
}

TEST(PermissionsTest, TheBuiltInServiceRefusesUntilTheProgramInstallsOne) {
    EXPECT_FALSE(Permissions::Current().HasUserAuthorizedPermission(kRecordAudioPermission));
    DesktopPermissions granting({{std::string(kRecordAudioPermission), [] { return true; }}});
    Permissions::Install(&granting);
    EXPECT_TRUE(Permissions::Current().HasUserAuthorizedPermission(kRecordAudioPermission));
    // The installed service is a local object, so it is taken out before it goes out of scope.
    Permissions::Install(nullptr);
    EXPECT_FALSE(Permissions::Current().HasUserAuthorizedPermission(kRecordAudioPermission));
}

} // namespace
} // namespace orvane
