#include "ControlsScene.h"
#include "controls/ButtonMetaData.h"
#include "platform/device/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::ControlsScene;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::Patients;

struct ModelCase {
    const char* modelName;
    std::vector<std::string> keys;
    std::vector<std::string> labels;
};

TEST(ResponseManagerTest, ShowsTheResponsesThatSuitTheActivePatientsModel) {
    const std::vector<std::string> mixed = {"HelpMe", "BabyCrying", "Chest Pain", "BabyCooing"};
    const ModelCase cases[] = {
        {"Adult_Male", {"HelpMe", "BabyCrying", "Chest Pain"}, {"Help Me", "Chest Pain"}},
        {"Baby_Male", mixed, {"Crying", "Cooing", "Help Me", "Chest Pain"}},
        {"Newborn_Baby", mixed, {"Crying", "Cooing"}},
        {"Adult_FEMALE", mixed, {}},
        {"Adult_female_Male", mixed, {}},
        {"", mixed, {}},
        {"Adult_male", mixed, {}},                          // "Male" is matched with its case
        {"Adult_Male-B", mixed, {"Help Me", "Chest Pain"}}, // a body-type suffix changes nothing
        {"BABY_Female", mixed, {}},
        {"BabyMale", mixed, {"Crying", "Cooing", "Help Me", "Chest Pain"}}, // no "_": not female
        {"Male", {"HelpMe", "HelpMe"}, {"Help Me", "Help Me"}},             // duplicates stay
    };
    for (const auto& testCase : cases) {
        ControlsScene s;
        s.responseManager.SetPatientsToLoad(Patients({{"Anna", testCase.modelName}}));
        s.responseManager.SetResponses(testCase.keys);
        EXPECT_THAT(s.ButtonLabels(), ElementsAreArray(testCase.labels)) << testCase.modelName;
        for (const auto& button : s.responseManager.responseButtons)
            EXPECT_EQ(button->GetComponent<ButtonMetaData>()->dataForControllerPatientName, "Anna");
    }
}

TEST(ResponseManagerTest, LabelsAreTitleCasedAndButtonsCarryTheResponseText) {
    ControlsScene s;
    s.responseManager.SetPatientsToLoad(Patients({{"Anna", "Baby_Male"}}));
    s.responseManager.SetResponses({"BabyCooing", "BabyCrying", "ICantBreathe", "HelpMe", "Seziure sounds",
                                    "Chest Pain", "Abdom Pain", "Dont feel so Good"});

    EXPECT_THAT(s.ButtonLabels(),
                ElementsAre("Cooing", "Crying", "I Can't Breathe", "Help Me", "Seizure Sounds", "Chest Pain",
                            "Abdominal Pain", "Don't Feel So Good"));
    EXPECT_THAT(s.ButtonResponses(),
                ElementsAre("Cooing", "Crying", "I can't breathe", "Help me", "seizure sounds", "Chest Pain",
                            "Abdominal Pain", "Don't Feel So Good"));
    const auto& metaData = *s.responseManager.responseButtons[2]->GetComponent<ButtonMetaData>();
    EXPECT_EQ(metaData.GetDataForButton(), "I Can't Breathe");
    EXPECT_EQ(metaData.GetDataForControllerCannedResponse(), "I can't breathe");
}

TEST(ResponseManagerTest, ButtonsAreCopiesUnderTheListAtScaleOneAndDepthZero) {
    ControlsScene s;
    s.responseManager.SetPatientsToLoad(Patients({{"Anna", "Adult_Male"}}));
    s.responseManager.SetResponses({"HelpMe", "Chest Pain"});

    ASSERT_EQ(s.responseList.childCount(), 2u);
    GameObject& button = s.responseList.GetChild(0);
    EXPECT_EQ(s.responseManager.responseButtons[0].get(), &button);
    EXPECT_EQ(button.name(), "ResponseButton(Clone)");
    EXPECT_EQ(button.GetComponents<ButtonMetaData>().size(), 1u);
    const auto& rect = *button.GetComponent<RectTransform>();
    EXPECT_EQ(rect.localScale, Vector3::One());
    EXPECT_EQ(rect.localPosition(), (Vector3{30, -40, 0})); // the template's place on the canvas
    EXPECT_EQ(s.responseTemplate.GetComponent<ButtonMetaData>(), nullptr);
}

