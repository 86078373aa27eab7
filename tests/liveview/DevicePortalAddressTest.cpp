#include "liveview/DevicePortalAddress.h"

#include "liveview/SideLoadController.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::string_literals;

constexpr const char* kQuery = "?holo=true&pv=true&mic=true&loopback=true";

class PlaybackPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        SideLoadController::ResetSideLoadContents();
        SideLoadController::SetCredentials({"operator", "hunter2"});
    }
    void TearDown() override { SideLoadController::SetCredentials({}); }

    static std::optional<std::string> PathFor(const std::string& address) {
        SideLoadController::LoadSideLoadController("Hololens", address, 0);
        return SideLoadController::GetPlaybackPath();
    }
};

TEST_F(PlaybackPathTest, OrdinaryValuesGiveThePortalsMediumStreamAddressByteForByte) {
    EXPECT_EQ(PathFor("192.168.1.20"),
              "http://operator:hunter2@192.168.1.20/api/holographic/stream/live_med.mp4"s + kQuery);

    SideLoadController::SetCredentials({"", ""});
    EXPECT_EQ(PathFor("192.168.1.20"), "http://:@192.168.1.20/api/holographic/stream/live_med.mp4"s + kQuery);
}

TEST_F(PlaybackPathTest, AcceptsOnlyAHostWithAnOptionalPort) {
    struct Case {
        std::string address;
        bool accepted;
    };
    const Case cases[] = {
        {"10.0.0.1", true},
        {"10.0.0.1:8080", true},
        {"10.0.0.1:65535", true},
        {"[::1]", true},
        {"[fe80::1ff:fe23:4567:890a]:443", true},
        {"hololens-7.local", true},
        {"HOLOLENS-ABC123", true},
        {"localhost:10080", true},
        {"evil.example/x?", false},
        {"a@b", false},
        {"10.0.0.1:80/x", false},
        {"10.0.0.1#frag", false},
        {"10.0.0.1?q", false},
        {"host name", false},
        {" 10.0.0.1", false},
        {"10.0.0.1 ", false},
        {"", false},
        {":80", false},
        {"10.0.0.1:", false},
        {"10.0.0.1:0", false},
        {"10.0.0.1:65536", false},
        {"10.0.0.1:8x", false},
        {"10.0.0.1:80:81", false},
        {"::1", false},
        {"[::1", false},
        {"[::1]x", false},
        {"[::1]:", false},
        {"[10.0.0.1]", false},
        {"[fe80::1%25wlan0]", false},
        {"256.1.1.1", false},
        {"010.0.0.1", false},
        {"1.2.3", false},
        {"example.123", false},
        {"10.0.0.1\0.5"s, false},
        {"a..b", false},
        {"-bad.example", false},
        {"bad-.example", false},
        {"under_score", false},
        {"back\\slash", false},
        {"h\xC3\xB6st", false},
        {std::string(64, 'a') + ".example", false},
        {"http://10.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("address: " + c.address);
        log::Capture capture;
        const auto path = PathFor(c.address);
        EXPECT_EQ(path.has_value(), c.accepted);
        if (c.accepted)
            EXPECT_EQ(*path, "http://operator:hunter2@" + c.address + "/api/holographic/stream/live_med.mp4" +
                                 kQuery);
        else
            EXPECT_TRUE(capture.Contains(log::Level::Error, "not a host with an optional port"));
    }
}

TEST_F(PlaybackPathTest, PercentEncodesWhatUserInformationReserves) {
    struct Case {
        std::string user;
        std::string password;
        std::string userInfo;
    };
    const Case cases[] = {
        {"dom\\user", "pa:ss", "dom%5Cuser:pa%3Ass"},
        {"x:y", "p@ss/w?rd#", "x%3Ay:p%40ss%2Fw%3Frd%23"},
        {"op", "100%pw", "op:100%25pw"},
        {"op", "[x] y", "op:%5Bx%5D%20y"},
        {"j\xC3\xBCrgen", "pw\x01", "j%C3%BCrgen:pw%01"},
        {"Op.er_a-t~or", "!$&'()*+,;=", "Op.er_a-t~or:!$&'()*+,;="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userInfo);
        SideLoadController::SetCredentials({c.user, c.password});
        EXPECT_EQ(PathFor("10.0.0.1"),
                  "http://" + c.userInfo + "@10.0.0.1/api/holographic/stream/live_med.mp4" + kQuery);
    }
}

// An unset setting is an empty login, so that a portal with authentication switched off plays.
TEST_F(PlaybackPathTest, AnUnsetCredentialIsAnEmptyOne) {
    struct Case {
        DevicePortalCredentials credentials;
        const char* userInfo;
    };
    const Case cases[] = {
        {{}, ":"},
        {{std::nullopt, "hunter2"}, ":hunter2"},
        {{"operator", std::nullopt}, "operator:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userInfo);
        log::Capture capture;
        SideLoadController::SetCredentials(c.credentials);
        EXPECT_EQ(PathFor("10.0.0.1"),
                  "http://"s + c.userInfo + "@10.0.0.1/api/holographic/stream/live_med.mp4" + kQuery);
        EXPECT_EQ(capture.Count(log::Level::Error) + capture.Count(log::Level::Warning), 0u);
    }
}

TEST_F(PlaybackPathTest, CredentialsComeFromTheSettingsAndStayAbsentWhileUnset) {
    Settings settings;
    EXPECT_FALSE(DevicePortalCredentials::FromSettings(settings).user);
    EXPECT_FALSE(DevicePortalCredentials::FromSettings(settings).password);

    settings.Set("devicePortalUser", "operator"s);
    settings.Set("devicePortalPassword", "Tr0ub4dor&3"s);
    SideLoadController::SetCredentials(DevicePortalCredentials::FromSettings(settings));
    EXPECT_EQ(PathFor("10.0.0.1"),
              "http://operator:Tr0ub4dor&3@10.0.0.1/api/holographic/stream/live_med.mp4"s + kQuery);
}

TEST_F(PlaybackPathTest, NeitherTheAddressNorThePasswordReachesALogLine) {
    const std::string password = "Zq9:s3cret@x/y";
    SideLoadController::SetCredentials({"operator", password});
    log::Capture capture;
    ASSERT_TRUE(PathFor("10.0.0.1"));
    ASSERT_FALSE(PathFor("evil.example/x?"));

    ASSERT_EQ(capture.Count(log::Level::Error), 1u);
    for (const log::Entry& entry : capture.Entries()) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(entry.text.find("Zq9"), std::string::npos);
        EXPECT_EQ(entry.text.find("***"), std::string::npos); // not even redacted: never written
        EXPECT_EQ(entry.text.find("evil.example"), std::string::npos);
        EXPECT_EQ(entry.text.find("/api/holographic"), std::string::npos);
    }
    // Should a caller log it anyway, both forms of the password are redacted.
    EXPECT_EQ(log::Redact("Zq9%3As3cret%40x%2Fy " + password), "*** ***");
}

TEST(DevicePortalAddressTest, BuildsTheLowQualityStreamForTheSimplePanels) {
    EXPECT_EQ(DevicePortalAddress::LiveStream({"u", "low-pw"}, "hololens-2:10080", DevicePortalStream::Low),
              "http://u:low-pw@hololens-2:10080/api/holographic/stream/live_low.mp4"s + kQuery);
}

// The portal's other requests carry the same login as a Basic header; unset parts are empty, as
// in the stream address, and the header's value is redacted like the password.
TEST(DevicePortalAddressTest, TheBasicHeaderCarriesTheSameLogin) {
    struct Case {
        DevicePortalCredentials credentials;
        const char* header;
    };
    for (const Case& c :
         {Case{{"Aladdin", "open sesame"}, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
          Case{{std::nullopt, std::nullopt}, "Basic Og=="}, Case{{"u", std::nullopt}, "Basic dTo="}})
        EXPECT_EQ(DevicePortalAddress::BasicAuthorization(c.credentials), c.header);
    EXPECT_EQ(log::Redact("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ== open sesame"), "Basic *** ***");
}

} // namespace
} // namespace orvane
