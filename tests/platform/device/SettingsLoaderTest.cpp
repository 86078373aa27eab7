#include "platform/device/SettingsLoader.h"

#include "platform/device/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class SettingsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() / ("orvane-settings-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_root);
        // Never the real user's settings file.
        _sources.environment = {{"XDG_CONFIG_HOME", (_root / "config").string()}};
    }
    void TearDown() override { fs::remove_all(_root); }

    std::string Write(const std::string& name, const std::string& content) {
        fs::path file = _root / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

    SettingsLoadResult Load() { return SettingsLoader::Load(_sources); }

    fs::path _root;
    SettingsSources _sources;
};

TEST_F(SettingsLoaderTest, FileThenEnvironmentThenOverridesWin) {
    _sources.configFile = Write("a.toml", "devicePortalUser = \"file\"\nlegacyLink = true\n"
                                          "[discovery]\nport = 1000\ninterval = 5\nhandshake = 42\n"
                                          "[legacyDiscovery]\nkey = 7\n");
    _sources.environment["ORVANE_DISCOVERY_PORT"] = "2000";
    _sources.environment["ORVANE_DEVICE_PORTAL_USER"] = "env";
    _sources.overrides = {"discovery.port=3000", "discovery.port=3001", "recordLibraryName=Lib=1"};

    auto [settings, errors] = Load();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(settings.GetInt("discovery.port"), 3001);
    EXPECT_EQ(settings.GetString("devicePortalUser"), "env");
    EXPECT_DOUBLE_EQ(settings.GetFloat("discovery.interval"), 5.0);
    EXPECT_EQ(settings.GetInt("discovery.handshake"), 42);
    EXPECT_TRUE(settings.GetBool("legacyLink"));
    EXPECT_EQ(settings.GetString("recordLibraryName"), "Lib=1");
    EXPECT_EQ(settings.GetInt("transport.port"), 7777);
}

TEST_F(SettingsLoaderTest, AListSettingTakesATomlArrayOfStringsInTheFile) {
    _sources.configFile = Write("a.toml", "[discovery]\ninterfaces = [\"eth0\", \"wlan0\"]\n");
    auto [settings, errors] = Load();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(settings.GetString("discovery.interfaces"), "eth0,wlan0");

    _sources.configFile = Write("b.toml", "[discovery]\ninterfaces = []\n");
    EXPECT_EQ(Load().settings.GetString("discovery.interfaces"), "none");

    _sources.configFile = Write("c.toml", "[discovery]\ninterfaces = [\"eth0\", 1]\n");
    const auto refused = Load().errors;
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Text(), _sources.configFile +
                                     ":2: discovery.interfaces: expected string or array of "
                                     "strings, got array");
}