TEST(ResponseManagerTest, AnUnknownKeyIsSkippedWithAWarningAndTheRestAreBuilt) {
    ControlsScene s;
    s.responseManager.SetPatientsToLoad(Patients({{"Anna", "Adult_Male"}}));
    log::Capture capture;
    s.responseManager.SetResponses({"HelpMe", "Sneeze", "Chest Pain"});

    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Help Me", "Chest Pain"));
    EXPECT_EQ(s.responseList.childCount(), 2u); // no stray copy for the unknown key
    EXPECT_THAT(capture.Lines(log::Level::Warning),
                ElementsAre("No response text for the key \"Sneeze\": no button made for it"));
}

TEST(ResponseManagerTest, WithoutAnActivePatientTheSelectorsCopiesGoAndThePromptShows) {
    ControlsScene s;
    s.patientManager.InitializePatientPanel({"Ann", "Ben"});
    ASSERT_EQ(s.patientList.childCount(), 3u);

    s.responseManager.SetResponses({"HelpMe"});

    EXPECT_THAT(s.responseManager.responseButtons, IsEmpty());
    EXPECT_THAT(s.PatientListNames(), ElementsAre("PatientButton:")); // the template stays
    EXPECT_EQ(s.header.text, "Load a Scenario");
    EXPECT_EQ(s.patientManager.allPatients().size(), 2u); // the selector's own list is left alone

    s.patientManager.InitializePatientPanel({"Cy"}); // skips the buttons already gone
    EXPECT_THAT(s.PatientListNames(), ElementsAre("PatientButton:", "PatientButton(Clone):Cy"));
}

TEST(ResponseManagerTest, SettingTheSameResponsesTwiceLeavesOneSet) {
    ControlsScene s;
    s.responseManager.SetPatientsToLoad(Patients({{"Anna", "Adult_Male"}}));
    s.responseManager.SetResponses({"HelpMe", "Chest Pain"});
    s.responseManager.SetResponses({"HelpMe", "Chest Pain"});

    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Help Me", "Chest Pain"));
    EXPECT_EQ(s.responseList.childCount(), 2u);
}

TEST(ResponseManagerTest, APatientListMakesTheFirstPatientActiveInHeaderAndBoard) {
    ControlsScene s;
    s.responseManager.SetResponses({"HelpMe"});
    auto list = Patients({{"Ann", "Adult_Male"}, {"Ben", "Adult_Male"}});
    s.responseManager.SetPatientsToLoad(list);

    EXPECT_EQ(s.responseManager.activePatientCTL, list->GetPatients()->front());
    EXPECT_EQ(s.header.text, "Ann");
    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Help Me"));

    s.responseManager.UpdatePatients(Patients({{"Cy", "Newborn_Baby"}})); // keeps the active patient
    EXPECT_EQ(s.header.text, "Ann");
    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Help Me"));
    EXPECT_EQ(s.responseList.childCount(), 1u);
}

TEST(ResponseManagerTest, AnEmptyPatientListLeavesNoPatientActive) {
    ControlsScene s;
    s.responseManager.SetPatientsToLoad(Patients({{"Ann", "Adult_Male"}}));
    s.responseManager.SetPatientsToLoad(Patients({}));
    EXPECT_EQ(s.responseManager.activePatientCTL, nullptr);
    s.responseManager.SetPatientsToLoad(std::make_shared<CharactersToLoad>(nullptr));
    EXPECT_EQ(s.responseManager.activePatientCTL, nullptr);

    s.responseManager.SetResponses({"HelpMe"});
    EXPECT_EQ(s.header.text, "Load a Scenario");
}

