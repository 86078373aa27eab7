#include "platform/device/AppInfo.h"

#include "BuildInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class AppInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() / ("orvane-appinfo-" + std::to_string(::getpid()));
        fs::create_directories(_root / "bin");
    }
    void TearDown() override { fs::remove_all(_root); }

    fs::path _root;
};

TEST_F(AppInfoTest, OverrideWinsThenInstalledFolderThenSourceTree) {
    EXPECT_EQ(AppInfo::ChooseAssetFolder(nullptr, _root / "bin"), fs::path(build::kBuildAssetFolder));
    EXPECT_EQ(AppInfo::ChooseAssetFolder("", _root / "bin"), fs::path(build::kBuildAssetFolder));

    fs::path installed = _root / "share" / "orvane-talk" / "assets";
    fs::create_directories(installed);
    EXPECT_EQ(AppInfo::ChooseAssetFolder(nullptr, _root / "bin"), installed);
    EXPECT_EQ(AppInfo::ChooseAssetFolder("/opt/assets", _root / "bin"), fs::path("/opt/assets"));
}

TEST_F(AppInfoTest, EnvironmentVariableOverridesTheAssetFolder) {
    ::setenv("ORVANE_ASSET_DIR", _root.c_str(), 1);
    fs::path chosen = AppInfo::AssetFolder();
    ::unsetenv("ORVANE_ASSET_DIR");
    EXPECT_EQ(chosen, _root);
}

} // namespace
} // namespace orvane
