/*
 * Checks that a scripted list of actions drives a scene as an operator would: presses, holds,
 * releases, a quit and a dump, each at its time. Every test builds a small scene by hand, attaches
 * a player through Player, and then steps the world frame by frame, so the outcome depends on
 * counted frames and not on the wall clock. Actions that cannot be carried out are expected as log
 * lines that name the script line.
 */
#include "app/ActionPlayer.h"

#include "app/SceneDump.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// The scene holds one button with a marked-up label at Canvas/Send and one tagged icon without a
// button at Canvas/Status, which the failure and dump tests rely on.
struct ScriptedScene : ::testing::Test {
    testing::ManualWorld world;
    int presses = 0;
    bool quit = false;
    Button* button = nullptr;

    void SetUp() override {
        GameObject& canvas = world.scene.CreateGameObject("Canvas");
        GameObject& buttonObject = world.scene.CreateGameObject("Send", &canvas);
        button = &buttonObject.AddComponent<Button>();
        button->onClick.AddListener([this] { ++presses; });
        world.scene.CreateGameObject("Label", &buttonObject).AddComponent<Text>().text = "<b>Help Me</b>";
        GameObject& status = world.scene.CreateGameObject("Status", &canvas);
        status.SetTag("CID");
        status.AddComponent<Image>().sprite = Sprite::Glyph("link");
    }

    // The script is parsed here, before any frame runs, and quitting only sets a flag, so a test
    // can go on after it.
    ActionPlayer& Player(const std::string& script) {
        auto& player = world.scene.CreateGameObject("Actions").AddComponent<ActionPlayer>();
        player.actions = ParseActionScript(script, "actions.txt");
        player.onQuit = [this] { quit = true; };
        return player;
    }
};

TEST_F(ScriptedScene, ActionsRunAtTheirTimes) {
    Player("0.5 press Canvas/Send\n1 quit\n");
    // The first frame is at t = 0 and each one adds 0.02 s, so the 24th is at 23 × 0.02 = 0.46,
    // still short of the press at 0.5.
    world.Frames(24); // t = 0.46
    EXPECT_EQ(presses, 0);
    world.Frames(2);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(quit);
    // This makes 51 frames in all, the last at t = 1.00, when the quit is due.
    world.Frames(25);
    EXPECT_TRUE(quit);
}

TEST_F(ScriptedScene, APressThatAnOperatorCouldNotMakeIsAnErrorLine) {
    button->gameObject().SetActive(false);
    // Three different failures: a button that is switched off, a path with no object, and an
    // object that has no Button.
    Player("0 press Canvas/Send\n0 press Canvas/Nothing\n0 press Canvas/Status\n");
    // Opened before the frame, because actions due at 0 run in the first one.
    log::Capture capture;
    world.Frame();
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(capture.Contains(log::Level::Error,
                                 "actions line 1: the button at Canvas/Send cannot be pressed now"));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "actions line 2: no button at Canvas/Nothing"));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "actions line 3: no button at Canvas/Status"));
}

TEST_F(ScriptedScene, AHeldControlIsHeldUntilItsRelease) {
    // Created beside the Send button, under its parent, which gives it the path Canvas/Talk.
    GameObject& talk = world.scene.CreateGameObject("Talk", button->gameObject().parent());
    auto& hold = talk.AddComponent<HoldTrigger>();
    int holds = 0;
    int releases = 0;
    hold.onHold.AddListener([&] { ++holds; });
    hold.onRelease.AddListener([&] { ++releases; });
    Player("0.1 hold Canvas/Talk\n0.3 release Canvas/Talk\n");
    world.Frames(8); // t = 0.14
    EXPECT_TRUE(hold.held());
    EXPECT_EQ(holds, 1);
    world.Frames(10); // t = 0.34
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(releases, 1);
}

TEST_F(ScriptedScene, DumpWritesEveryObjectWithItsLabelsButtonsAndIcons) {
    const auto path = std::filesystem::temp_directory_path() / "orvane-dump-test.json";
    Player("0 dump " + path.string() + "\n");
    world.Frame();
    std::ifstream file(path);
    const auto dump = nlohmann::json::parse(file);
    // Removed before the expectations, which use only the parsed copy, so a failing one leaves no
    // file behind.
    std::filesystem::remove(path);

    std::map<std::string, nlohmann::json> byPath;
    for (const auto& entry : dump["objects"])
        byPath[entry["path"]] = entry;
    // The button's entry carries its label without markup, while the Text's own entry keeps the
    // tags.
    EXPECT_EQ(byPath.at("Canvas/Send")["button"], "Help Me");
    EXPECT_EQ(byPath.at("Canvas/Send/Label")["text"], "<b>Help Me</b>");
    EXPECT_EQ(byPath.at("Canvas/Status")["icon"], "link");
    EXPECT_EQ(byPath.at("Canvas/Status")["tag"], "CID");
    EXPECT_EQ(byPath.at("Canvas")["active"], true);
    EXPECT_TRUE(byPath.count("Actions"));
}

} // namespace
} // namespace orvane