TEST(ResponseManagerTest, APickTakesThePatientOfThePressedButtonNotOfItsText) {
    ControlsScene s;
    s.responseManager.SetResponses({"HelpMe", "BabyCrying"});
    const auto list = Patients({{"Ann", "Adult_Male"}, {"ANN", "Newborn_Baby"}, {"<b>Ben</b>", "Male"}});
    s.responseManager.SetPatientsToLoad(list);
    s.patientManager.InitializePatientPanel({"Ann", "ANN", "<b>Ben</b>"});
    const auto label = [&](size_t index) {
        return s.patientManager.allPatients()[index]->GetComponentInChildren<Text>(true);
    };

    log::Capture capture;
    s.responseManager.ForceUpdateButtons(label(2));
    EXPECT_THAT(capture.Lines(log::Level::Debug), ElementsAre("patient Name Ben"));
    EXPECT_EQ(s.responseManager.activePatientCTL, (*list->GetPatients())[2]);
    EXPECT_EQ(s.header.text, "<b>Ben</b>");
    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Help Me"));

    s.responseManager.ForceUpdateButtons(label(1)); // case twins are two patients
    EXPECT_EQ(s.responseManager.activePatientCTL, (*list->GetPatients())[1]);
    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Crying"));
    s.responseManager.ForceUpdateButtons(label(0));
    EXPECT_EQ(s.responseManager.activePatientCTL, (*list->GetPatients())[0]);
    EXPECT_EQ(s.header.text, "Ann");
    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Help Me"));

    Text& stray = s.scene.CreateGameObject("Stray").AddComponent<Text>();
    stray.text = "ANN"; // a label of no patient button: the same patient, rebuilt
    s.responseManager.ForceUpdateButtons(&stray);
    EXPECT_EQ(s.responseManager.activePatientCTL, (*list->GetPatients())[0]);
    EXPECT_THAT(s.ButtonLabels(), ElementsAre("Help Me"));
    EXPECT_EQ(s.responseList.childCount(), 1u);
}

TEST(ResponseManagerTest, PickingWithoutALabelOrBeforeAnyPatientListChangesNothing) {
    ControlsScene s;
    Text& label = s.scene.CreateGameObject("Picked").AddComponent<Text>();
    label.text = "Ann";

    log::Capture capture;
    s.responseManager.ForceUpdateButtons(nullptr);
    s.responseManager.ForceUpdateButtons(&label);
    EXPECT_THAT(capture.Lines(log::Level::Debug), ElementsAre("patientName is null", "patient Name Ann"));
    EXPECT_EQ(s.responseManager.activePatientCTL, nullptr);
    EXPECT_EQ(s.header.text, "Select a patient"); // no rebuild ran
}

TEST(ResponseManagerTest, ADisconnectionForgetsWhatTheLinkBrought) {
    ControlsScene s;
    s.responseManager.SetPatientsToLoad(Patients({{"Ann", "Adult_Male"}}));
    s.responseManager.SetResponses({"HelpMe"});
    Ref<GameObject> button = s.responseManager.responseButtons.front();

    s.responseManager.DeleteButtonsDueToDisconnection();
    EXPECT_EQ(s.responseManager.activePatientCTL, nullptr);
    EXPECT_EQ(s.header.text, "Load a Scenario");
    EXPECT_THAT(s.responseManager.responseButtons, IsEmpty());
    EXPECT_FALSE(button);
    EXPECT_FALSE(s.responseManager.responses.has_value());
    EXPECT_EQ(s.responseManager.patientstoload, nullptr);

    // The next controller's patient list shows no response of the last one.
    s.responseManager.SetPatientsToLoad(Patients({{"Sam", "Adult_Male"}}));
    EXPECT_EQ(s.header.text, "Sam");
    EXPECT_THAT(s.responseManager.responseButtons, IsEmpty());

    s.responseManager.SetActivePatient("Ann"); // the controller's pick is not followed
    EXPECT_EQ(*s.responseManager.activePatientCTL->patientName, "Sam");
}

