#include "ControlsScene.h"
#include "platform/device/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::ControlsScene;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Patients;

float PanelScale(const ControlsScene& s) {
    return s.panel.GetComponent<RectTransform>()->localScale.x;
}
float PanelAlpha(const ControlsScene& s) {
    return s.panel.GetComponent<CanvasGroup>()->alpha;
}
Fade PanelFade(const ControlsScene& s) {
    return s.panel.GetComponent<PanelHandler>()->fade;
}

TEST(PatientManagerTest, SeveralNamesMakeButtonsInOrderAndOpenThePanel) {
    ControlsScene s;
    s.patientManager.InitializePatientPanel({"Ann", "Ben", "Cy"});

    EXPECT_THAT(s.PatientListNames(), ElementsAre("PatientButton:", "PatientButton(Clone):Ann",
                                                  "PatientButton(Clone):Ben", "PatientButton(Clone):Cy"));
    ASSERT_EQ(s.patientManager.allPatients().size(), 3u);
    const GameObject& first = *s.patientManager.allPatients()[0];
    EXPECT_EQ(&first, &s.patientList.GetChild(1));
    EXPECT_TRUE(first.activeSelf()); // shown, though the template is hidden
    EXPECT_EQ(first.GetComponent<RectTransform>()->localScale, Vector3::One());
    EXPECT_TRUE(s.backdrop.activeSelf());
    EXPECT_TRUE(s.panel.activeSelf());
    EXPECT_FLOAT_EQ(PanelScale(s), 0.85f);
    EXPECT_EQ(PanelAlpha(s), 0);
    EXPECT_EQ(PanelFade(s), Fade::In);
    EXPECT_EQ(s.header.text, "Select a patient");
}

TEST(PatientManagerTest, OneNameIsPickedAtOnceByItsButton) {
    ControlsScene s;
    s.responseManager.SetResponses({"HelpMe"});
    s.responseManager.SetPatientsToLoad(Patients({{"Dora", "Adult_Male"}}));

    log::Capture capture;
    s.patientManager.InitializePatientPanel({"Dora"});

    EXPECT_EQ(s.header.text, "Dora");
    EXPECT_FALSE(s.panel.activeSelf());
    EXPECT_FALSE(s.backdrop.activeSelf());
    // The bound click reached the board too.
    EXPECT_TRUE(capture.Contains(log::Level::Debug, "patient Name Dora"));
    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Help Me"));
}

TEST(PatientManagerTest, ASecondListReplacesTheButtonsOfTheFirst) {
    ControlsScene s;
    s.patientManager.InitializePatientPanel({"Ann", "Ben"});
    const std::vector<Ref<GameObject>> firstButtons = s.patientManager.allPatients();

    s.patientManager.InitializePatientPanel({"Cy", "Dee"});

    for (const auto& button : firstButtons)
        EXPECT_FALSE(button);
    EXPECT_THAT(s.PatientListNames(),
                ElementsAre("PatientButton:", "PatientButton(Clone):Cy", "PatientButton(Clone):Dee"));
}

TEST(PatientManagerTest, AnEmptyListClosesThePanel) {
    ControlsScene s;
    s.patientManager.InitializePatientPanel({"Ann", "Ben"});
    s.patientManager.InitializePatientPanel({});

    EXPECT_THAT(s.patientManager.allPatients(), IsEmpty());
    EXPECT_THAT(s.PatientListNames(), ElementsAre("PatientButton:"));
    EXPECT_FALSE(s.backdrop.activeSelf());
    EXPECT_EQ(PanelFade(s), Fade::Out);
}

TEST(PatientManagerTest, TogglingTwiceFromClosedOpensThenClosesThePanel) {
    ControlsScene s;
    s.world.Frame();
    s.patientManager.TogglePatientPanel();
    EXPECT_TRUE(s.backdrop.activeSelf());
    EXPECT_EQ(PanelFade(s), Fade::In);
    s.world.Frames(10);
    EXPECT_EQ(PanelAlpha(s), 1);

    s.patientManager.TogglePatientPanel();
    EXPECT_FALSE(s.backdrop.activeSelf());
    EXPECT_EQ(PanelFade(s), Fade::Out);
    s.world.Frames(2);
    s.patientManager.TogglePatientPanel(); // still fading out: counts as shown, so it closes again
    EXPECT_EQ(PanelFade(s), Fade::Out);
    s.world.Frames(10);
    EXPECT_FALSE(s.panel.activeSelf());
}

TEST(PatientManagerTest, PickingWithoutALinkSetsTheHeaderAndClosesThePanel) {
    ControlsScene s;
    s.AddOtherPlayer();
    s.world.Frame();
    s.responseManager.SetPatientsToLoad(Patients({{"Ann", "Adult_Male"}, {"Ben", "Adult_Male"}}));
    s.patientManager.InitializePatientPanel({"Ann", "Ben"});
    GameObject& ben = *s.patientManager.allPatients()[1];

    log::Capture capture;
    ASSERT_TRUE(ben.GetComponent<Button>()->Press());

    EXPECT_EQ(s.header.text, "Ben");
    EXPECT_FALSE(s.backdrop.activeSelf());
    EXPECT_EQ(PanelFade(s), Fade::Out);
    // A send without a connection would have been refused with a warning.
    EXPECT_EQ(capture.Count(log::Level::Warning) + capture.Count(log::Level::Error), 0u);
}

TEST(PatientManagerTest, ALaterSelectorTakesThePlaceOfTheEarlierOne) {
    ControlsScene s;
    EXPECT_EQ(PatientManager::ins(), &s.patientManager);
    auto& later = s.scene.CreateGameObject("LaterSelector").AddComponent<PatientManager>();

    EXPECT_EQ(PatientManager::ins(), &later);
    EXPECT_FALSE(s.selector.destroyed());
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// Escape (the back key) closes an open panel and is left to others when the panel is closed.
TEST(PatientManagerTest, BackClosesAnOpenPanelOnly) {
    ControlsScene s;
    s.world.Frame();
    EXPECT_FALSE(s.patientManager.Back());
    EXPECT_FALSE(s.panel.activeSelf());

    s.patientManager.OpenPatientSelectPanel();
    s.world.Frames(10);
    EXPECT_TRUE(s.patientManager.Back());
    s.world.Frames(10);
    EXPECT_FALSE(s.panel.activeSelf());
    EXPECT_FALSE(s.backdrop.activeSelf());
}

} // namespace
} // namespace orvane
