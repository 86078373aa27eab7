#include "platform/device/Settings.h"

#include "platform/device/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <span>

namespace orvane {
namespace {

TEST(SettingsTest, StartsWithBuiltInValuesAndLeavesTheOthersUnset) {
    Settings settings;
    EXPECT_EQ(settings.GetInt("discovery.port"), 47777);
    EXPECT_DOUBLE_EQ(settings.GetFloat("fixedDeltaTime"), 0.02);
    EXPECT_FALSE(settings.GetBool("legacyLink"));
    EXPECT_EQ(settings.GetString("logLevel"), "warning");
    EXPECT_EQ(settings.GetString("discovery.broadcastAddress"), "255.255.255.255");
    for (const char* key : {"devicePortalUser", "devicePortalPassword", "devicePortalPasswordFile",
                            "testHeadsetAddress", "localAddressProbeHost", "deviceId", "discovery.handshake"})
        EXPECT_FALSE(settings.Has(key)) << key;
}

TEST(SettingsTest, MisuseByTheCallerThrows) {
    Settings settings;
    EXPECT_THROW(settings.GetString("testHeadsetAddress"), std::logic_error); // no value
    EXPECT_THROW(settings.GetString("discovery.port"), std::logic_error);     // wrong type
    EXPECT_THROW(settings.Has("no.such"), std::logic_error);
    EXPECT_THROW(settings.Set("discovery.port", 0), std::invalid_argument);
}

TEST(SettingsTest, TextIsParsedByTheKeysType) {
    Settings settings;
    EXPECT_EQ(settings.TrySetText("legacyLink", "1"), std::nullopt);
    EXPECT_EQ(settings.TrySetText("discovery.handshake", "-9223372036854775808"), std::nullopt);
    EXPECT_EQ(settings.TrySetText("link.timeout", "0.5"), std::nullopt);
    EXPECT_EQ(settings.TrySetText("deviceId", ""), std::nullopt);
    EXPECT_TRUE(settings.GetBool("legacyLink"));
    EXPECT_EQ(settings.GetInt("discovery.handshake"), INT64_MIN);
    EXPECT_DOUBLE_EQ(settings.GetFloat("link.timeout"), 0.5);
    EXPECT_EQ(settings.GetString("deviceId"), "");

    settings.Set("fixedDeltaTime", 1); // an integer is a fine float
    EXPECT_DOUBLE_EQ(settings.GetFloat("fixedDeltaTime"), 1.0);
}

// A value given as text that the settings refuse, with a part of the reason they give.
struct Refusal {
    const char* key;
    const char* text;
    const char* reason;
};

void ExpectRefused(std::span<const Refusal> cases) {
    for (const Refusal& c : cases) {
        Settings settings;
        auto refusal = settings.TrySetText(c.key, c.text);
        ASSERT_TRUE(refusal) << c.key << "=" << c.text;
        EXPECT_NE(refusal->find(c.reason), std::string::npos) << *refusal;
    }
}

TEST(SettingsTest, RefusedValuesSayWhyAndKeepTheOldValue) {
    const Refusal cases[] = {
        {"discovery.port", "0", "out of range 1..65535"},
        {"discovery.port", "65536", "out of range"},
        {"discovery.port", "12ab", "not an integer"},
        {"discovery.port", "", "not an integer"},
        {"discovery.port", "4.5", "not an integer"},
        {"discovery.handshake", "9223372036854775808", "out of range"},
        {"link.timeout", "1e999", "out of range"},
        {"fixedDeltaTime", "0", "out of range"},
        {"fixedDeltaTime", "-1", "out of range"},
        {"fixedDeltaTime", "nan", "not a finite number"},
        {"fixedDeltaTime", "fast", "not a number"},
        {"legacyLink", "yes", "not a bool"},
        {"logLevel", "loud", "not one of verbose, debug, warning, error"},
        {"nope", "1", "unknown setting"},
    };
    ExpectRefused(cases);
    Settings settings;
    EXPECT_TRUE(settings.TrySet("discovery.port", std::string("80")));
    EXPECT_TRUE(settings.TrySet("legacyLink", std::int64_t{1}));
    EXPECT_EQ(settings.GetInt("discovery.port"), 47777);
}

// Values that pass a type check but that the program cannot run with: a step that rounds to 0 ns
// or overflows, a timeout that wraps ENet's 32-bit milliseconds, an address discovery cannot send to.
TEST(SettingsTest, ValuesTheProgramCannotRunWithAreRefusedWithTheirRange) {
    const Refusal cases[] = {
        {"fixedDeltaTime", "1e-9", "1e-09 is out of range 0.001..1"},
        {"fixedDeltaTime", "4e-10", "out of range 0.001..1"},
        {"fixedDeltaTime", "1e10", "out of range 0.001..1"},
        {"fixedDeltaTime", "1e300", "out of range 0.001..1"},
        {"link.timeout", "1e300", "out of range 0.1..3600"},
        {"link.timeout", "1e-300", "out of range 0.1..3600"},
        {"link.timeout", "0.0005", "out of range 0.1..3600"},
        {"link.timeout", "4294967.296", "out of range 0.1..3600"},
        {"link.timeout", "8589934.592", "out of range 0.1..3600"},
        {"discovery.interval", "0.001", "out of range 0.1..3600"},
        {"discovery.interval", "1e300", "out of range 0.1..3600"},
        {"legacyDiscovery.interval", "0.01", "out of range 0.1..3600"},
        {"legacyDiscovery.interval", "1e10", "out of range 0.1..3600"},
        {"transport.port", "65536", "out of range 1..65535"},
        {"legacyDiscovery.port", "0", "out of range 1..65535"},
        {"legacyTransport.port", "-1", "out of range 1..65535"},
        {"legacyDiscovery.key", "2147483648", "out of range -2147483648..2147483647"},
        {"legacyDiscovery.version", "-2147483649", "out of range"},
        {"legacyDiscovery.subVersion", "4294967296", "out of range"},
        {"legacyFileSync.netId", "0", "out of range 1..4294967295"},
        {"legacyFileSync.netId", "4294967296", "out of range 1..4294967295"},
        {"discovery.broadcastAddress", "not-an-address", "\"not-an-address\" is not an IPv4 address"},
        {"discovery.broadcastAddress", "", "not an IPv4 address"},
        {"discovery.broadcastAddress", "10.0.0.300", "not an IPv4 address"},
        {"discovery.broadcastAddress", "10.0.0.255 ", "not an IPv4 address"},
        {"discovery.broadcastAddress", "broadcast.example", "not an IPv4 address"},
        {"legacyDiscovery.broadcastAddress", "255.255.255", "not an IPv4 address"},
        {"controller.address", "10.0.0.5/ctl", "\"10.0.0.5/ctl\" is not HOST or HOST:PORT: it has a path"},
        {"controller.address", "op@10.0.0.5", "is not HOST or HOST:PORT: it has user information"},
        {"controller.address", "10.0.0.5 7777", "is not HOST or HOST:PORT: it contains a space"},
        {"controller.address", "10.0.0.5:70000", "the port 70000 is out of range 1..65535"},
        {"controller.address", "enet://10.0.0.5:7777", "it has a scheme"},
        {"controller.address", "[fe80::1]:7777", "the link reaches IPv4 addresses and host names only"},
        {"controller.address", "", "it is empty"},
        {"discovery.interfaces", "eth0,,wlan0", "an empty interface name"},
        {"discovery.interfaces", "eth0/1", "'eth0/1' is not an interface name"},
        {"discovery.interfaces", "", "an empty interface name"},
    };
    ExpectRefused(cases);
    // The ends of each range are values.
    Settings settings;
    for (const auto& [key, text] :
         std::vector<std::pair<const char*, const char*>>{{"fixedDeltaTime", "0.001"},
                                                          {"fixedDeltaTime", "1"},
                                                          {"link.timeout", "0.1"},
                                                          {"link.timeout", "3600"},
                                                          {"discovery.interval", "0.1"},
                                                          {"legacyDiscovery.interval", "3600"},
                                                          {"discovery.broadcastAddress", "127.255.255.255"},
                                                          {"legacyDiscovery.broadcastAddress", "10.0.0.255"},
                                                          {"controller.address", "controller.lan"},
                                                          {"controller.address", "10.0.0.5:1"},
                                                          {"discovery.interfaces", "none"},
                                                          {"discovery.interfaces", "eth0, wlan0"}})
        EXPECT_EQ(settings.TrySetText(key, text), std::nullopt) << key << "=" << text;
}

TEST(SettingsTest, PasswordIsRedactedFromLogsAndHiddenInRefusals) {
    Settings settings;
    settings.Set("devicePortalPassword", "s3cr3t-pw");
    log::Capture capture;
    log::Error("connecting to http://user:s3cr3t-pw@10.0.0.2/");
    EXPECT_EQ(capture.Lines(log::Level::Error).at(0), "connecting to http://user:***@10.0.0.2/");

    auto refusal = settings.TrySet("devicePortalPassword", std::int64_t{4711});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->find("4711"), std::string::npos) << *refusal;
}

TEST(SettingsTest, EnvironmentNamesFollowTheDocumentedMappingAndAreUnique) {
    EXPECT_EQ(SettingEnvironmentName("devicePortalUser"), "ORVANE_DEVICE_PORTAL_USER");
    EXPECT_EQ(SettingEnvironmentName("discovery.port"), "ORVANE_DISCOVERY_PORT");
    EXPECT_EQ(SettingEnvironmentName("discovery.interval"), "ORVANE_DISCOVERY_INTERVAL");
    EXPECT_EQ(SettingEnvironmentName("deviceId"), "ORVANE_DEVICE_ID");

    std::set<std::string> names;
    for (const auto& setting : SettingsSchema())
        EXPECT_TRUE(names.insert(SettingEnvironmentName(setting.key)).second) << setting.key;
    for (auto other : NonSettingEnvironmentNames())
        EXPECT_FALSE(names.contains(std::string(other))) << other;
}

// Every float is a duration somewhere: unbounded, 1e300 or 1e-300 would overflow or round to 0.
TEST(SettingsTest, EveryFloatSettingIsBoundedAboveZero) {
    for (const auto& setting : SettingsSchema()) {
        if (setting.type != SettingType::Float)
            continue;
        EXPECT_GT(setting.floatMinimum, 0.0) << setting.key;
        EXPECT_LE(setting.floatMaximum, 86400.0) << setting.key;
    }
}

TEST(SettingsTest, EveryBuiltInValueFitsItsOwnSchema) {
    for (const auto& setting : SettingsSchema()) {
        if (!setting.defaultValue)
            continue;
        Settings settings;
        EXPECT_EQ(settings.TrySet(setting.key, *setting.defaultValue), std::nullopt) << setting.key;
    }
}

// The portal's password is a secret: what we show people to run gives it in a file or the
// environment, never with --set, where every user of the machine sees it in the process list.
TEST(SettingsTest, NoDocumentedCommandPutsThePortalPasswordOnItsCommandLine) {
    const std::filesystem::path source = ORVANE_SOURCE_FOLDER;
    std::vector<std::filesystem::path> files{source / "README.md"};
    for (const char* folder : {"docs", "bench", "scripts"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    for (const auto& file : files) {
        std::ifstream text(file);
        int number = 0;
        for (std::string line; std::getline(text, line);) {
            ++number;
            EXPECT_EQ(line.find("devicePortalPassword="), std::string::npos)
                << file.string() << ":" << number;
        }
    }
}

} // namespace
} // namespace orvane
