#include "platform/device/AppInfo.h"
#include "platform/device/Log.h"
#include "platform/device/ScreenSleep.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialDropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/CustomMaterialDropdownTrigger.h"
#include "ui/DestroyAtRuntime.h"
#include "ui/NonDrawingGraphic.h"
#include "ui/ScenarioErrorManager.h"
#include "ui/TimeOutControl.h"
#include "ui/ToggleTextColorChange.h"
#include "ui/VersionNumberController.h"
#include "ui/sizeControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(sizeControlTest, CrossesTheParentsWidthAndHeightEveryFrameAndTracesAtVerboseLevel) {
    testing::ManualWorld world;
    GameObject& canvas = world.scene.CreateGameObject("Canvas");
    auto& canvasRect = canvas.AddComponent<RectTransform>();
    canvasRect.sizeDelta = {1920, 1080};
    auto& view = world.scene.CreateGameObject("Video", &canvas).AddComponent<RectTransform>();
    auto& control = canvas.AddComponent<sizeControl>();
    control.parent = canvasRect;
    control.myRectTransform = view;

    log::Capture capture;
    world.Frame();
    EXPECT_EQ(view.sizeDelta, (Vector2{1080, 1920}));
    canvasRect.sizeDelta = {800, 600};
    world.Frame();
    EXPECT_EQ(view.sizeDelta, (Vector2{600, 800}));
    EXPECT_THAT(capture.Lines(log::Level::Verbose), ElementsAre("test", "test"));
    EXPECT_EQ(capture.Count(log::Level::Debug), 0u);
}

TEST(ToggleTextColorChangeTest, ColoursItsLabelOnTheFirstFrameAndOnEachChange) {
    testing::ManualWorld world;
    const Color off{0.5f, 0.5f, 0.5f, 1};
    const Color on{0, 0.6f, 1, 1};
    auto& toggle = world.scene.CreateGameObject("Mute").AddComponent<Toggle>();
    GameObject& labelObject = world.scene.CreateGameObject("Label");
    auto& label = labelObject.AddComponent<Text>();
    auto& recolour = labelObject.AddComponent<ToggleTextColorChange>();
    recolour.offTextColor = off;
    recolour.onTextColor = on;
    recolour.associatedToggle = toggle;
    toggle.onValueChanged.AddPersistentListener(recolour, "ToggleTextColor");

    world.Frame();
    EXPECT_EQ(label.color, off);
    toggle.SetIsOn(true);
    EXPECT_EQ(label.color, on);
    toggle.Press();
    EXPECT_EQ(label.color, off);
}

TEST(CustomMaterialDropdownTriggerTest, LogsTheStartingValueAddsItsOptionAndLogsSelections) {
    testing::ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("Dropdown");
    auto& dropdown = object.AddComponent<MaterialDropdown>();
    dropdown.options = {{"Anna", {}}, {"Ben", {}}};
    dropdown.SetValueWithoutNotify(1);
    auto& trigger = object.AddComponent<CustomMaterialDropdownTrigger>();
    dropdown.onItemSelected.AddPersistentListener(trigger, "OnDropdownItemSelected");

    log::Capture capture;
    world.Frame();
    ASSERT_EQ(dropdown.options.size(), 3u);
    EXPECT_EQ(dropdown.options[2].text, "test text");
    dropdown.Select(2);
    EXPECT_THAT(capture.Lines(log::Level::Debug),
                ElementsAre("Starting Dropdown Value: 1", "Updated Dropdown Value: 2"));
}

TEST(CustomMaterialDropdownTriggerTest, WithoutADropdownBothStepsFailToTheErrorLog) {
    testing::ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("Lonely");
    auto& trigger = object.AddComponent<CustomMaterialDropdownTrigger>();

    log::Capture capture;
    world.Frame();
    world.scene.CallOperation(trigger, "OnDropdownItemSelected");
    const auto errors = capture.Lines(log::Level::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("CustomMaterialDropdownTrigger.Start"));
    EXPECT_THAT(errors[1], HasSubstr("CustomMaterialDropdownTrigger.OnDropdownItemSelected"));
    EXPECT_EQ(capture.Count(log::Level::Debug), 0u);
}

