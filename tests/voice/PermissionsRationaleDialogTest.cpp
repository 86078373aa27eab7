#include "voice/PermissionsRationaleDialog.h"

#include "VoiceTestSupport.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The notice card (hidden, as the scene keeps it) with its title and message, and the dialog.
class PermissionsRationaleDialogTest : public testing::VoiceFixture {
protected:
    void Build() {
        card = &world.scene.CreateGameObject("MicrophoneNotice");
        card->SetTag("MicrophoneRequest");
        card->SetActive(false);
        dialog = &world.scene.CreateGameObject("Rationale").AddComponent<PermissionsRationaleDialog>();
        dialog->infoPanel = card;
        dialog->title = &world.scene.CreateGameObject("Title", card).AddComponent<Text>();
        dialog->message = &world.scene.CreateGameObject("Message", card).AddComponent<Text>();
        dialog->permissionText = "Allow the microphone.";
        dialog->noMicrophoneText = "Connect a microphone.";
    }

    testing::ManualWorld world;
    GameObject* card = nullptr;
    PermissionsRationaleDialog* dialog = nullptr;
};

TEST_F(PermissionsRationaleDialogTest, SaysWhatIsWrongNoMicrophoneOrARefusedPermission) {
    struct Case {
        PermissionState refusal;
        const char* title;
        const char* message;
    };
    for (const Case& c :
         {Case{PermissionState::Unavailable, "No microphone found", "Connect a microphone."},
          Case{PermissionState::Refused, "Permissions Request Dialog", "Allow the microphone."}}) {
        permissions.refusal = c.refusal;
        Build();
        world.Frame();
        EXPECT_TRUE(card->activeSelf()) << c.title;
        EXPECT_EQ(dialog->title->text, c.title);
        EXPECT_EQ(dialog->message->text, c.message);
        world.scene.Destroy(*card);
        world.scene.Destroy(dialog->gameObject());
    }
}

TEST_F(PermissionsRationaleDialogTest, ClosingPutsTheCardAwayForGood) {
    Build();
    world.Frame();
    ASSERT_TRUE(card->activeSelf());
    world.scene.SendMessage(dialog->gameObject(), "CloseWindow");
    world.Frames(5);
    EXPECT_FALSE(card->activeSelf()) << "the closed card came back";
    EXPECT_FALSE(dialog->windowOpen);
}

TEST_F(PermissionsRationaleDialogTest, AGrantedPermissionPutsTheCardAway) {
    Build();
    world.Frame();
    ASSERT_TRUE(card->activeSelf());
    permissions.granted = true;
    world.Frame();
    EXPECT_FALSE(card->activeSelf());
    EXPECT_TRUE(dialog->windowOpen);
}

TEST_F(PermissionsRationaleDialogTest, WithoutACardEachFrameLogsAnError) {
    Build();
    dialog->infoPanel = nullptr; // and the hidden card is not found by its tag
    log::Capture logs;
    world.Frames(3);
    EXPECT_EQ(logs.Count(log::Level::Error), 3u);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "MicrophoneRequest"));
}

// The card it keeps is looked up by its tag only while it has none: a card that comes later is
// found, and one destroyed and made again is looked up again, never reached through the old one.
TEST_F(PermissionsRationaleDialogTest, FindsACardThatComesLaterAndItsReplacement) {
    Build();
    dialog->infoPanel = nullptr;
    world.scene.Destroy(*card);
    log::Capture logs;
    world.Frame();
    ASSERT_EQ(logs.Count(log::Level::Error), 1u);

    GameObject& later = world.scene.CreateGameObject("MicrophoneNotice");
    later.SetTag("MicrophoneRequest");
    world.Frames(2);
    EXPECT_EQ(dialog->infoPanel.get(), &later);
    EXPECT_TRUE(later.activeSelf());

    world.scene.Destroy(later);
    world.Frame(); // nothing to show
    GameObject& replacement = world.scene.CreateGameObject("MicrophoneNotice");
    replacement.SetTag("MicrophoneRequest");
    world.Frame();
    EXPECT_EQ(dialog->infoPanel.get(), &replacement);
    EXPECT_EQ(logs.Count(log::Level::Error), 2u);
}

} // namespace
} // namespace orvane
