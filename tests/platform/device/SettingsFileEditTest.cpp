#include "platform/device/SettingsFileEdit.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class SettingsFileEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() / ("orvane-settings-edit-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_root);
        fs::create_directories(_root);
        _file = _root / "settings.toml";
    }
    void TearDown() override { fs::remove_all(_root); }

    fs::path Write(const std::string& content) {
        std::ofstream(_file, std::ios::binary | std::ios::trunc) << content;
        return _file;
    }
    std::string Read() const {
        std::ifstream in(_file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path _root;
    fs::path _file;
};

TEST_F(SettingsFileEditTest, ReplacesOrAddsTheOneLineAndKeepsEveryOtherAsItWas) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        // No such key yet: the table is added at the end.
        {"# the remote on bay 3\ndevicePortalUser = \"op\"  # who logs in\n",
         "# the remote on bay 3\ndevicePortalUser = \"op\"  # who logs in\n\n[controller]\naddress = "
         "\"10.0.0.5\"\n"},
        // The table is there: the key goes after its last line, before the next table.
        {"[controller]\nremember = true\n\n# discovery\n[discovery]\nhandshake = 7\n",
         "[controller]\nremember = true\naddress = \"10.0.0.5\"\n\n# discovery\n[discovery]\nhandshake = "
         "7\n"},
        // The key is there, in its table or dotted at the top: its line is replaced, indentation kept.
        {"[controller]\n  address = \"old:1\"   # was\n[discovery]\nhandshake = 7\n",
         "[controller]\n  address = \"10.0.0.5\"\n[discovery]\nhandshake = 7\n"},
        {"controller.address = \"old\"\n[discovery]\nhandshake = 7\n",
         "controller.address = \"10.0.0.5\"\n[discovery]\nhandshake = 7\n"},
        {"controller . address = 'old'\n", "controller.address = \"10.0.0.5\"\n"},
        // Another table's key of the same name is left alone.
        {"[legacyDiscovery]\naddress = \"x\"\n",
         "[legacyDiscovery]\naddress = \"x\"\n\n[controller]\naddress = \"10.0.0.5\"\n"},
        {"", "[controller]\naddress = \"10.0.0.5\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Write(c.before);
        EXPECT_EQ(SetSettingInFile(_file, "controller.address", "10.0.0.5"), std::nullopt);
        EXPECT_EQ(Read(), c.after);
    }
}

TEST_F(SettingsFileEditTest, AMissingFileIsMadeAndAFileItCannotFollowIsLeftAlone) {
    const fs::path made = _root / "config" / "orvane-talk" / "settings.toml";
    EXPECT_EQ(SetSettingInFile(made, "controller.address", "ctl:7777"), std::nullopt);
    std::ifstream in(made);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[controller]\naddress = \"ctl:7777\"\n");

    const std::pair<std::string, std::string> refused[] = {
        {"handshake = = 7\n", "does not parse"},
        {"controller = { address = \"old\" }\n", "cannot follow"},
        {"[controller]\n\"address\" = \"old\"\n", "cannot follow"},
    };
    for (const auto& [content, why] : refused) {
        SCOPED_TRACE(content);
        Write(content);
        const std::optional<std::string> problem = SetSettingInFile(_file, "controller.address", "10.0.0.5");
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(why), std::string::npos) << *problem;
        EXPECT_EQ(Read(), content);
    }
}

} // namespace
} // namespace orvane