TEST(VersionNumberControllerTest, ShowsTheApplicationsVersion) {
    testing::ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("Version");
    auto& label = object.AddComponent<Text>();
    object.AddComponent<VersionNumberController>();
    world.Frame();
    EXPECT_EQ(label.text, "Beta ver. " + std::string(AppInfo::Version()));
}

class RecordingScreenSleep : public ScreenSleep {
public:
    void SetSleepAllowed(bool allowed) override {
        ++calls;
        ScreenSleep::SetSleepAllowed(allowed);
    }
    int calls = 0;
};

TEST(TimeOutControlTest, KeepsTheScreenOnUnlessTheTimeoutIsWanted) {
    for (const bool screenTimeout : {false, true}) {
        RecordingScreenSleep sleep;
        ScreenSleep::Install(&sleep);
        testing::ManualWorld world;
        world.scene.CreateGameObject("Settings").AddComponent<TimeOutControl>().screenTimeout = screenTimeout;
        world.Frame();
        ScreenSleep::Install(nullptr);

        EXPECT_EQ(sleep.IsSleepAllowed(), screenTimeout);
        EXPECT_EQ(sleep.calls, screenTimeout ? 0 : 1); // the system setting is left alone
    }
}

TEST(DestroyAtRuntimeTest, ItsObjectIsGoneAsSoonAsItIsAdded) {
    testing::ManualWorld world;
    GameObject& helper = world.scene.CreateGameObject("EditorGuide");
    world.scene.CreateGameObject("Arrow", &helper);
    Ref<GameObject> ref = helper;
    helper.AddComponent<DestroyAtRuntime>();
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.scene.Find("EditorGuide"), nullptr);
    EXPECT_EQ(world.scene.Find("Arrow"), nullptr);
    world.Frame();
    EXPECT_EQ(world.scene.rootCount(), 0u);
}

TEST(ScenarioErrorManagerTest, ShowsTheMessageWhileFewerThanTwoChildren) {
    for (const size_t children : {0u, 1u, 2u, 3u}) {
        testing::ManualWorld world;
        GameObject& message = world.scene.CreateGameObject("ScenarioErrorMessage");
        message.SetActive(children >= 2); // starts the other way round
        GameObject& list = world.scene.CreateGameObject("Scenarios");
        for (size_t i = 0; i < children; ++i)
            world.scene.CreateGameObject("Scenario", &list);
        list.AddComponent<ScenarioErrorManager>().ScenarioErrorMessage = message;

        log::Capture capture;
        world.Frame();
        EXPECT_EQ(message.activeSelf(), children < 2) << children << " children";
        EXPECT_THAT(capture.Lines(log::Level::Debug), ElementsAre(std::to_string(children)));
    }
}

TEST(ScenarioErrorManagerTest, FollowsChildrenAddedAndDestroyed) {
    testing::ManualWorld world;
    GameObject& message = world.scene.CreateGameObject("ScenarioErrorMessage");
    GameObject& list = world.scene.CreateGameObject("Scenarios");
    GameObject& first = world.scene.CreateGameObject("A", &list);
    world.scene.CreateGameObject("B", &list);
    list.AddComponent<ScenarioErrorManager>().ScenarioErrorMessage = message;
    world.Frame();
    EXPECT_FALSE(message.activeSelf());

    world.scene.Destroy(first); // absent at once, so the same frame sees one child
    world.Frame();
    EXPECT_TRUE(message.activeSelf());
}

TEST(NonDrawingGraphicTest, ItsMeshStaysEmptyAndRebuildRequestsAreIgnored) {
    testing::ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("HitArea");
    object.AddComponent<RectTransform>().sizeDelta = {50, 50};
    auto& invisible = object.AddComponent<NonDrawingGraphic>();
    auto& image = object.AddComponent<Image>();

    Mesh mesh;
    mesh.AddQuad({0, 0, 1, 1}, {});
    invisible.Rebuild(mesh);
    EXPECT_TRUE(mesh.empty());
    invisible.SetVerticesDirty();
    invisible.SetMaterialDirty();
    EXPECT_FALSE(invisible.verticesDirty());
    EXPECT_FALSE(invisible.materialDirty());
    EXPECT_TRUE(invisible.raycastTarget);

    image.Rebuild(mesh); // an ordinary graphic covers its rectangle
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.vertices[0].position, (Vector2{-25, -25}));
    image.SetVerticesDirty();
    EXPECT_TRUE(image.verticesDirty());
}

} // namespace
} // namespace orvane