TEST(ResponseManagerTest, ASecondBoardDestroysItselfAndTheFirstStaysTheInstance) {
    ControlsScene s;
    EXPECT_EQ(ResponseManager::Instance(), &s.responseManager);
    GameObject& second = s.scene.CreateGameObject("SecondBoard");
    Ref<ResponseManager> other = &second.AddComponent<ResponseManager>();

    EXPECT_TRUE(second.destroyed());
    EXPECT_FALSE(other);
    EXPECT_EQ(ResponseManager::Instance(), &s.responseManager);

    s.scene.Destroy(s.board);
    EXPECT_EQ(ResponseManager::Instance(), nullptr);
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// The board's empty area says why it is empty: the responses have not come, or none suits the
// patient; with buttons on it, or with no patient at all (the header prompts), it says nothing.
TEST(ResponseManagerTest, AnEmptyBoardSaysWhyItIsEmpty) {
    ControlsScene s;
    Text& message = s.scene.CreateGameObject("EmptyBoard", &s.canvas).AddComponent<Text>();
    s.responseManager.emptyBoardText = &message;
    auto shown = [&] { return message.gameObject().activeSelf() ? message.text : std::string("<hidden>"); };

    s.responseManager.SetResponses({"HelpMe"});
    EXPECT_EQ(shown(), "<hidden>") << "no patient";
    s.responseManager.DeleteButtonsDueToDisconnection();
    s.responseManager.SetPatientsToLoad(Patients({{"Anna", "Adult_Male"}, {"Eve", "Adult_Female"}}));
    EXPECT_EQ(shown(), "Waiting for the controller's responses");
    s.responseManager.SetResponses({"HelpMe"});
    EXPECT_EQ(shown(), "<hidden>");
    s.responseManager.SetResponses({"BabyCrying"});
    EXPECT_EQ(shown(), "No responses for this patient");
    s.responseManager.SetResponses({"HelpMe"});
    s.patientManager.InitializePatientPanel({"Anna", "Eve"});
    s.patientManager.allPatients()[1]->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(shown(), "No responses for this patient") << "a female model";
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// The selector marks the active patient's button, and follows every change of the active patient.
TEST(ResponseManagerTest, TheActivePatientsButtonIsMarked) {
    ControlsScene s;
    GameObject& mark = s.scene.CreateGameObject("ActiveMark", &s.patientTemplate);
    mark.SetActive(false);
    s.patientManager.activeMark = &mark;
    auto marked = [&] {
        std::vector<bool> shown;
        for (const auto& button : s.patientManager.allPatients())
            for (GameObject* child : button->Children())
                if (child->name() == "ActiveMark")
                    shown.push_back(child->activeSelf());
        return shown;
    };
    s.patientManager.InitializePatientPanel({"Anna", "Ben", "Cid"});
    s.responseManager.SetPatientsToLoad(
        Patients({{"Anna", "Adult_Male"}, {"Ben", "Adult_Male"}, {"Cid", "Adult_Male"}}));
    EXPECT_THAT(marked(), ElementsAre(true, false, false));
    s.patientManager.allPatients()[2]->GetComponent<Button>()->onClick.Invoke();
    EXPECT_THAT(marked(), ElementsAre(false, false, true));
    EXPECT_FALSE(mark.activeSelf()) << "the template keeps its mark hidden";
}

// A lost link empties the selector's list: an open panel closes with it, not left empty.
TEST(ResponseManagerTest, APanelWhoseListIsEmptiedCloses) {
    ControlsScene s;
    s.patientManager.InitializePatientPanel({"Anna", "Ben"});
    s.responseManager.SetPatientsToLoad(Patients({{"Anna", "Adult_Male"}, {"Ben", "Adult_Male"}}));
    s.world.Frames(20);
    ASSERT_TRUE(s.panel.activeSelf());

    s.responseManager.DeleteButtonsDueToDisconnection();
    s.world.Frames(20);
    EXPECT_FALSE(s.panel.activeSelf());
    EXPECT_FALSE(s.backdrop.activeSelf());
}

} // namespace
} // namespace orvane
