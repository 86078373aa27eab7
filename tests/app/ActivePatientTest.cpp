// The patient the operator sees is the one every press goes out for: the header's name, the
// board's buttons and each CmdResponseTrigger and notice agree, through the sequences of the link
// that used to pull them apart. The remote's own scene against a server on loopback.
#include "app/RemoteOnLoopback.h"
#include "controls/ResponseButtonBehavior.h"
#include "controls/ResponseManager.h"
#include "platform/runtime/GameObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PatientRows;
using testing::RemoteOnLoopback;
using testing::SentResponse;

// The patient named on every board button.
std::vector<std::string> BoardPatients(const RemoteOnLoopback& remote) {
    std::vector<std::string> names;
    for (const auto& button : remote.Board())
        names.push_back(button.patientName);
    return names;
}

TEST(ActivePatientTest, OnTheFirstConnectionTheHeaderNamesTheFirstPatient) {
    RemoteOnLoopback remote;
    ASSERT_TRUE(remote.linked());
    ASSERT_EQ(remote.Header(), "Load a Scenario");

    remote.SendPatients({{"Anna", "Adult_Male"}, {"Ben", "Adult_Male"}});
    remote.SendResponses({"HelpMe"});

    EXPECT_EQ(remote.Header(), "Anna");
    EXPECT_THAT(BoardPatients(remote), ElementsAre("Anna"));
    EXPECT_EQ(remote.PressResponse(0), "Response sent for Anna");
    ASSERT_TRUE(remote.WaitForSent(1));
    EXPECT_THAT(remote.sent(), ElementsAre(SentResponse{"Anna", "Help me"}));
}

TEST(ActivePatientTest, AOnePatientListReplacingAnotherMovesHeaderBoardAndPressesTogether) {
    RemoteOnLoopback remote;
    ASSERT_TRUE(remote.linked());
    remote.SendPatients({{"Adam", "Adult_Male"}});
    remote.SendResponses({"HelpMe", "BabyCrying"});
    ASSERT_EQ(remote.Header(), "Adam");

    remote.SendPatients({{"Bella", "Newborn_Baby"}});

    EXPECT_EQ(remote.Header(), "Bella");
    ASSERT_EQ(remote.Board().size(), 1u);
    EXPECT_EQ(remote.Board()[0].label, "Crying");
    EXPECT_EQ(remote.Board()[0].patientName, "Bella");
    EXPECT_EQ(remote.PressResponse(0), "Response sent for Bella");
    ASSERT_TRUE(remote.WaitForSent(1));
    EXPECT_THAT(remote.sent(), ElementsAre(SentResponse{"Bella", "Crying"}));
}

TEST(ActivePatientTest, ALostLinkShowsThePromptAndTheReconnectionsFirstPatientTakesOver) {
    RemoteOnLoopback remote;
    ASSERT_TRUE(remote.linked());
    remote.SendPatients({{"Ann", "Adult_Male"}});
    remote.SendResponses({"HelpMe"});
    ASSERT_EQ(remote.Header(), "Ann");

    ASSERT_TRUE(remote.DropLink());
    EXPECT_EQ(remote.Header(), "Load a Scenario");
    EXPECT_THAT(remote.Board(), IsEmpty());

    ASSERT_TRUE(remote.Reconnect());
    remote.SendPatients({{"Cara", "Adult_Male"}, {"Dan", "Adult_Male"}});
    EXPECT_EQ(remote.Header(), "Cara");
    EXPECT_THAT(remote.Board(), IsEmpty()); // the lost link's responses are not offered again
    remote.SendResponses({"HelpMe"});

    EXPECT_EQ(remote.Header(), "Cara");
    EXPECT_THAT(BoardPatients(remote), ElementsAre("Cara"));
    EXPECT_EQ(remote.PressResponse(0), "Response sent for Cara");
    ASSERT_TRUE(remote.WaitForSent(1));
    EXPECT_THAT(remote.sent(), ElementsAre(SentResponse{"Cara", "Help me"}));
}