TEST_F(SettingsLoaderTest, EveryErrorNamesTheKeyAndWhereItCameFrom) {
    std::string file = Write("a.toml", "transport.port = 80\n"
                                       "colour = \"red\"\n"
                                       "[discovery]\n"
                                       "port = \"47777\"\n"
                                       "interval = -1.0\n"
                                       "[video]\n"
                                       "fps = 30\n"
                                       "[logLevel]\n");
    _sources.configFile = file;
    _sources.environment["ORVANE_LINK_TIMEOUT"] = "soon";
    _sources.environment["ORVANE_COLOUR"] = "red";
    _sources.environment["ORVANE_ASSET_DIR"] = "/opt/assets"; // known, not a setting
    _sources.overrides = {"discovery.handshake", "=5", "size=3", "legacyLink=maybe"};

    auto [settings, errors] = Load();
    std::vector<std::string> texts;
    for (const auto& error : errors)
        texts.push_back(error.Text());
    std::vector<std::string> expected = {
        // A file's keys are visited in key order.
        file + ":2: colour: unknown setting",
        file + ":5: discovery.interval: -1 is out of range 0.1..3600",
        file + ":4: discovery.port: expected integer, got string",
        file + ":8: logLevel: expected string, got table",
        file + ":6: video: unknown setting",
        "ORVANE_COLOUR: unknown setting",
        "ORVANE_LINK_TIMEOUT: link.timeout: \"soon\" is not a number",
        "--set: discovery.handshake: malformed override: expected KEY=VALUE",
        "--set: malformed override: expected KEY=VALUE",
        "--set: size: unknown setting",
        "--set: legacyLink: \"maybe\" is not a bool (true, false, 1 or 0)",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(settings.GetInt("transport.port"), 80); // good values still load
}

TEST_F(SettingsLoaderTest, FileProblemsAreErrorsButAMissingDefaultFileIsNot) {
    EXPECT_TRUE(Load().errors.empty());

    std::string broken = Write("config/orvane-talk/settings.toml", "legacyLink = true\nport = \n");
    auto defaultErrors = Load().errors;
    ASSERT_EQ(defaultErrors.size(), 1u);
    EXPECT_EQ(defaultErrors[0].origin, broken + ":2");

    _sources.configFile = _root.string(); // a folder, not a file
    auto folderErrors = Load().errors;
    ASSERT_EQ(folderErrors.size(), 1u);
    EXPECT_EQ(folderErrors[0].origin, _root.string());

    _sources.configFile = (_root / "missing.toml").string();
    auto missingErrors = Load().errors;
    ASSERT_EQ(missingErrors.size(), 1u);
    EXPECT_EQ(missingErrors[0].origin, "--config");
    EXPECT_NE(missingErrors[0].problem.find("missing.toml"), std::string::npos);
}

TEST_F(SettingsLoaderTest, DefaultFileFollowsXdgConfigHomeThenHome) {
    using Env = std::map<std::string, std::string>;
    EXPECT_EQ(SettingsLoader::DefaultFile(Env{{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}),
              fs::path("/x/orvane-talk/settings.toml"));
    EXPECT_EQ(SettingsLoader::DefaultFile(Env{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}}),
              fs::path("/h/.config/orvane-talk/settings.toml"));
    EXPECT_EQ(SettingsLoader::DefaultFile(Env{{"HOME", "/h"}}),
              fs::path("/h/.config/orvane-talk/settings.toml"));
    EXPECT_EQ(SettingsLoader::DefaultFile(Env{}), fs::path());

    Write("config/orvane-talk/settings.toml", "testHeadsetAddress = \"10.1.1.1\"\n");
    EXPECT_EQ(Load().settings.GetString("testHeadsetAddress"), "10.1.1.1");
}

TEST_F(SettingsLoaderTest, PasswordFileProvidesThePasswordWithoutItsLineEnd) {
    for (const char* content : {"pw-from-file\n", "pw-from-file\r\n", "pw-from-file"}) {
        _sources.overrides = {"devicePortalPasswordFile=" + Write("password", content)};
        auto [settings, errors] = Load();
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(settings.GetString("devicePortalPassword"), "pw-from-file");
    }
    EXPECT_EQ(log::Redact("user:pw-from-file@host"), "user:***@host");
}

TEST_F(SettingsLoaderTest, PasswordFileErrorsNameTheKeyAndItsOrigin) {
    _sources.environment["ORVANE_DEVICE_PORTAL_PASSWORD_FILE"] = (_root / "absent").string();
    auto missing = Load().errors;
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].key, "devicePortalPasswordFile");
    EXPECT_EQ(missing[0].origin, "ORVANE_DEVICE_PORTAL_PASSWORD_FILE");

    _sources.environment["ORVANE_DEVICE_PORTAL_PASSWORD_FILE"] = Write("password", "a\n");
    _sources.overrides = {"devicePortalPassword=b"};
    auto both = Load().errors;
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].key, "devicePortalPasswordFile");
    EXPECT_NE(both[0].problem.find("not both"), std::string::npos);
}

TEST_F(SettingsLoaderTest, APasswordFileOverItsBoundIsRefusedUnread) {
    const std::string password(SettingsLoader::kMaxPasswordFileBytes - 1, 'p');
    _sources.overrides = {"devicePortalPasswordFile=" + Write("password", password + "\n")};
    EXPECT_TRUE(Load().errors.empty()) << "a file of the bound is read";

    _sources.overrides = {"devicePortalPasswordFile=" + Write("password", password + "pp")};
    auto [settings, errors] = Load();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].key, "devicePortalPasswordFile");
    EXPECT_NE(errors[0].problem.find("larger than 64 KiB"), std::string::npos) << errors[0].Text();
    EXPECT_FALSE(settings.Has("devicePortalPassword"));
}

// The legacy layer finds its server only by the key: without one it would start and never connect.
TEST_F(SettingsLoaderTest, TheLegacyLinkWithoutItsDiscoveryKeyIsAnError) {
    _sources.configFile = Write("a.toml", "legacyLink = true\n");
    auto errors = Load().errors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Text(),
              _sources.configFile +
                  ":1: legacyLink: the legacy link needs legacyDiscovery.key, which is not set");

    _sources.overrides = {"legacyDiscovery.key=-5"};
    EXPECT_TRUE(Load().errors.empty());
    _sources.overrides = {"legacyLink=false"};
    EXPECT_TRUE(Load().errors.empty());
}

TEST_F(SettingsLoaderTest, SecretValuesNeverAppearInErrors) {
    _sources.configFile = Write("a.toml", "devicePortalPassword = 98765\n");
    auto errors = Load().errors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].key, "devicePortalPassword");
    EXPECT_EQ(errors[0].Text().find("98765"), std::string::npos) << errors[0].Text();
}

} // namespace
} // namespace orvane
