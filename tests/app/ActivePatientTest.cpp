// The patient the operator sees is the one every press goes out for: the header's name, the
// board's buttons and each CmdResponseTrigger and notice agree, through the sequences of the link
// that used to pull them apart. The remote's own scene against a server on loopback.
#include "app/RemoteOnLoopback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using testing::RemoteOnLoopback;
using testing::SentResponse;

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

} // namespace
} // namespace orvane
