#include "ControlsScene.h"
#include "controls/ButtonMetaData.h"
#include "controls/ResponseContentController.h"
#include "platform/device/Log.h"
#include "platform/ui/Toast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::ControlsScene;
using ::testing::ElementsAre;
using testing::Patients;

// A board with one "HelpMe" button for Anna, past its first frame.
struct PressFixture : ControlsScene {
    PressFixture() {
        responseManager.SetPatientsToLoad(Patients({{"Anna", "Adult_Male"}}));
        responseManager.SetResponses({"HelpMe"});
        world.Frame();
    }
    GameObject& button() const { return *responseManager.responseButtons.front(); }
    ResponseButtonBehavior& behavior() const { return *button().GetComponent<ResponseButtonBehavior>(); }
};

TEST(ResponseButtonBehaviorTest, TakesItsDataAndTheCharacterLabelOnItsFirstFrame) {
    PressFixture f;
    EXPECT_EQ(f.behavior().buttonMetaData.get(), f.button().GetComponent<ButtonMetaData>());
    EXPECT_EQ(f.behavior().CharacterInformationDisplayText.get(), &f.characterInformation);
}

TEST(ResponseButtonBehaviorTest, AMissingCharacterLabelIsAnErrorLine) {
    ControlsScene s;
    s.characterInformation.gameObject().SetTag("Untagged");
    s.responseManager.SetPatientsToLoad(Patients({{"Anna", "Adult_Male"}}));
    s.responseManager.SetResponses({"HelpMe"});

    log::Capture capture;
    s.world.Frame();
    EXPECT_THAT(
        capture.Lines(log::Level::Error),
        ElementsAre("No label tagged \"CID\" in the scene: response notices will not name the character"));
}

TEST(ResponseButtonBehaviorTest, APressWithoutALinkShowsAndSendsNothing) {
    PressFixture f;
    f.AddOtherPlayer(); // a controller that is not the local player's does not count as a link
    f.world.Frame();

    log::Capture capture;
    ASSERT_TRUE(f.button().GetComponent<Button>()->Press());
    ASSERT_TRUE(f.button().GetComponent<Button>()->Press());

    EXPECT_EQ(Toast::Of(f.scene).Current(), nullptr);
    // A send without a connection would have been refused with a warning.
    EXPECT_EQ(capture.Count(log::Level::Warning) + capture.Count(log::Level::Error), 0u);
}

TEST(ResponseContentControllerTest, TakesTheScrollableContentWhenNoneIsSet) {
    ControlsScene s;
    GameObject& content = s.scene.CreateGameObject("Content");
    content.SetTag("Scrollable");
    GameObject& other = s.scene.CreateGameObject("Other");
    GameObject& scrollArea = s.scene.CreateGameObject("ScrollArea");
    scrollArea.SetActive(false);
    auto& unset = scrollArea.AddComponent<ResponseContentController>();
    auto& preset = scrollArea.AddComponent<ResponseContentController>();
    preset.scrollableContent = &other;

    scrollArea.SetActive(true);
    EXPECT_EQ(unset.scrollableContent.get(), &content);
    EXPECT_EQ(preset.scrollableContent.get(), &other);
}

} // namespace
} // namespace orvane
