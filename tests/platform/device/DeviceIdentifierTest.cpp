#include "platform/device/DeviceIdentifier.h"

#include "platform/device/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMachineId = "3d1219c7c4c5404aaa1f6d2a48adfda4";

class DeviceIdentifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() / ("orvane-deviceid-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_root);
    }
    void TearDown() override { fs::remove_all(_root); }

    fs::path Write(const std::string& name, const std::string& content) {
        std::ofstream(_root / name) << content;
        return _root / name;
    }
    DeviceIdentifier::Machine Machine(std::vector<fs::path> files, unsigned user = 1000) {
        return {std::move(files), "tablet-7", user};
    }

    fs::path _root;
};

TEST_F(DeviceIdentifierTest, StablePerMachineAndUserWithoutDisclosingTheMachineId) {
    fs::path idFile = Write("machine-id", std::string(kMachineId) + "\n");
    std::string id = DeviceIdentifier::Derive(Machine({idFile}));

    EXPECT_EQ(id.size(), 64u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id.find(kMachineId), std::string::npos);
    EXPECT_EQ(DeviceIdentifier::Derive(Machine({idFile})), id);
    EXPECT_NE(DeviceIdentifier::Derive(Machine({idFile}, 1001)), id);
    fs::path otherMachine = Write("other-id", "0123456789abcdef0123456789abcdef\n");
    EXPECT_NE(DeviceIdentifier::Derive(Machine({otherMachine})), id);
}

TEST_F(DeviceIdentifierTest, SkipsMissingOrInvalidMachineIdFilesAndFallsBackToTheHostName) {
    fs::path valid = Write("machine-id", std::string(kMachineId) + "\n");
    std::string expected = DeviceIdentifier::Derive(Machine({valid}));
    fs::path empty = Write("empty", "");
    fs::path uninitialized = Write("uninitialized", "uninitialized\n");

    log::Capture capture;
    EXPECT_EQ(DeviceIdentifier::Derive(Machine({_root / "absent", empty, uninitialized, valid})), expected);
    EXPECT_EQ(capture.Count(log::Level::Warning), 0u);

    std::string fallback = DeviceIdentifier::Derive(Machine({_root / "absent", empty}));
    EXPECT_NE(fallback, expected);
    EXPECT_EQ(DeviceIdentifier::Derive(Machine({})), fallback);
    EXPECT_NE(DeviceIdentifier::Derive(Machine({}, 1001)), fallback);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "No readable machine id"));
}

TEST_F(DeviceIdentifierTest, SettingOverridesTheDerivedIdentifier) {
    log::Capture capture; // a machine without a machine id warns
    Settings settings;
    std::string derived = DeviceIdentifier::Current(settings);
    EXPECT_EQ(DeviceIdentifier::Current(settings), derived);
    settings.Set("deviceId", "bench-tablet-3");
    EXPECT_EQ(DeviceIdentifier::Current(settings), "bench-tablet-3");
}

} // namespace
} // namespace orvane
