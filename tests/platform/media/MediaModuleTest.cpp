/*
 * Checks how the media module is found and loaded, from failure to success. Two cases point the
 * loader at a scratch folder, first empty, then holding a bogus file, and examine the error text;
 * the last loads the real module and expects one factory from repeated calls.
 */
#include "platform/media/MediaModule.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane {
namespace {

class MediaModuleTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        _folder =
            std::filesystem::temp_directory_path() / ("orvane-media-module-" + std::to_string(getpid()));
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    std::filesystem::path _folder;
};

TEST_F(MediaModuleTest, AFolderWithoutTheModuleIsReportedWithItsName) {
    std::string error;
    EXPECT_EQ(MediaModule::LoadFrom({_folder}, error), nullptr);
    EXPECT_NE(error.find(MediaModule::kFileName), std::string::npos) << error;
    EXPECT_NE(error.find(_folder.string()), std::string::npos) << error;
}

TEST_F(MediaModuleTest, AFileThatIsNoLibraryFailsWithTheLoadersReason) {
    std::ofstream(_folder / MediaModule::kFileName) << "not a shared object";
    std::string error;
    EXPECT_EQ(MediaModule::LoadFrom({_folder}, error), nullptr);
    EXPECT_NE(error.find(MediaModule::kFileName), std::string::npos) << error;
    // The loader's own reason, which names the file it tried.
    EXPECT_NE(error.find((_folder / MediaModule::kFileName).string() + ": "), std::string::npos) << error;
    // Tells a file that is there but cannot be loaded from one that is missing.
    EXPECT_EQ(error.find("not found"), std::string::npos) << error;
}

TEST_F(MediaModuleTest, TheBuildTreesModuleLoadsOnceAndStays) {
    std::string error;
    MediaSessionFactory* first = MediaModule::Factory(error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(MediaModule::Factory(error), first);
    // Loading the same file again reuses the loaded module and its factory.
    EXPECT_EQ(MediaModule::LoadFrom({_folder, MediaModule::SearchFolders().back()}, error), first);
}

} // namespace
} // namespace orvane
