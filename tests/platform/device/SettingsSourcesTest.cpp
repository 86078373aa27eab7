#include "platform/device/SettingsSources.h"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(SettingsSourcesTest, OptionsTakeOneValueEachAndLeaveTheProgramsOwnOptions) {
    CLI::App app;
    bool headless = false;
    std::vector<std::string> rest;
    app.add_flag("--headless", headless);
    app.add_option("rest", rest);
    SettingsSources sources;
    sources.AddOptions(app);

    const char* argv[] = {"orvane-talk",      "--set", "discovery.port=48000", "--headless",
                          "--config=my.toml", "--set", "legacyLink=true",      "scene"};
    app.parse(static_cast<int>(std::size(argv)), argv);

    EXPECT_EQ(sources.configFile, "my.toml");
    EXPECT_EQ(sources.overrides, (std::vector<std::string>{"discovery.port=48000", "legacyLink=true"}));
    EXPECT_TRUE(headless);
    EXPECT_EQ(rest, std::vector<std::string>{"scene"});
}

TEST(SettingsSourcesTest, ProcessEnvironmentKeepsOnlyWhatLoadingReads) {
    ::setenv("ORVANE_DISCOVERY_PORT", "1234", 1);
    auto environment = SettingsSources::ProcessEnvironment();
    ::unsetenv("ORVANE_DISCOVERY_PORT");
    EXPECT_EQ(environment.at("ORVANE_DISCOVERY_PORT"), "1234");
    for (const auto& [name, value] : environment)
        EXPECT_TRUE(name.starts_with("ORVANE_") || name == "HOME" || name == "XDG_CONFIG_HOME") << name;
}

} // namespace
} // namespace orvane