TEST(ActivePatientTest, APickTakesThePressedPatientWhateverItsNameLooksLike) {
    struct Case {
        PatientRows patients;
        std::size_t pick;
    };
    const Case cases[] = {
        {{{"Plain", "Adult_Male"}, {"<b>Bold</b>", "Newborn_Baby"}}, 1}, // markup in the name
        {{{"Anna", "Adult_Male"}, {"anna", "Newborn_Baby"}}, 0},         // case twins: the first
        {{{"Anna", "Newborn_Baby"}, {"anna", "Adult_Male"}}, 1},         // ... and the second
        {{{"Zoë", "Adult_Male"}, {"ZOË", "Newborn_Baby"}}, 0},           // non-ASCII case twins
    };
    for (const Case& c : cases) {
        const std::string& picked = c.patients[c.pick].first;
        SCOPED_TRACE(picked);
        RemoteOnLoopback remote;
        ASSERT_TRUE(remote.linked());
        remote.SendResponses({"HelpMe", "BabyCrying"});
        remote.SendPatients(c.patients);
        ASSERT_TRUE(remote.PickPatient(c.pick));

        EXPECT_EQ(remote.Header(), picked);
        const bool baby = c.patients[c.pick].second == "Newborn_Baby";
        ASSERT_EQ(remote.Board().size(), 1u);
        EXPECT_EQ(remote.Board()[0].label, baby ? "Crying" : "Help Me");
        EXPECT_EQ(remote.PressResponse(0), "Response sent for " + picked);
        ASSERT_TRUE(remote.WaitForSent(1));
        EXPECT_THAT(remote.sent(), ElementsAre(SentResponse{picked, baby ? "Crying" : "Help me"}));
    }
}

TEST(ActivePatientTest, APressTheLinkCannotCarrySaysSoAndSendsNothing) {
    const std::string tooLong(32768, 'x'); // one byte over what a link string can hold
    RemoteOnLoopback remote;
    ASSERT_TRUE(remote.linked());
    remote.SendResponses({"HelpMe"});
    remote.SendPatients({{tooLong, "Adult_Male"}, {"Ann", "Adult_Male"}});
    ASSERT_TRUE(remote.PickPatient(0));
    ASSERT_EQ(remote.Board().size(), 1u);

    const std::string notice = remote.PressResponse(0).value_or("(none)");
    EXPECT_TRUE(notice.starts_with("Response not sent")) << notice.substr(0, 60);

    // The next press goes out, and the refused one never did before it.
    ASSERT_TRUE(remote.PickPatient(1));
    EXPECT_EQ(remote.PressResponse(0), "Response sent for Ann");
    ASSERT_TRUE(remote.WaitForSent(1));
    EXPECT_THAT(remote.sent(), ElementsAre(SentResponse{"Ann", "Help me"}));
}

// The pressed button itself confirms a send that went out: its highlight shows for about a
// second, on that button only; a press the link refused lights nothing.
TEST(ActivePatientTest, ASentResponseLightsItsOwnButtonForAboutASecond) {
    const std::string tooLong(32768, 'x');
    RemoteOnLoopback remote;
    ASSERT_TRUE(remote.linked());
    remote.SendResponses({"HelpMe", "Chest Pain"});
    remote.SendPatients({{"Ann", "Adult_Male"}, {tooLong, "Adult_Male"}});
    ASSERT_TRUE(remote.PickPatient(0));
    const auto lit = [] {
        std::vector<bool> shown;
        for (const auto& button : ResponseManager::Instance()->responseButtons) {
            const auto& highlight = button->GetComponent<ResponseButtonBehavior>()->sentHighlight;
            shown.push_back(highlight && highlight->activeSelf());
        }
        return shown;
    };
    ASSERT_THAT(lit(), ElementsAre(false, false));

    EXPECT_EQ(remote.PressResponse(1), "Response sent for Ann");
    EXPECT_THAT(lit(), ElementsAre(false, true));
    remote.remote.Frame(0.8f);
    EXPECT_THAT(lit(), ElementsAre(false, true));
    remote.remote.Frame(0.4f);
    EXPECT_THAT(lit(), ElementsAre(false, false));

    ASSERT_TRUE(remote.PickPatient(1));
    const std::string notice = remote.PressResponse(0).value_or("(none)");
    ASSERT_TRUE(notice.starts_with("Response not sent"));
    EXPECT_THAT(lit(), ElementsAre(false, false));
}

} // namespace
} // namespace orvane
